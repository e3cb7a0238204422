// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "text/shortest.h"

namespace coaxleak {

// A swept input is left out, as it has no single value; the live plot, for instance, passes true
// for frequency and gets no MHz figure.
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

// Looks at U3 alone, so finite SWR or I3 values don't count; an empty grid gives false.
bool has_finite_point(const SweepGrid& g) {
    return std::any_of(g.u3.begin(), g.u3.end(), [](double u) { return std::isfinite(u); });
}

SweepPicture::SweepPicture(const PictureAxis& freq, const PictureAxis& coax) : over_freq_(freq.swept), nf_(freq.count) {
    if (freq.swept && coax.swept) {
        cells_.emplace(freq.first, freq.last, freq.count, coax.first, coax.last, coax.count, freq.spots, coax.spots);
    } else {
        // With neither input swept this falls to the coax axis. The thinner takes lowest and
        // highest, not first and last, because the plot sorts by x and its pixel columns must
        // match.
        const PictureAxis& a = over_freq_ ? freq : coax;
        thinner_.emplace(a.lowest, a.highest);
    }
}

void SweepPicture::add(double x, double u3, double swr, double i3) {
    if (cells_) {
        // Frequency runs fastest: with nf_ = 5, point 7 is row 1, column 2. Needs nf_ above zero.
        cells_->add(next_ / nf_, next_ % nf_, u3);
    } else {
        thinner_->add(x, u3, swr, i3);
    }
    ++next_;
}

std::string SweepPicture::svg(const std::vector<analysis::Band>& bands, const std::string& caption,
                              const PlotOptions& opt) {
    if (cells_) return cells_->any_finite ? plot_heatmap_svg(*cells_, bands, caption, opt) : std::string();
    // finish() empties the thinner, so call this once, after the last add(); a second call on a
    // line plot returns an empty string.
    const SweepGrid g = thinner_->finish(over_freq_);
    return has_finite_point(g) ? plot_line_svg(g, over_freq_, bands, caption, opt) : std::string();
}

}  // namespace coaxleak
