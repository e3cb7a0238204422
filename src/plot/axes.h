// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures' axes and ticks, and the amateur bands shaded along the
// frequency axis. Internal to src/plot.
#include <string>
#include <vector>

#include "analysis/bandplan.h"
#include "plot/svg.h"

namespace coaxleak::svg {

// A tick's label.
std::string fmt_tick(double v);

// Round ticks covering [lo, hi]: a step of 1, 2 or 5 times a power of ten
// giving about TARGET intervals. Any finite range gets ticks: where the span
// is so small beside the values that multiples of the step no longer differ
// (a range a few ulps wide), or the ticks would be far too many, the two ends
// are the ticks.
std::vector<double> nice_ticks(double lo, double hi, int target);

// The round value at or above V that a linear axis from 0 ends at (1 for a V
// that is not positive and finite).
double nice_ceiling(double v);

// Shaded bands that overlap [x0, x1] (MHz), labelled above the plot area. A
// label that would run into the one before it goes one row higher; where
// both rows are taken there, it is left out (the band is still shaded and
// named in its data-band attribute).
void draw_bands(std::string& s, const std::vector<analysis::Band>& bands, double x0, double x1, double y_top,
                double height, bool filled, bool labelled = true);

// The x axis along Y (the bottom of the lowest panel): ticks, their labels
// TICK_LABEL_DY below, the axis title AXIS_TITLE_DY below. UPPER_Y: the
// bottom of a panel above it, which gets the tick marks only (0: none).
constexpr double TICK_LABEL_DY = 19;
constexpr double AXIS_TITLE_DY = 42;
void x_axis(std::string& s, double x0, double x1, const char* label, double y = TOP + PH, double upper_y = 0);

// A linear left axis from 0 to MAX over a panel (class CLS): grid lines,
// tick labels and the rotated title.
void left_axis(std::string& s, const char* cls, double max, double top, double height, const char* colour,
               const std::string& title);

// The axis of a swept input, low to high whichever way the sweep ran: from
// its smallest to its largest value, or one unit wide for a single value
// when ONE_POINT_WIDTH.
struct Axis {
    double lo, hi;
    bool descending;  // the values run from hi down to lo
};
Axis axis_of(const std::vector<double>& v, bool one_point_width);

// The largest finite value of V (minus infinity when there is none).
double finite_max(const std::vector<double>& v);

}  // namespace coaxleak::svg
