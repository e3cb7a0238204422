// SPDX-License-Identifier: GPL-3.0-or-later
// The line plot: U3 and the SWR (and I3 in a panel of its own) against the
// swept input, a marker on it, and the thinning of a long line sweep to the
// points the plot draws.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "plot/axes.h"
#include "plot/plot.h"
#include "plot/svg.h"

namespace coaxleak {

namespace svg {

// A polyline through (x, y) that starts afresh after every point that is not
// finite; many points per pixel column are thinned to their first, lowest,
// highest and last, so peaks survive.
static void series(std::string& s, const char* cls, const char* colour, const std::vector<double>& xs,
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

static LineLayout line_layout(bool with_i3) {
    LineLayout l{};
    l.main_top = TOP;
    l.main_h = with_i3 ? MAIN_H_WITH_I3 : MAIN_H_ALONE;
    l.i3_top = l.main_top + l.main_h + (with_i3 ? PANEL_GAP : 0);
    l.i3_h = with_i3 ? I3_H : 0;
    l.bottom = with_i3 ? l.i3_top + l.i3_h : l.main_top + l.main_h;
    l.height = l.bottom + LEGEND_DY + FOOT;
    return l;
}

// Y of V (a share or a current in %) in a panel scaled 0 to MAX; not a
// number stays not a number (a gap in the line).
static double panel_y(double v, double max, double top, double height) {
    return std::isfinite(v) ? top + height - std::clamp(v / max, 0.0, 1.0) * height : NOT_A_NUMBER;
}

}  // namespace svg

using namespace svg;

std::string plot_line_svg(const SweepGrid& g, bool over_freq, const std::vector<analysis::Band>& bands,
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
    double imax = with_i3 ? nice_ceiling(finite_max(g.i3) * 100) : 1;
    // Over frequency, a scale clipped at a multiple of the largest I3 in the bands.
    bool i3_clipped = false;
    if (with_i3 && over_freq) {
        double in_bands = -INF;
        for (std::size_t i = 0; i < n; ++i) {
            const bool inside = std::any_of(bands.begin(), bands.end(),
                                            [&](const analysis::Band& b) { return xv[i] >= b.lo && xv[i] <= b.hi; });
            if (inside && std::isfinite(g.i3[i])) in_bands = std::max(in_bands, g.i3[i] * 100);
        }
        const double clip = nice_ceiling(I3_CLIP_MULTIPLE * in_bands);
        if (in_bands > 0 && clip < imax) {
            imax = clip;
            i3_clipped = true;
        }
    }
    const std::string i3_title =
        i3_clipped ? "I3 (% of source current), clipped at 3x the bands' largest" : "I3 (% of source current)";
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
        left_axis(s, "y-axis-i3", imax, lay.i3_top, lay.i3_h, "#2e8b57", i3_title.c_str());
        frame(s, lay.i3_top, lay.i3_h);
    }
    const std::string x_title = over_freq ? std::string("Frequency (MHz)") : escape(opt.coax_title);
    x_axis(s, x0, x1, x_title.c_str(), lay.bottom, with_i3 ? lay.main_top + lay.main_h : 0);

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
    if (with_i3) {
        entries.push_back({"#2e8b57", i3_clipped ? "I3 (%), lower panel, clipped at 3x the bands' largest"
                                                 : "I3 (% of source current), lower panel"});
    }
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
