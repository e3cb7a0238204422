// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SVG pictures of a sweep, readable in any browser: drawn for
// coaxleak-cli's sweep --plot and for the live plot of the browser edition.
// Pure code, no operating system.
#include <string>
#include <optional>
#include <utility>
#include <vector>

#include "model/CaseData.h"
#include "analysis/bandplan.h"

namespace coaxleak {

// U3 and SWR of every point, row-major (row = coax length, col = frequency),
// with the input values used (after the minima).
struct SweepGrid {
    std::vector<double> freq, coax;
    std::vector<double> u3, swr;
    std::vector<double> i3;  // braid current per 1 A source current; empty: not drawn
};

// What a picture says beyond its figures.
struct PlotOptions {
    // The right axis of the line plot.
    std::string swr_title = "SWR on 75 - j2 ohm feedline (log scale)";
    // The top of the heat map's colour scale, U3 %: fixed, so that two maps
    // compare; a U3 above it shows in the top colour.
    double u3_max = 100;
    // The coax length's axis (the line plot over coax length, the heat map).
    std::string coax_title = "Coax length = antenna height (m)";
};

// Over frequency, the I3 panel's scale reaches at most this many times the
// largest I3 inside the amateur bands shown, so that one spike outside them
// does not flatten the values in them; the panel's title says so.
inline constexpr double I3_CLIP_MULTIPLE = 3;

// Keeps of a line sweep only the points the line plot draws: in each pixel
// column the first and last point, each series' lowest and highest and its
// first gap. Points are added in sweep order (any order: the plot sorts them
// by x); FIRST_X and LAST_X are the lowest and highest value of the swept input
// (for a range, its first and last). A plot of the reduced grid is the plot
// of the whole sweep, in constant memory.
class LineThinner {
public:
    LineThinner(double first_x, double last_x);
    void add(double x, double u3, double swr, double i3);
    // The reduced grid (over frequency or coax length, as given to the plot).
    SweepGrid finish(bool over_freq);
    std::size_t points() const { return seen_; }

private:
    struct Point {
        double x, u3, swr, i3;
        std::size_t k;
    };
    void flush();
    double x0_, x1_;
    double column_ = 0;
    std::vector<Point> col_;  // the candidates of the current column
    std::vector<Point> kept_;
    std::size_t seen_ = 0;
};

// The cells of a heat map (at most 400 x 240, each the highest U3 of the
// points in it, or marked where a point has no value), filled point by point.
// An input given as a spot list (F_SPOTS, H_SPOTS: its values in the order
// given; empty for a range) lies on its axis by value: each cell shows the
// spot nearest to it.
struct HeatCells {
    std::vector<double> freq_ends, coax_ends;  // first and last value of each input (of spots: lowest, highest)
    std::size_t nf = 0, nh = 0, cx = 0, cy = 0;
    bool freq_descending = false, coax_descending = false;
    std::vector<double> cell;
    std::vector<char> bad;
    bool any_finite = false;
    // Of spot lists: the first and last cell of each spot (empty for a range).
    std::vector<std::pair<std::size_t, std::size_t>> freq_cells, coax_cells;

    HeatCells(double f_first, double f_last, std::size_t nf, double h_first, double h_last, std::size_t nh,
              const std::vector<double>& f_spots = {}, const std::vector<double>& h_spots = {});
    void add(std::size_t row, std::size_t col, double u3);
};

// One swept input of a sweep as its picture takes it, every value already
// raised to the input's minimum as the sweep's points are.
struct PictureAxis {
    double first = 0, last = 0;      // the first and the last point's value
    double lowest = 0, highest = 0;  // the smallest and the largest
    std::size_t count = 1;
    bool swept = false;         // given as a range or a list (even of one point)
    std::vector<double> spots;  // a spot list's values in the order given; empty for a range
};

// The picture of a sweep, fed point by point in the sweep's order (point k
// is row k / FREQ.count, column k % FREQ.count): a heat map of U3 when both
// inputs are swept, else U3, SWR and I3 against the one that is. It keeps
// only what it draws, so its memory does not grow with the points.
class SweepPicture {
public:
    SweepPicture(const PictureAxis& freq, const PictureAxis& coax);
    // The next point; X is the swept input's value there (of a line plot).
    void add(double x, double u3, double swr, double i3);
    // The SVG; empty when no point has a finite U3.
    std::string svg(const std::vector<analysis::Band>& bands, const std::string& caption, const PlotOptions& opt);

private:
    bool over_freq_;
    std::size_t nf_;
    std::size_t next_ = 0;
    std::optional<HeatCells> cells_;
    std::optional<LineThinner> thinner_;
};

// One line per input of the case, for the picture's subtitle.
std::string case_caption(const CaseData& base, bool freq_swept, bool coax_swept);

// U3 (%, left axis, linear) and SWR (right axis, logarithmic) against the
// swept input and, when G has I3, I3 (in % of the source current, linear) in
// a panel of its own below, so that each keeps its scale. The points are
// drawn in order of x, whatever order they came in. Over frequency the
// amateur bands of BANDS are shaded and labelled. Values that are not finite
// leave gaps in the lines. The legend has a row of its own under the axis title.
std::string plot_line_svg(const SweepGrid& g, bool over_freq, const std::vector<analysis::Band>& bands,
                          const std::string& caption, const PlotOptions& opt = {});

// A marker for the picture plot_line_svg draws from G: a dashed vertical line
// at X (in the units of the swept input) across the plot area with LABEL
// above it, as an SVG fragment to go before the picture's closing tag;
// empty when X is outside the axis.
std::string plot_line_marker_svg(const SweepGrid& g, double x, const std::string& label, bool over_freq = true);

// A heat map of U3 over frequency (x) and coax length (y), with the bands of
// BANDS marked along the frequency axis and a colour scale.
std::string plot_heatmap_svg(const SweepGrid& g, const std::vector<analysis::Band>& bands, const std::string& caption,
                             const PlotOptions& opt = {});
std::string plot_heatmap_svg(const HeatCells& cells, const std::vector<analysis::Band>& bands,
                             const std::string& caption, const PlotOptions& opt = {});

// Whether a picture of G would have anything to draw: some finite U3.
bool has_finite_point(const SweepGrid& g);

}  // namespace coaxleak
