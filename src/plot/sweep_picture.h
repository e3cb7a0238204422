// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture of a planned sweep (coaxleak-cli sweep --plot).
#include "analysis/sweep.h"
#include "plot/plot.h"

namespace coaxleak {

// The picture of the sweep S, to be fed its points in order (analysis::sweep_x
// gives each one's x), its axes the swept inputs raised to their minima as the
// points are.
SweepPicture sweep_picture(const analysis::SweepPlan& s);

}  // namespace coaxleak
