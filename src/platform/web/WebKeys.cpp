// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/WebKeys.h"

#include <emscripten.h>

#include "platform/web/liveplot.h"

// The page's side (web/js/page.js): Module.coaxleak.frame() redraws the
// changed rows, .plot() puts up the picture (null: none) with the six inputs
// A to F and the sweep range, and .key() resolves with the next key as
// kind * 256 + code.
// clang-format off
EM_JS(void, coaxleak_frame, (const std::uint16_t* cells, int col, int row), {
    Module.coaxleak.frame(cells, col, row);
});
EM_JS(void, coaxleak_plot, (const char* svg, int len, const double* inputs, double start, double stop, double step), {
    Module.coaxleak.plot(len < 0 ? null : UTF8ToString(svg, len), Array.from(HEAPF64.subarray(inputs >> 3, (inputs >> 3) + 6)),
                         start, stop, step);
});
EM_ASYNC_JS(int, coaxleak_next_key, (), {
    return await Module.coaxleak.key();
});
// clang-format on

namespace coaxleak {

void WebKeys::pack(const Console& screen) {
    std::size_t i = 0;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int col = 1; col <= SCREEN_COLS; ++col) {
            const Cell& c = screen.cell(col, row);
            cells_[i++] =
                static_cast<std::uint16_t>(static_cast<unsigned char>(c.ch) | (c.fg & 15) << 8 | (c.bg & 7) << 12);
        }
    }
}

void WebKeys::update_plot() {
    const std::array<double, 6> inputs{cd_.L, cd_.DIA, cd_.H, cd_.DIA2, cd_.RG, cd_.F};
    if (plot_sent_ && inputs == plotted_) return;
    plotted_ = inputs;
    plot_sent_ = true;
    const LivePlot p = live_plot(cd_);
    if (!p.shown) {
        coaxleak_plot(nullptr, -1, inputs.data(), 0, 0, 0);
        return;
    }
    coaxleak_plot(p.svg.data(), static_cast<int>(p.svg.size()), inputs.data(), p.start, p.stop, p.step);
}

void WebKeys::present(const Console& screen) {
    pack(screen);
    coaxleak_frame(cells_.data(), screen.cursor_col(), screen.cursor_row());
}

Key WebKeys::wait_key(const Console& screen) {
    present(screen);
    update_plot();
    const int k = coaxleak_next_key();
    const auto code = static_cast<unsigned char>(k & 0xFF);
    switch (k >> 8) {
        case 1: return Key::scan(code);
        case 2: return Key::brk();
        default: return Key::ch(code);
    }
}

}  // namespace coaxleak
