// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>

#include "text/printf.h"
#include "text/shortest.h"

namespace coaxleak {

// The helpers of the pictures: named, so that the browser build can tell
// that none of them ever waits for a key (see src/platform/web).
namespace plot_detail {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// The picture and its plot area (of the line plot: the upper panel, when alone).
constexpr double WIDTH = 960, HEIGHT = 560;
constexpr double LEFT = 80, RIGHT = 110, TOP = 70, BOTTOM = 70;
constexpr double PW = WIDTH - LEFT - RIGHT, PH = HEIGHT - TOP - BOTTOM;
// The title's and the caption's baselines.
constexpr double TITLE_Y = 24, CAPTION_Y = 44;
// How far the vertical axis labels stand in from the picture's edges.
constexpr double AXIS_LABEL_INSET = 22;
// Length of a tick mark.
constexpr double TICK = 5;
// The heat map's colour scale, right of the plot area.
constexpr double SCALE_GAP = 20, SCALE_WIDTH = 18, SCALE_LABEL_GAP = 6;

void num(std::string& s, double v) { append_printf(s, "%.1f", v); }
// A coordinate that is a whole number, written without decimals (one with a
// fraction keeps one decimal).
void whole_num(std::string& s, double v) { append_printf(s, v == std::floor(v) ? "%.0f" : "%.1f", v); }

// The attribute that turns a vertical axis label at X by ANGLE degrees about
// its own place, at CENTRE_Y (halfway down its panel).
std::string turned(double angle, double x, double centre_y = TOP + PH / 2) {
    std::string t = " transform=\"rotate(";
    whole_num(t, angle);
    t += ' ';
    whole_num(t, x);
    t += ' ';
    whole_num(t, centre_y);
    t += ")\"";
    return t;
}

void text(std::string& s, double x, double y, const char* anchor, const std::string& body, const char* extra = "") {
    s += "<text x=\"";
    num(s, x);
    s += "\" y=\"";
    num(s, y);
    s += "\" text-anchor=\"";
    s += anchor;
    s += "\"";
    s += extra;
    s += ">";
    s += body;
    s += "</text>\n";
}

std::string fmt_tick(double v) {
    std::string s;
    append_printf(s, "%.6g", v);
    return s;
}

// Round ticks covering [lo, hi]: a step of 1, 2 or 5 times a power of ten
// giving about TARGET intervals. Any finite range gets ticks: where the span
// is so small beside the values that multiples of the step no longer differ
// (a range a few ulps wide), or the ticks would be far too many, the two ends
// are the ticks.
std::vector<double> nice_ticks(double lo, double hi, int target) {
    std::vector<double> t;
    if (!(hi > lo)) {
        t.push_back(lo);
        return t;
    }
    const double raw = (hi - lo) / target;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    double step = p;
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * p;
        if (step >= raw) break;
    }
    const double first = std::ceil(lo / step - 1e-9);
    const double last = std::floor(hi / step + 1e-9);
    const double count = last - first + 1;
    // 2^53: beyond it k + 1 may equal k.
    const bool countable = std::isfinite(step) && step > 0 && std::isfinite(first) && std::isfinite(last) &&
                           std::fabs(first) < 9007199254740992.0 && std::fabs(last) < 9007199254740992.0;
    if (!countable || !(count >= 1) || count > 4.0 * target + 4) {
        t.push_back(lo);
        t.push_back(hi);
        return t;
    }
    const auto n = static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = (first + static_cast<double>(i)) * step;
        if (v > hi + step * 1e-9) break;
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
    for (const double m : {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0}) {
        if (m * p >= v * (1 - 1e-12)) return m * p;
    }
    return 10 * p;
}

std::string escape(const std::string& in) {
    std::string out;
    for (const char c : in) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

void header(std::string& s, const std::string& title, const std::string& caption, double height = HEIGHT) {
    std::string h;
    whole_num(h, height);
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    std::string w;
    whole_num(w, WIDTH);
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " +
         h + "\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"13\">\n";
    s += "<title>" + escape(title) + "</title>\n";
    s += "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"#ffffff\"/>\n";
    text(s, WIDTH / 2, TITLE_Y, "middle", escape(title), " font-size=\"17\" font-weight=\"bold\"");
    text(s, WIDTH / 2, CAPTION_Y, "middle", escape(caption), " font-size=\"12\" fill=\"#444444\"");
}

// Shaded bands that overlap [x0, x1] (MHz), labelled above the plot area. A
// label that would run into the one before it goes one row higher; where
// both rows are taken there, it is left out (the band is still shaded and
// named in its data-band attribute).
void draw_bands(std::string& s, const std::vector<Band>& bands, double x0, double x1, double y_top, double height,
                bool filled, bool labelled = true) {
    constexpr double CHAR_W = 6.2;  // about the width of a character at font size 11
    constexpr double GAP = 4;
    double row_end[2] = {-INF, -INF};  // right end of the last label in each row
    s += "<g class=\"bands\">\n";
    for (const Band& b : bands) {
        if (b.hi < x0 || b.lo > x1) continue;
        const double a = LEFT + (std::max(b.lo, x0) - x0) / (x1 - x0) * PW;
        const double e = LEFT + (std::min(b.hi, x1) - x0) / (x1 - x0) * PW;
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
            if (mid - half < row_end[row] + GAP) continue;
            row_end[row] = mid + half;
            text(s, mid, y_top - 4 - 13 * row, "middle", label, " class=\"band-label\" font-size=\"11\"");
            break;
        }
    }
    s += "</g>\n";
}

// The x axis along Y (the bottom of the lowest panel): ticks, their labels
// TICK_LABEL_DY below, the axis title AXIS_TITLE_DY below. UPPER_Y: the
// bottom of a panel above it, which gets the tick marks only (0: none).
constexpr double TICK_LABEL_DY = 19;
constexpr double AXIS_TITLE_DY = 42;
void x_axis(std::string& s, double x0, double x1, const char* label, double y = TOP + PH, double upper_y = 0) {
    s += "<g class=\"x-axis\">\n";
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

// A polyline through (x, y) that starts afresh after every point that is not
// finite; many points per pixel column are thinned to their first, lowest,
// highest and last, so peaks survive.
void series(std::string& s, const char* cls, const char* colour, const std::vector<double>& xs,
            const std::vector<double>& ys) {
    s += "<path class=\"";
    s += cls;
    s += "\" fill=\"none\" stroke=\"";
    s += colour;
    s += "\" stroke-width=\"1.6\" d=\"";
    bool pen_down = false;
    std::size_t i = 0;
    const std::size_t n = xs.size();
    while (i < n) {
        // One pixel column: points whose x falls in the same pixel.
        const double px = std::floor(xs[i]);
        std::size_t j = i;
        while (j < n && std::floor(xs[j]) == px) ++j;
        std::array<std::size_t, 4> pick{i, i, i, j - 1};
        bool gap = false;
        for (std::size_t k = i; k < j; ++k) {
            if (!std::isfinite(ys[k])) {
                gap = true;
                continue;
            }
            if (!std::isfinite(ys[pick[1]]) || ys[k] < ys[pick[1]]) pick[1] = k;
            if (!std::isfinite(ys[pick[2]]) || ys[k] > ys[pick[2]]) pick[2] = k;
        }
        std::sort(pick.begin(), pick.end());
        std::size_t last = n;
        for (const std::size_t k : pick) {
            if (k == last) continue;
            last = k;
            if (!std::isfinite(ys[k])) {
                pen_down = false;
                continue;
            }
            s += pen_down ? " L" : " M";
            num(s, xs[k]);
            s += ' ';
            num(s, ys[k]);
            pen_down = true;
        }
        if (gap) pen_down = false;
        i = j;
    }
    s += "\"/>\n";
}

void frame(std::string& s, double top = TOP, double height = PH) {
    s += "<rect class=\"frame\" x=\"";
    whole_num(s, LEFT);
    s += "\" y=\"";
    whole_num(s, top);
    s += "\" width=\"";
    num(s, PW);
    s += "\" height=\"";
    num(s, height);
    s += "\" fill=\"none\" stroke=\"#000000\"/>\n";
}

// Colour for t in [0, 1]: dark blue through teal and green to yellow.
std::string heat_colour(double t) {
    static constexpr std::array<std::array<double, 3>, 5> STOPS{
        {{68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}}};
    if (!std::isfinite(t)) return "#bbbbbb";
    t = std::clamp(t, 0.0, 1.0) * 4;
    const auto k = std::min<std::size_t>(static_cast<std::size_t>(t), 3);
    const double f = t - static_cast<double>(k);
    char buf[8];
    std::array<int, 3> c{};
    for (std::size_t i = 0; i < 3; ++i) {
        c[i] = static_cast<int>(std::lround(STOPS[k][i] + (STOPS[k + 1][i] - STOPS[k][i]) * f));
    }
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c[0], c[1], c[2]);
    return buf;
}

// The axis of a swept input, low to high whichever way the sweep ran: from
// its smallest to its largest value, or one unit wide for a single value
// when ONE_POINT_WIDTH.
struct Axis {
    double lo, hi;
    bool descending;  // the values run from hi down to lo
};
Axis axis_of(const std::vector<double>& v, bool one_point_width) {
    const double a = v.front(), b = v.back();
    const double lo = std::min(a, b), hi = std::max(a, b);
    return {lo, hi > lo || !one_point_width ? hi : lo + 1, b < a};
}

double finite_max(const std::vector<double>& v) {
    double m = -INF;
    for (const double x : v) {
        if (std::isfinite(x)) m = std::max(m, x);
    }
    return m;
}

}  // namespace
}  // namespace plot_detail
using namespace plot_detail;

