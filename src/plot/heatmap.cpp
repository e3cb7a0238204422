// SPDX-License-Identifier: GPL-3.0-or-later
// The heat map: U3 over frequency and coax length, filled cell by cell.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "plot/axes.h"
#include "plot/plot.h"
#include "plot/svg.h"
#include "text/shortest.h"

namespace coaxleak {

namespace svg {

// Colour for t in [0, 1]: dark blue through teal and green to yellow.
static std::string heat_colour(double t) {
    static constexpr std::array<std::array<double, 3>, 5> STOPS{
        {{68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}}};
    // Grey stands for a missing value; it must be chosen before the clamp, which would let a NaN
    // through to the index.
    if (!std::isfinite(t)) return "#bbbbbb";
    t = std::clamp(t, 0.0, 1.0) * 4;
    // The cap at 3 keeps STOPS[k + 1] in range: t = 1 becomes 4, so k is 3 and f is 1, the last
    // colour. For t = 0.3 the scaled value is 1.2, so k is 1, f is 0.2 and red is 59 - 26 * 0.2,
    // rounded to 54.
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

// The cells of spots on an axis of CELLS cells from their lowest to their
// highest value: each cell goes to the spot nearest to its middle, so each
// spot gets the cells, first to last, nearest to it. Sets CELLS to 1 when
// every spot is one value.
static std::vector<std::pair<std::size_t, std::size_t>> spot_cells(const std::vector<double>& spots,
                                                                   std::size_t& cells) {
    std::vector<double> u = spots;
    std::sort(u.begin(), u.end());
    // Equal spots share one entry and so later receive the same cells.
    u.erase(std::unique(u.begin(), u.end()), u.end());
    if (u.size() < 2) cells = 1;
    // There must be at least one spot; the constructor calls this only for lists that are not
    // empty.
    const double lo = u.front(), hi = u.back();
    // SIZE_MAX as the first cell marks a value that has been given none yet.
    std::vector<std::pair<std::size_t, std::size_t>> of_value(u.size(), {SIZE_MAX, 0});
    std::size_t j = 0;
    // The middles rise with k and the values are sorted, so j only moves forward. Spots 0, 10 and
    // 20 on 4 cells have middles 2.5, 7.5, 12.5 and 17.5, which gives them cells 0, 1 to 2, and 3.
    // A middle halfway between two spots goes to the higher one.
    for (std::size_t k = 0; k < cells; ++k) {
        const double mid =
            cells == 1 ? lo : lo + (static_cast<double>(k) + 0.5) / static_cast<double>(cells) * (hi - lo);
        while (j + 1 < u.size() && std::fabs(u[j + 1] - mid) <= std::fabs(u[j] - mid)) ++j;
        of_value[j].first = std::min(of_value[j].first, k);
        of_value[j].second = k;
    }
    std::vector<std::pair<std::size_t, std::size_t>> out;
    // The spans go out in the order the spots were given, not sorted, because add looks them up by
    // row or column number.
    for (const double v : spots) {
        const auto at = static_cast<std::size_t>(std::lower_bound(u.begin(), u.end(), v) - u.begin());
        // A spot between others closer than a cell keeps the cell it falls in.
        std::pair<std::size_t, std::size_t> span = of_value[at];
        if (span.first == SIZE_MAX) {
            const auto k = cells == 1 ? 0 : static_cast<std::size_t>((v - lo) / (hi - lo) * static_cast<double>(cells));
            // The highest spot works out as k = cells, one past the end, so it is brought back to
            // the last cell.
            span = {std::min(k, cells - 1), std::min(k, cells - 1)};
        }
        out.push_back(span);
    }
    return out;
}

}  // namespace svg

using namespace svg;

HeatCells::HeatCells(double f_first, double f_last, std::size_t nf_, double h_first, double h_last, std::size_t nh_,
                     const std::vector<double>& f_spots, const std::vector<double>& h_spots)
    : freq_ends{f_first, f_last}, coax_ends{h_first, h_last}, nf(nf_), nh(nh_) {
    // Cells: at most 400 x 240; each shows the highest U3 of the points in it.
    cx = std::min<std::size_t>(nf, 400);
    cy = std::min<std::size_t>(nh, 240);
    freq_descending = f_last < f_first;
    coax_descending = h_last < h_first;
    if (!f_spots.empty()) {
        // Spots are spread by value, not by number, so even a few of them get the full 400 cells;
        // spot_cells may lower this to 1.
        cx = 400;
        freq_cells = spot_cells(f_spots, cx);
        freq_ends = {*std::min_element(f_spots.begin(), f_spots.end()),
                     *std::max_element(f_spots.begin(), f_spots.end())};
        // The spans already place each spot by its value, so there is no direction left to turn
        // round.
        freq_descending = false;
    }
    if (!h_spots.empty()) {
        cy = 240;
        coax_cells = spot_cells(h_spots, cy);
        coax_ends = {*std::min_element(h_spots.begin(), h_spots.end()),
                     *std::max_element(h_spots.begin(), h_spots.end())};
        coax_descending = false;
    }
    // Sized only now, because spot_cells may have changed cx and cy. Minus infinity gives way to
    // the first finite value; a cell that never receives one stays infinite and is drawn grey.
    cell.assign(cx * cy, -INF);
    bad.assign(cx * cy, 0);
}

void HeatCells::add(std::size_t r, std::size_t c, double u) {
    // A sweep that runs downwards fills the cells from the far end; a spot
    // fills the cells nearest to it.
    const std::size_t yr = (coax_descending ? nh - 1 - r : r) * cy / nh;
    // Multiplying before dividing spreads the points evenly: with 1000 columns on 400 cells,
    // column 999 lands in cell 399. With no more columns than cells, each keeps its own. c must be
    // below nf, and likewise r below nh.
    const std::size_t xc = (freq_descending ? nf - 1 - c : c) * cx / nf;
    const auto ys = coax_cells.empty() ? std::pair{yr, yr} : coax_cells[r];
    const auto xs = freq_cells.empty() ? std::pair{xc, xc} : freq_cells[c];
    if (std::isfinite(u)) any_finite = true;
    for (std::size_t y = ys.first; y <= ys.second; ++y) {
        for (std::size_t x = xs.first; x <= xs.second; ++x) {
            // Finite values compete for the maximum, while one that is not finite sets the mark in
            // bad. The mark wins when the cell is drawn, whatever finite values came before or
            // after.
            double& m = cell[y * cx + x];
            if (std::isfinite(u)) {
                m = std::max(m, u);
            } else {
                bad[y * cx + x] = 1;
            }
        }
    }
}

std::string plot_heatmap_svg(const SweepGrid& g, const std::vector<analysis::Band>& bands, const std::string& caption,
                             const PlotOptions& opt) {
    // The grid needs at least one frequency and one length, since both ends of each list are read.
    // u3 holds one row of nf values for each length.
    const std::size_t nf = g.freq.size(), nh = g.coax.size();
    HeatCells cells(g.freq.front(), g.freq.back(), nf, g.coax.front(), g.coax.back(), nh);
    for (std::size_t r = 0; r < nh; ++r) {
        for (std::size_t c = 0; c < nf; ++c) cells.add(r, c, g.u3[r * nf + c]);
    }
    return plot_heatmap_svg(cells, bands, caption, opt);
}

std::string plot_heatmap_svg(const HeatCells& hc, const std::vector<analysis::Band>& bands, const std::string& caption,
                             const PlotOptions& opt) {
    std::string s;
    header(s, "Braid share of radiated power U3 (%) over frequency and coax length", caption);
    // The frequency axis is widened for a single value because the bands and the x axis divide by
    // its span. The length axis is not; its ticks below handle a zero span themselves.
    const Axis xa = axis_of(hc.freq_ends, true), ya = axis_of(hc.coax_ends, false);
    const double x0 = xa.lo, x1 = xa.hi;
    const double y0 = ya.lo, y1 = ya.hi;
    // A maximum that is zero, negative or not finite selects the full scale of 100.
    const double umax = opt.u3_max > 0 && std::isfinite(opt.u3_max) ? opt.u3_max : 100;
    const std::size_t cx = hc.cx, cy = hc.cy;
    const std::vector<double>& cell = hc.cell;
    const std::vector<char>& bad = hc.bad;
    const double cw = PW / static_cast<double>(cx), ch = PH / static_cast<double>(cy);
    // A cell's colour: one of 64 levels, grey where a point has no value.
    const auto cell_colour = [&](std::size_t k) {
        // With umax at 100, a cell of 50 gives 31.5, rounded to level 32 of 63. The coarse levels
        // let more neighbours share a colour and so merge into one rectangle. Values above umax
        // are clamped to the last colour.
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
            // When the run ends early, next holds the colour that broke it and is handed on as the
            // colour of the following run, so it is not worked out twice.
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
            // The extra 0.3 makes neighbouring rectangles overlap slightly, so that no hairline
            // shows between them.
            num(s, static_cast<double>(e - xc) * cw + 0.3);
            s += "\" height=\"";
            num(s, ch + 0.3);
            s += "\" fill=\"" + colour + "\"/>\n";
            xc = e;
            colour = std::move(next);
        }
    }
    s += "</g>\n";
    // Drawn after the cells, because later SVG elements cover earlier ones. The bands are outlined
    // rather than filled, which leaves the map's colours as they are.
    draw_bands(s, bands, x0, x1, TOP, PH, false);
    frame(s);
    x_axis(s, x0, x1, "Frequency (MHz)");
    // Left axis: coax length.
    s += "<g class=\"y-axis-coax\">\n";
    for (const double t : nice_ticks(y0, y1, 8)) {
        // With a single length the span is zero, so its one tick goes to the middle of the axis.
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
    // The title comes from the options, so it is escaped before it goes into the SVG.
    text(s, AXIS_LABEL_INSET, TOP + PH / 2, "middle", escape(opt.coax_title).c_str(),
         (" class=\"axis-label\"" + turned(-90, AXIS_LABEL_INSET)).c_str());
    s += "</g>\n";
    // Colour scale.
    s += "<g class=\"colour-scale\">\n";
    const double sx = LEFT + PW + SCALE_GAP;
    // The same 64 levels as the cells, from i = 0 at the bottom to i = 63 at the top, so each
    // colour in the map can be found on the scale.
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
        // The 4 added to y moves the baseline down so that the label is roughly centred on its
        // value.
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

}  // namespace coaxleak
