#pragma once
// SVG pictures of a sweep, readable in any browser.
#include <string>
#include <vector>

#include "cli/bands.h"
#include "cli/sweep.h"

namespace coaxleak {

// One line per input of the case, for the picture's subtitle.
std::string case_caption(const CaseData& base, bool freq_swept, bool coax_swept);

// U3 (%, left axis, linear) and SWR (right axis, logarithmic) against the
// swept input. Over frequency the amateur bands of BANDS are shaded and
// labelled. Values that are not finite leave gaps in the lines.
std::string plot_line_svg(const SweepGrid& g, bool over_freq, const std::vector<Band>& bands,
                          const std::string& caption);

// A heat map of U3 over frequency (x) and coax length (y), with the bands of
// BANDS marked along the frequency axis and a colour scale.
std::string plot_heatmap_svg(const SweepGrid& g, const std::vector<Band>& bands, const std::string& caption);

}  // namespace coaxleak