std::string case_caption(const CaseData& base, bool freq_swept, bool coax_swept) {
    std::string s = "dipole ";
    append_shortest(s, base.L);
    s += " m, wire ";
    append_shortest(s, base.DIA);
    s += " mm";
    if (!coax_swept) {
        s += ", coax ";
        append_shortest(s, base.H);
        s += " m";
    }
    s += ", braid ";
    append_shortest(s, base.DIA2);
    s += " mm, ground ";
    append_shortest(s, base.RG);
    s += " ohms";
    if (!freq_swept) {
        s += ", ";
        append_shortest(s, base.F);
        s += " MHz";
    }
    return s;
}

// The helpers of the pictures: named, so that the browser build can tell
// that none of them ever waits for a key (see src/platform/web).
namespace plot_detail {
namespace {

// Where the line plot puts things, top to bottom: the band labels above the
// upper panel (U3 on the left, SWR on the right); with I3 the lower panel
// (I3 on a scale of its own, so that U3 keeps its 0-100 % scale however
// large the braid current); under the lowest panel the tick labels and the
// axis title; then the legend, in a row of its own.
constexpr double MAIN_H_ALONE = PH;  // the upper panel when it is the only one
constexpr double MAIN_H_WITH_I3 = 310;
constexpr double PANEL_GAP = 24;      // between the panels
constexpr double I3_H = 210;          // the lower panel
constexpr double LEGEND_DY = 70;      // the legend's baseline below the lowest panel
constexpr double LEGEND_SWATCH = 24;  // the length of an entry's line
constexpr double LEGEND_TEXT_DX = 6;  // from the line to its text
constexpr double LEGEND_GAP = 24;     // between entries
constexpr double LEGEND_CHAR_W = 7;   // about the width of a character at font size 13
constexpr double FOOT = 18;           // below the legend's baseline

struct LineLayout {
    double main_top, main_h;
    double i3_top, i3_h;  // i3_h == 0: no lower panel
    double bottom;        // of the lowest panel, where the x axis runs
    double height;        // of the picture
};

LineLayout line_layout(bool with_i3) {
    LineLayout l{};
    l.main_top = TOP;
    l.main_h = with_i3 ? MAIN_H_WITH_I3 : MAIN_H_ALONE;
    l.i3_top = l.main_top + l.main_h + (with_i3 ? PANEL_GAP : 0);
    l.i3_h = with_i3 ? I3_H : 0;
    l.bottom = with_i3 ? l.i3_top + l.i3_h : l.main_top + l.main_h;
    l.height = l.bottom + LEGEND_DY + FOOT;
    return l;
}

// A linear left axis from 0 to MAX over a panel (class CLS): grid lines,
// tick labels and the rotated title.
void left_axis(std::string& s, const char* cls, double max, double top, double height, const char* colour,
               const std::string& title) {
    s += "<g class=\"";
    s += cls;
    s += "\">\n";
    const std::string fill = std::string(" fill=\"") + colour + "\"";
    for (const double t : nice_ticks(0, max, height < 300 ? 5 : 8)) {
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

// Y of V (a share or a current in %) in a panel scaled 0 to MAX; not a
// number stays not a number (a gap in the line).
double panel_y(double v, double max, double top, double height) {
    return std::isfinite(v) ? top + height - std::clamp(v / max, 0.0, 1.0) * height : NOT_A_NUMBER;
}

}  // namespace
}  // namespace plot_detail

std::string plot_line_svg(const SweepGrid& g, bool over_freq, const std::vector<Band>& bands,
                          const std::string& caption, const PlotOptions& opt) {
    const std::vector<double>& xv = over_freq ? g.freq : g.coax;
    const bool with_i3 = !g.i3.empty();
    const LineLayout lay = line_layout(with_i3);
    // The line runs from left to right whatever order the points came in (a
    // downward sweep, a spot list as given): by x, points of one x in their order.
    const std::size_t n = xv.size();
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    // (An index breaks ties, so a plain sort is a stable one.)
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const bool na = std::isnan(xv[a]), nb = std::isnan(xv[b]);
        if (na != nb) return nb;
        return (!na && xv[a] != xv[b]) ? xv[a] < xv[b] : a < b;
    });
    std::string s;
    header(s,
           over_freq ? "Braid share of radiated power and SWR against frequency"
                     : "Braid share of radiated power and SWR against coax length",
           caption, lay.height);
    const double x0 = n > 0 ? xv[order.front()] : 0;
    const double x1 = n > 0 && xv[order.back()] > x0 ? xv[order.back()] : x0 + 1;
    const double umax = nice_ceiling(finite_max(g.u3));
    const double imax = with_i3 ? nice_ceiling(finite_max(g.i3) * 100) : 1;
    const double smax_raw = finite_max(g.swr);
    const double decades = std::max(1.0, std::ceil(std::log10(std::max(smax_raw, 1.0)) - 1e-12));

