// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/axes.h"

#include <algorithm>
#include <cmath>

#include "text/printf.h"

namespace coaxleak::svg {

std::string fmt_tick(double v) {
    std::string s;
    append_printf(s, "%.6g", v);
    return s;
}

std::vector<double> nice_ticks(double lo, double hi, int target) {
    std::vector<double> t;
    // Written as a negation so that a NaN at either end also lands here and gives a single tick.
    if (!(hi > lo)) {
        t.push_back(lo);
        return t;
    }
    const double raw = (hi - lo) / target;
    // The largest power of ten not above raw. For 0 to 30 with target 10, raw is 3 and p is 1; the
    // loop below passes 1 and 2 and stops at a step of 5, giving the seven ticks 0, 5, ... 30.
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    double step = p;
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * p;
        if (step >= raw) break;
    }
    // Ticks are whole multiples of the step, counted from first to last, so no rounding error
    // builds up along the axis. The 1e-9 keeps an end tick that the division put a hair outside
    // the range.
    const double first = std::ceil(lo / step - 1e-9);
    const double last = std::floor(hi / step + 1e-9);
    const double count = last - first + 1;
    // 2^53: beyond it k + 1 may equal k.
    const bool countable = std::isfinite(step) && step > 0 && std::isfinite(first) && std::isfinite(last) &&
                           std::fabs(first) < 9007199254740992.0 && std::fabs(last) < 9007199254740992.0;
    // The negated test also covers a range that holds no multiple of the step. With target 10,
    // more than 44 ticks fall back to the two ends.
    if (!countable || !(count >= 1) || count > 4.0 * target + 4) {
        t.push_back(lo);
        t.push_back(hi);
        return t;
    }
    const auto n = static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = (first + static_cast<double>(i)) * step;
        if (v > hi + step * 1e-9) break;
        // A value that is zero but for rounding becomes plain 0, so that its label does not read
        // as a tiny number or "-0".
        const double tick = std::abs(v) < step * 1e-9 ? 0 : v;
        if (!t.empty() && tick <= t.back()) continue;  // multiples that round together
        t.push_back(tick);
    }
    if (t.empty()) t.push_back(lo);
    return t;
}

double nice_ceiling(double v) {
    if (!(v > 0) || !std::isfinite(v)) return 1;
    const double p = std::pow(10.0, std::floor(std::log10(v)));
    // The first listed multiple that reaches v wins: for 37, p is 10 and the result is 40. The
    // small tolerance keeps a value just above 40 through rounding from jumping to 50.
    for (const double m : {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0}) {
        if (m * p >= v * (1 - 1e-12)) return m * p;
    }
    return 10 * p;
}

void draw_bands(std::string& s, const std::vector<analysis::Band>& bands, double x0, double x1, double y_top,
                double height, bool filled, bool labelled) {
    constexpr double CHAR_W = 6.2;  // about the width of a character at font size 11
    constexpr double GAP = 4;
    // Minus infinity lets the first label of each row fit. Since only the last right end is kept,
    // bands must come in rising order for the overlap test to hold.
    double row_end[2] = {-INF, -INF};  // right end of the last label in each row
    s += "<g class=\"bands\">\n";
    for (const analysis::Band& b : bands) {
        if (b.hi < x0 || b.lo > x1) continue;
        // Maps the part of the band inside [x0, x1] linearly onto the plot width. x1 must differ
        // from x0, as both ends divide by the difference.
        const double a = LEFT + (std::max(b.lo, x0) - x0) / (x1 - x0) * PW;
        const double e = LEFT + (std::min(b.hi, x1) - x0) / (x1 - x0) * PW;
        // At least two units wide, so a band that is narrow on this scale can still be seen.
        const double w = std::max(e - a, 2.0);
        s += "<rect class=\"band\" data-band=\"";
        s += b.name;
        s += "\" x=\"";
        num(s, a);
        s += "\" y=\"";
        num(s, y_top);
        s += "\" width=\"";
        num(s, w);
        s += "\" height=\"";
        num(s, height);
        s += filled ? "\" fill=\"#f4d03f\" fill-opacity=\"0.35\"/>\n"
                    : "\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"1\" stroke-dasharray=\"4 3\"/>\n";
        if (!labelled) continue;
        const std::string label = std::string(b.name) + " m";
        const double mid = a + w / 2;
        const double half = CHAR_W * static_cast<double>(label.size()) / 2;
        for (int row = 0; row < 2; ++row) {
            // A four-character label has a half width of 12.4, so the middle of another such label
            // must lie at least 28.8 further right to share the row. Otherwise the upper row is
            // tried.
            if (mid - half < row_end[row] + GAP) continue;
            row_end[row] = mid + half;
            text(s, mid, y_top - 4 - 13 * row, "middle", label, " class=\"band-label\" font-size=\"11\"");
            break;
        }
    }
    s += "</g>\n";
}

