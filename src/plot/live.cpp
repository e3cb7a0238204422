// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/live.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/model.h"
#include "text/shortest.h"

namespace coaxleak {

LivePlotJob::LivePlotJob(const CaseData& cd, std::string marker) : F_(cd.F), marker_(std::move(marker)) {
    if (!(cd.L >= MIN_L && cd.DIA >= MIN_DIA && cd.H >= MIN_H && cd.DIA2 >= MIN_DIA2 && cd.RG >= MIN_RG &&
          cd.F >= MIN_F) ||
        !std::isfinite(cd.F * 2)) {
        return;
    }
    shown_ = true;
    range_.start = cd.F / 2;
    range_.stop = cd.F * 2;
    range_.step = (range_.stop - range_.start) / LIVE_PLOT_STEPS;
    // The last index is the one nearest to stop, as a sweep range counts it.
    range_.count = static_cast<std::size_t>(std::floor((range_.stop - range_.start) / range_.step + 0.5)) + 1;
    // The case as a sweep over frequency sees it: the frequency of each point
    // raised to its minimum, the other inputs as they are.
    base_ = case_inputs(cd.L, cd.DIA, cd.H, cd.DIA2, cd.RG, MIN_F);
    // The points the picture draws, kept as coaxleak-cli's sweep keeps them.
    thin_.emplace(std::max(range_.start, MIN_F),
                  std::max(range_.start + static_cast<double>(range_.count - 1) * range_.step, MIN_F));
}

void LivePlotJob::step() {
    if (done()) return;
    CaseData pt = base_;
    pt.F = std::max(range_.start + static_cast<double>(next_) * range_.step, MIN_F);
    CALCULATE(pt);
    thin_->add(pt.F, pt.U3, pt.SWR, pt.I3);
    ++next_;
}

const std::string& LivePlotJob::svg() {
    if (!shown_ || !done() || !svg_.empty()) return svg_;
    const SweepGrid g = thin_->finish(true);
    std::string& out = svg_;
    out = plot_line_svg(g, true, analysis::amateur_bands(1), case_caption(base_, true, false));
    std::string label = marker_;
    if (label.empty()) {
        label = "F = ";
        append_shortest(label, F_);
        label += " MHz";
    }
    const std::string marker = plot_line_marker_svg(g, F_, label);
    const std::size_t end = out.rfind("</svg>");
    out.insert(end == std::string::npos ? out.size() : end, marker);
    return out;
}

std::string plot_live(const CaseData& cd) {
    LivePlotJob job(cd);
    while (!job.done()) job.step();
    return job.svg();
}

}  // namespace coaxleak