    if (over_freq) {
        draw_bands(s, bands, x0, x1, lay.main_top, lay.main_h, true);
        if (with_i3) draw_bands(s, bands, x0, x1, lay.i3_top, lay.i3_h, true, false);
    }
    // Upper panel, left: U3, linear, on its own scale.
    left_axis(s, "y-axis-u3", umax, lay.main_top, lay.main_h, "#1f4e9c", "U3, braid share of radiated power (%)");
    // Upper panel, right: SWR, logarithmic from 1.
    s += "<g class=\"y-axis-swr\">\n";
    for (double d = 0; d <= decades; d += 1) {
        const double y = lay.main_top + lay.main_h - d / decades * lay.main_h;
        s += "<line x1=\"";
        num(s, LEFT + PW);
        s += "\" y1=\"";
        num(s, y);
        s += "\" x2=\"";
        num(s, LEFT + PW + TICK);
        s += "\" y2=\"";
        num(s, y);
        s += "\" stroke=\"#b22222\"/>\n";
        text(s, LEFT + PW + 8, y + 4, "start", fmt_tick(std::pow(10.0, d)), " fill=\"#b22222\"");
    }
    {
        const std::string attrs = " class=\"axis-label\" fill=\"#b22222\"" +
                                  turned(90, WIDTH - AXIS_LABEL_INSET, lay.main_top + lay.main_h / 2);
        text(s, WIDTH - AXIS_LABEL_INSET, lay.main_top + lay.main_h / 2, "middle", escape(opt.swr_title),
             attrs.c_str());
    }
    s += "</g>\n";
    frame(s, lay.main_top, lay.main_h);
    // Lower panel: I3, linear, on a scale of its own.
    if (with_i3) {
        left_axis(s, "y-axis-i3", imax, lay.i3_top, lay.i3_h, "#2e8b57", "I3 (% of source current)");
        frame(s, lay.i3_top, lay.i3_h);
    }
    x_axis(s, x0, x1, over_freq ? "Frequency (MHz)" : "Coax length = antenna height (m)", lay.bottom,
           with_i3 ? lay.main_top + lay.main_h : 0);

