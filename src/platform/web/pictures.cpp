// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/pictures.h"

#include <emscripten.h>

#include <optional>
#include <string>
#include <vector>

#include "model/CaseData.h"
#include "platform/web/panel.h"
#include "program/entry.h"
#include "plot/live.h"

// clang-format off
EM_JS(void, coaxleak_plot_done, (const char* svg, int len, double start, double stop, double step), {
    Module.coaxleak.plot(UTF8ToString(svg, len), start, stop, step);
});
// The values pointer is a byte address and HEAPF64 is indexed in doubles of 8 bytes, hence the
// shift by 3: address 4096 is index 512. Array.from copies the numbers, as the view looks into
// memory that the caller frees afterwards. An empty picture reaches the page as null.
EM_JS(void, coaxleak_panel_done, (const char* json, int json_len, const double* values, int count, const char* svg, int svg_len), {
    Module.coaxleak.panel(UTF8ToString(json, json_len), Array.from(HEAPF64.subarray(values >> 3, (values >> 3) + count)),
                          svg_len ? UTF8ToString(svg, svg_len) : null);
});
// clang-format on

namespace {

// The plot in progress, kept between calls. It is empty before the first plot, after one with
// nothing to draw and once a picture has been handed over.
std::optional<coaxleak::LivePlotJob> plot_job;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int coaxleak_panel(double L, double DIA, double C, double DIA2, double RG, double F, int route,
                                        double height, double run_height, int choke, double choke_at, double choke_r,
                                        double choke_x, int z0_given, double z0_r, double z0_x, int junction) {
    coaxleak::web::PanelSettings st;
    // Any route number other than 1 or 2 counts as straight down.
    st.route.route = route == 1   ? coaxleak::BraidRoute::ground
                     : route == 2 ? coaxleak::BraidRoute::slope
                                  : coaxleak::BraidRoute::down;
    st.route.height = height;
    st.route.run_height = run_height;
    // 0 (or left out): as the screen; 1: the field junction; 2: as the
    // screen with its currents' far-field share U3_FIELD.
    if (junction == 1 || junction == 2) {
        st.route.junction = junction == 1 ? coaxleak::Junction::field : coaxleak::Junction::line;
        st.route.junction_given = true;
    }
    st.has_choke = choke != 0;
    st.choke = {choke_at, choke_r, choke_x};
    st.z0_given = z0_given != 0;
    st.z0 = {z0_r, z0_x};
    std::string svg;
    std::vector<double> values;
    const std::string json = coaxleak::web::panel_json(coaxleak::case_inputs(L, DIA, C, DIA2, RG, F), st, svg, values);
    // The page is told in every case, refusals included, and while the strings and values still
    // exist, since they end with this function.
    coaxleak_panel_done(json.data(), static_cast<int>(json.size()), values.data(), static_cast<int>(values.size()),
                        svg.data(), static_cast<int>(svg.size()));
    return svg.empty() ? 0 : 1;
}

EMSCRIPTEN_KEEPALIVE int coaxleak_plot_begin(double L, double DIA, double H, double DIA2, double RG, double F) {
    // The marker shows F as the screen's input panel does.
    std::string field = coaxleak::value_field_text(F, 3);
    // Leading spaces go, so "  7.1" becomes "7.1"; text of spaces alone would become empty.
    field.erase(0, field.find_first_not_of(' '));
    // Building the new job in place destroys the one before, so an unfinished plot never reaches
    // the page.
    plot_job.emplace(coaxleak::case_inputs(L, DIA, H, DIA2, RG, F), "F = " + field + " MHz");
    if (!plot_job->shown()) {
        plot_job.reset();
        return 0;
    }
    return static_cast<int>(plot_job->range().count);
}

// With 301 points and n = 50, six calls return 251, 201, 151, 101, 51 and 1, and the seventh
// returns 0 and delivers the picture. With no job it returns 0 and delivers nothing.
EMSCRIPTEN_KEEPALIVE int coaxleak_plot_step(int n) {
    if (!plot_job) return 0;
    for (int i = 0; i < n && !plot_job->done(); ++i) plot_job->step();
    const int left = static_cast<int>(plot_job->range().count - plot_job->next_point());
    if (left == 0) {
        // This refers to text inside the job, so the reset must come after the page has been
        // handed it.
        const std::string& svg = plot_job->svg();
        const coaxleak::LiveRange r = plot_job->range();
        coaxleak_plot_done(svg.data(), static_cast<int>(svg.size()), r.start, r.stop, r.step);
        plot_job.reset();
    }
    return left;
}

}  // extern "C"
