// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/pictures.h"

#include <emscripten.h>

#include <optional>
#include <string>

#include "model/CaseData.h"
#include "plot/live.h"

// clang-format off
EM_JS(void, coaxleak_plot_done, (const char* svg, int len, double start, double stop, double step), {
    Module.coaxleak.plot(UTF8ToString(svg, len), start, stop, step);
});
// clang-format on

namespace {

std::optional<coaxleak::LivePlotJob> plot_job;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int coaxleak_plot_begin(double L, double DIA, double H, double DIA2, double RG, double F) {
    plot_job.emplace(coaxleak::case_inputs(L, DIA, H, DIA2, RG, F));
    if (!plot_job->shown()) {
        plot_job.reset();
        return 0;
    }
    return static_cast<int>(plot_job->range().count);
}

EMSCRIPTEN_KEEPALIVE int coaxleak_plot_step(int n) {
    if (!plot_job) return 0;
    for (int i = 0; i < n && !plot_job->done(); ++i) plot_job->step();
    const int left = static_cast<int>(plot_job->range().count - plot_job->next_point());
    if (left == 0) {
        const std::string& svg = plot_job->svg();
        const coaxleak::LiveRange r = plot_job->range();
        coaxleak_plot_done(svg.data(), static_cast<int>(svg.size()), r.start, r.stop, r.step);
        plot_job.reset();
    }
    return left;
}

}  // extern "C"