    std::vector<double> px(n), pu(n), ps(n), pi(with_i3 ? n : 0);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = order[k];
        px[k] = LEFT + (xv[i] - x0) / (x1 - x0) * PW;
        pu[k] = panel_y(g.u3[i], umax, lay.main_top, lay.main_h);
        if (with_i3) pi[k] = panel_y(g.i3[i] * 100, imax, lay.i3_top, lay.i3_h);
        const double sw = g.swr[i];
        ps[k] = std::isfinite(sw) && sw >= 1
                    ? lay.main_top + lay.main_h - std::clamp(std::log10(sw) / decades, 0.0, 1.0) * lay.main_h
                    : NOT_A_NUMBER;
    }
    series(s, "series-u3", "#1f4e9c", px, pu);
    series(s, "series-swr", "#b22222", px, ps);
    if (with_i3) series(s, "series-i3", "#2e8b57", px, pi);
    // Legend: a row of its own under the axis title, entries side by side.
    s += "<g class=\"legend\">\n";
    struct Entry {
        const char* colour;
        const char* label;
    };
    std::vector<Entry> entries{{"#1f4e9c", "U3 (%), left scale"}, {"#b22222", "SWR, right scale (log)"}};
    if (with_i3) entries.push_back({"#2e8b57", "I3 (% of source current), lower panel"});
    const double ly = lay.bottom + LEGEND_DY;
    double lx = LEFT;
    for (const Entry& e : entries) {
        s += "<line x1=\"";
        num(s, lx);
        s += "\" y1=\"";
        num(s, ly - 4);
        s += "\" x2=\"";
        num(s, lx + LEGEND_SWATCH);
        s += "\" y2=\"";
        num(s, ly - 4);
        s += "\" stroke=\"";
        s += e.colour;
        s += "\" stroke-width=\"2\"/>\n";
        const double tx = lx + LEGEND_SWATCH + LEGEND_TEXT_DX;
        text(s, tx, ly, "start", e.label);
        lx = tx + LEGEND_CHAR_W * static_cast<double>(std::string_view(e.label).size()) + LEGEND_GAP;
    }
    s += "</g>\n</svg>\n";
    return s;
}

