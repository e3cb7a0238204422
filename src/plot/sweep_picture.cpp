// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/sweep_picture.h"

#include <algorithm>

#include "model/CaseData.h"

namespace coaxleak {

namespace {

// A swept input as the picture takes it: raised to its minimum.
PictureAxis picture_axis(const analysis::Range& r, double minimum) {
    PictureAxis a;
    a.first = std::max(r.at(0), minimum);
    a.last = std::max(r.at(r.count - 1), minimum);
    a.lowest = std::max(r.lowest(), minimum);
    a.highest = std::max(r.highest(), minimum);
    a.count = r.count;
    a.swept = r.swept();
    for (const double x : r.list) a.spots.push_back(std::max(x, minimum));
    return a;
}

}  // namespace

SweepPicture sweep_picture(const analysis::SweepPlan& s) {
    return SweepPicture(picture_axis(s.freq, MIN_F), picture_axis(s.coax, MIN_H));
}

}  // namespace coaxleak
