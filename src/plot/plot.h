#pragma once
// SVG pictures of a sweep, readable in any browser: drawn for
// coaxleak-cli's sweep --plot and for the live plot of the browser edition.
// Pure code, no operating system.
#include <string>
#include <vector>

#include "model/CaseData.h"
#include "plot/bandplan.h"

namespace coaxleak {

// U3 and SWR of every point, row-major (row = coax length, col = frequency),
// with the input values used (after the minima).
struct SweepGrid {
    std::vector<double> freq, coax;
    std::vector<double> u3, swr;
};

// Appends the shortest text that reads back as exactly V, as std::to_chars
// writes it; "nan", "inf", "-inf" for values that are not finite.
void append_shortest(std::string& out, double v);

// One line per input of the case, for the picture's subtitle.
std::string case_caption(const CaseData& base, bool freq_swept, bool coax_swept);

// U3 (%, left axis, linear) and SWR (right axis, logarithmic) against the
// swept input. Over frequency the amateur bands of BANDS are shaded and
// labelled. Values that are not finite leave gaps in the lines.
std::string plot_line_svg(const SweepGrid& g, bool over_freq, const std::vector<Band>& bands,
                          const std::string& caption);

// A marker for the picture plot_line_svg draws from G: a dashed vertical line
// at X (in the units of the swept input) across the plot area with LABEL
// above it, as an SVG fragment to go before the picture's closing tag;
// empty when X is outside the axis.
std::string plot_line_marker_svg(const SweepGrid& g, double x, const std::string& label, bool over_freq = true);

// A heat map of U3 over frequency (x) and coax length (y), with the bands of
// BANDS marked along the frequency axis and a colour scale.
std::string plot_heatmap_svg(const SweepGrid& g, const std::vector<Band>& bands, const std::string& caption);

}  // namespace coaxleak