std::string plot_line_marker_svg(const SweepGrid& g, double x, const std::string& label, bool over_freq) {
    const std::vector<double>& xv = over_freq ? g.freq : g.coax;
    if (xv.empty()) return {};
    const auto [lo_it, hi_it] = std::minmax_element(xv.begin(), xv.end());
    const double lo = *lo_it, hi = *hi_it > lo ? *hi_it : lo + 1;
    if (!(x >= lo && x <= hi)) return {};
    const LineLayout lay = line_layout(!g.i3.empty());
    const double px = LEFT + (x - lo) / (hi - lo) * PW;
    std::string s = "<g class=\"marker\">\n<line x1=\"";
    num(s, px);
    s += "\" y1=\"";
    num(s, lay.main_top);
    s += "\" x2=\"";
    num(s, px);
    s += "\" y2=\"";
    num(s, lay.bottom);
    s += "\" stroke=\"#7b1fa2\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"/>\n";
    // The label inside the plot area, on the side of the line with more room.
    const bool left_side = px > LEFT + PW * 0.8;
    text(s, left_side ? px - 5 : px + 5, lay.main_top + 15, left_side ? "end" : "start", escape(label),
         " fill=\"#7b1fa2\" font-weight=\"bold\"");
    s += "</g>\n";
    return s;
}

