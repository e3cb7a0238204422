// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/WebKeys.h"

#include <emscripten.h>

// The page's side (web/js/page.js): Module.coaxleak.frame() redraws the
// changed rows, and .key() is told the six inputs A to F the screen shows
// (for the pictures, which the page works out while it waits) and resolves
// with the next key as kind * 256 + code.
// clang-format off
EM_JS(void, coaxleak_frame, (const std::uint16_t* cells, int col, int row), {
    Module.coaxleak.frame(cells, col, row);
});
EM_ASYNC_JS(int, coaxleak_next_key, (const double* inputs), {
    return await Module.coaxleak.key(Array.from(HEAPF64.subarray(inputs >> 3, (inputs >> 3) + 6)));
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

void WebKeys::present(const Console& screen) {
    pack(screen);
    coaxleak_frame(cells_.data(), screen.cursor_col(), screen.cursor_row());
}

Key WebKeys::wait_key(const Console& screen) {
    present(screen);
    const std::array<double, 6> inputs{cd_.L, cd_.DIA, cd_.H, cd_.DIA2, cd_.RG, cd_.F};
    const int k = coaxleak_next_key(inputs.data());
    const auto code = static_cast<unsigned char>(k & 0xFF);
    switch (k >> 8) {
        case 1: return Key::scan(code);
        case 2: return Key::brk();
        default: return Key::ch(code);
    }
}

}  // namespace coaxleak