void x_axis(std::string& s, double x0, double x1, const char* label, double y, double upper_y) {
    s += "<g class=\"x-axis\">\n";
    // The ticks are multiples of a round step, so the ends of the axis need not carry one.
    for (const double t : nice_ticks(x0, x1, 10)) {
        if (upper_y > 0) {
            const double x = LEFT + (t - x0) / (x1 - x0) * PW;
            s += "<line x1=\"";
            num(s, x);
            s += "\" y1=\"";
            num(s, upper_y);
            s += "\" x2=\"";
            num(s, x);
            s += "\" y2=\"";
            num(s, upper_y + TICK);
            s += "\" stroke=\"#000000\"/>\n";
        }
        const double x = LEFT + (t - x0) / (x1 - x0) * PW;
        s += "<line x1=\"";
        num(s, x);
        s += "\" y1=\"";
        num(s, y);
        s += "\" x2=\"";
        num(s, x);
        s += "\" y2=\"";
        num(s, y + TICK);
        s += "\" stroke=\"#000000\"/>\n";
        text(s, x, y + TICK_LABEL_DY, "middle", fmt_tick(t));
    }
    text(s, LEFT + PW / 2, y + AXIS_TITLE_DY, "middle", label, " class=\"axis-label\"");
    s += "</g>\n";
}

void left_axis(std::string& s, const char* cls, double max, double top, double height, const char* colour,
               const std::string& title) {
    s += "<g class=\"";
    s += cls;
    s += "\">\n";
    const std::string fill = std::string(" fill=\"") + colour + "\"";
    // Panels lower than 300 aim for 5 intervals instead of 8, to keep labels apart. max must be
    // above 0, since each height is divided by it.
    for (const double t : nice_ticks(0, max, height < 300 ? 5 : 8)) {
        // SVG's y grows downwards, so 0 lies at top + height and max at top.
        const double y = top + height - t / max * height;
        s += "<line x1=\"";
        whole_num(s, LEFT);
        s += "\" y1=\"";
        num(s, y);
        s += "\" x2=\"";
        num(s, LEFT + PW);
        s += "\" y2=\"";
        num(s, y);
        s += "\" stroke=\"#dddddd\"/>\n";
        text(s, LEFT - 8, y + 4, "end", fmt_tick(t), fill.c_str());
    }
    const std::string attrs = " class=\"axis-label\"" + fill + turned(-90, AXIS_LABEL_INSET, top + height / 2);
    text(s, AXIS_LABEL_INSET, top + height / 2, "middle", title, attrs.c_str());
    s += "</g>\n";
}

// Looks at the two ends only, so the values must be in order, rising or falling, and there must be
// at least one.
Axis axis_of(const std::vector<double>& v, bool one_point_width) {
    const double a = v.front(), b = v.back();
    const double lo = std::min(a, b), hi = std::max(a, b);
    // A single value of 14 becomes 14 to 15 when a width is asked for, which keeps callers from
    // dividing by a zero span.
    return {lo, hi > lo || !one_point_width ? hi : lo + 1, b < a};
}

double finite_max(const std::vector<double>& v) {
    double m = -INF;
    for (const double x : v) {
        // Without this test one infinite value would become the maximum.
        if (std::isfinite(x)) m = std::max(m, x);
    }
    return m;
}

}  // namespace coaxleak::svg