// The helpers of the pictures: named, so that the browser build can tell
// that none of them ever waits for a key (see src/platform/web).
namespace plot_detail {
namespace {

// The cells of spots on an axis of CELLS cells from their lowest to their
// highest value: each cell goes to the spot nearest to its middle, so each
// spot gets the cells, first to last, nearest to it. Sets CELLS to 1 when
// every spot is one value.
std::vector<std::pair<std::size_t, std::size_t>> spot_cells(const std::vector<double>& spots, std::size_t& cells) {
    std::vector<double> u = spots;
    std::sort(u.begin(), u.end());
    u.erase(std::unique(u.begin(), u.end()), u.end());
    if (u.size() < 2) cells = 1;
    const double lo = u.front(), hi = u.back();
    std::vector<std::pair<std::size_t, std::size_t>> of_value(u.size(), {SIZE_MAX, 0});
    std::size_t j = 0;
    for (std::size_t k = 0; k < cells; ++k) {
        const double mid =
            cells == 1 ? lo : lo + (static_cast<double>(k) + 0.5) / static_cast<double>(cells) * (hi - lo);
        while (j + 1 < u.size() && std::fabs(u[j + 1] - mid) <= std::fabs(u[j] - mid)) ++j;
        of_value[j].first = std::min(of_value[j].first, k);
        of_value[j].second = k;
    }
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (const double v : spots) {
        const auto at = static_cast<std::size_t>(std::lower_bound(u.begin(), u.end(), v) - u.begin());
        // A spot between others closer than a cell keeps the cell it falls in.
        std::pair<std::size_t, std::size_t> span = of_value[at];
        if (span.first == SIZE_MAX) {
            const auto k = cells == 1 ? 0 : static_cast<std::size_t>((v - lo) / (hi - lo) * static_cast<double>(cells));
            span = {std::min(k, cells - 1), std::min(k, cells - 1)};
        }
        out.push_back(span);
    }
    return out;
}

}  // namespace
}  // namespace plot_detail

HeatCells::HeatCells(double f_first, double f_last, std::size_t nf_, double h_first, double h_last, std::size_t nh_,
                     const std::vector<double>& f_spots, const std::vector<double>& h_spots)
    : freq_ends{f_first, f_last}, coax_ends{h_first, h_last}, nf(nf_), nh(nh_) {
    // Cells: at most 400 x 240; each shows the highest U3 of the points in it.
    cx = std::min<std::size_t>(nf, 400);
    cy = std::min<std::size_t>(nh, 240);
    freq_descending = f_last < f_first;
    coax_descending = h_last < h_first;
    if (!f_spots.empty()) {
        cx = 400;
        freq_cells = spot_cells(f_spots, cx);
        freq_ends = {*std::min_element(f_spots.begin(), f_spots.end()),
                     *std::max_element(f_spots.begin(), f_spots.end())};
        freq_descending = false;
    }
    if (!h_spots.empty()) {
        cy = 240;
        coax_cells = spot_cells(h_spots, cy);
        coax_ends = {*std::min_element(h_spots.begin(), h_spots.end()),
                     *std::max_element(h_spots.begin(), h_spots.end())};
        coax_descending = false;
    }
    cell.assign(cx * cy, -INF);
    bad.assign(cx * cy, 0);
}

void HeatCells::add(std::size_t r, std::size_t c, double u) {
    // A sweep that runs downwards fills the cells from the far end; a spot
    // fills the cells nearest to it.
    const std::size_t yr = (coax_descending ? nh - 1 - r : r) * cy / nh;
    const std::size_t xc = (freq_descending ? nf - 1 - c : c) * cx / nf;
    const auto ys = coax_cells.empty() ? std::pair{yr, yr} : coax_cells[r];
    const auto xs = freq_cells.empty() ? std::pair{xc, xc} : freq_cells[c];
    if (std::isfinite(u)) any_finite = true;
    for (std::size_t y = ys.first; y <= ys.second; ++y) {
        for (std::size_t x = xs.first; x <= xs.second; ++x) {
            double& m = cell[y * cx + x];
            if (std::isfinite(u)) {
                m = std::max(m, u);
            } else {
                bad[y * cx + x] = 1;
            }
        }
    }
}

std::string plot_heatmap_svg(const SweepGrid& g, const std::vector<Band>& bands, const std::string& caption,
                             const PlotOptions& opt) {
    const std::size_t nf = g.freq.size(), nh = g.coax.size();
    HeatCells cells(g.freq.front(), g.freq.back(), nf, g.coax.front(), g.coax.back(), nh);
    for (std::size_t r = 0; r < nh; ++r) {
        for (std::size_t c = 0; c < nf; ++c) cells.add(r, c, g.u3[r * nf + c]);
    }
    return plot_heatmap_svg(cells, bands, caption, opt);
}

std::string plot_heatmap_svg(const HeatCells& hc, const std::vector<Band>& bands, const std::string& caption,
                             const PlotOptions& opt) {
    std::string s;
    header(s, "Braid share of radiated power U3 (%) over frequency and coax length", caption);
    const Axis xa = axis_of(hc.freq_ends, true), ya = axis_of(hc.coax_ends, false);
    const double x0 = xa.lo, x1 = xa.hi;
    const double y0 = ya.lo, y1 = ya.hi;
    const double umax = opt.u3_max > 0 && std::isfinite(opt.u3_max) ? opt.u3_max : 100;
    const std::size_t cx = hc.cx, cy = hc.cy;
    const std::vector<double>& cell = hc.cell;
    const std::vector<char>& bad = hc.bad;
    const double cw = PW / static_cast<double>(cx), ch = PH / static_cast<double>(cy);
    // A cell's colour: one of 64 levels, grey where a point has no value.
    const auto cell_colour = [&](std::size_t k) {
        return heat_colour(bad[k] || !std::isfinite(cell[k]) ? NOT_A_NUMBER : std::round(cell[k] / umax * 63) / 63);
    };
    s += "<g class=\"heatmap\" shape-rendering=\"crispEdges\">\n";
    for (std::size_t yr = 0; yr < cy; ++yr) {
        // Row 0 (the shortest coax) at the bottom.
        const double y = TOP + PH - static_cast<double>(yr + 1) * ch;
        // Runs of cells of one colour become one rectangle.
        std::size_t xc = 0;
        std::string colour = cell_colour(yr * cx);
        while (xc < cx) {
            std::size_t e = xc + 1;
            std::string next;
            while (e < cx) {
                next = cell_colour(yr * cx + e);
                if (next != colour) break;
                ++e;
            }
            s += "<rect x=\"";
            num(s, LEFT + static_cast<double>(xc) * cw);
            s += "\" y=\"";
            num(s, y);
            s += "\" width=\"";
            num(s, static_cast<double>(e - xc) * cw + 0.3);
            s += "\" height=\"";
            num(s, ch + 0.3);
            s += "\" fill=\"" + colour + "\"/>\n";
            xc = e;
            colour = std::move(next);
        }
    }
    s += "</g>\n";
    draw_bands(s, bands, x0, x1, TOP, PH, false);
    frame(s);
    x_axis(s, x0, x1, "Frequency (MHz)");
    // Left axis: coax length.
    s += "<g class=\"y-axis-coax\">\n";
    for (const double t : nice_ticks(y0, y1, 8)) {
        const double y = y1 > y0 ? TOP + PH - (t - y0) / (y1 - y0) * PH : TOP + PH / 2;
        s += "<line x1=\"";
        whole_num(s, LEFT - TICK);
        s += "\" y1=\"";
        num(s, y);
        s += "\" x2=\"";
        whole_num(s, LEFT);
        s += "\" y2=\"";
        num(s, y);
        s += "\" stroke=\"#000000\"/>\n";
        text(s, LEFT - 8, y + 4, "end", fmt_tick(t));
    }
    text(s, AXIS_LABEL_INSET, TOP + PH / 2, "middle", "Coax length = antenna height (m)",
         (" class=\"axis-label\"" + turned(-90, AXIS_LABEL_INSET)).c_str());
    s += "</g>\n";
    // Colour scale.
    s += "<g class=\"colour-scale\">\n";
    const double sx = LEFT + PW + SCALE_GAP;
    for (int i = 0; i < 64; ++i) {
        const double y = TOP + PH - (i + 1) * PH / 64;
        s += "<rect x=\"";
        num(s, sx);
        s += "\" y=\"";
        num(s, y);
        s += "\" width=\"";
        whole_num(s, SCALE_WIDTH);
        s += "\" height=\"";
        num(s, PH / 64 + 0.3);
        s += "\" fill=\"" + heat_colour(i / 63.0) + "\"/>\n";
    }
    for (const double t : nice_ticks(0, umax, 6)) {
        text(s, sx + SCALE_WIDTH + SCALE_LABEL_GAP, TOP + PH - t / umax * PH + 4, "start", fmt_tick(t));
    }
    text(s, sx + SCALE_WIDTH / 2, TOP - 8, "middle", "U3 %", " class=\"axis-label\"");
    std::string scale = "scale 0-";
    append_shortest(scale, umax);
    scale += " %";
    text(s, sx + SCALE_WIDTH / 2, TOP + PH + 18, "middle", scale, " class=\"scale-note\" font-size=\"11\"");
    s += "</g>\n</svg>\n";
    return s;
}

bool has_finite_point(const SweepGrid& g) {
    return std::any_of(g.u3.begin(), g.u3.end(), [](double u) { return std::isfinite(u); });
}

LineThinner::LineThinner(double first_x, double last_x) {
    const Axis a = axis_of({first_x, last_x}, true);
    x0_ = a.lo;
    x1_ = a.hi;
}

void LineThinner::add(double x, double u3, double swr, double i3) {
    // The pixel column, as the series drawing computes it.
    const double column = std::floor(LEFT + (x - x0_) / (x1_ - x0_) * PW);
    if (!col_.empty() && column != column_) flush();
    column_ = column;
    const Point p{x, u3, swr, i3, seen_++};
    if (col_.empty()) {
        col_.push_back(p);
        return;
    }
    // Candidates: [0] first, then per series (u3, swr, i3) lowest, highest
    // and first gap; [10] the last; [11] and [12] the lowest and highest x
    // (the ends of the column once the plot sorts the points by x: of equal
    // x the first and the last).
    if (col_.size() == 1) {
        col_.resize(13, Point{0, 0, 0, 0, SIZE_MAX});
        col_[11] = col_[12] = col_[0];
    }
    if (p.x < col_[11].x) col_[11] = p;
    if (p.x >= col_[12].x) col_[12] = p;
    const auto value = [](const Point& q, int series) { return series == 0 ? q.u3 : series == 1 ? q.swr : q.i3; };
    const auto drawn = [](double v, int series) { return series == 1 ? std::isfinite(v) && v >= 1 : std::isfinite(v); };
    for (int series = 0; series < 3; ++series) {
        const double v = value(p, series);
        Point& lo = col_[static_cast<std::size_t>(1 + 3 * series)];
        Point& hi = col_[static_cast<std::size_t>(2 + 3 * series)];
        Point& gap = col_[static_cast<std::size_t>(3 + 3 * series)];
        if (!drawn(v, series)) {
            if (gap.k == SIZE_MAX) gap = p;
            continue;
        }
        if (lo.k == SIZE_MAX || v < value(lo, series)) lo = p;
        if (hi.k == SIZE_MAX || v > value(hi, series)) hi = p;
    }
    col_[10] = p;  // the last so far
}

void LineThinner::flush() {
    std::vector<Point> c;
    for (const Point& p : col_) {
        if (p.k != SIZE_MAX) c.push_back(p);
    }
    std::sort(c.begin(), c.end(), [](const Point& a, const Point& b) { return a.k < b.k; });
    for (const Point& p : c) {
        if (kept_.empty() || kept_.back().k != p.k) kept_.push_back(p);
    }
    col_.clear();
}

SweepGrid LineThinner::finish(bool over_freq) {
    if (!col_.empty()) flush();
    SweepGrid g;
    std::vector<double>& xs = over_freq ? g.freq : g.coax;
    for (const Point& p : kept_) {
        xs.push_back(p.x);
        g.u3.push_back(p.u3);
        g.swr.push_back(p.swr);
        g.i3.push_back(p.i3);
    }
    (over_freq ? g.coax : g.freq).push_back(0);
    kept_.clear();
    return g;
}

}  // namespace coaxleak
