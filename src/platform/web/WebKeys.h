// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The browser edition's key source: before each key it hands the page the
// console's 2,000 cells, the cursor and (when the inputs changed) the live
// plot, then waits, without blocking the page, for the page's next key.
#include <array>
#include <cstdint>

#include "console/Console.h"
#include "console/KeySource.h"
#include "model/CaseData.h"

namespace coaxleak {

class WebKeys : public KeySource {
public:
    // CD: the inputs the live plot follows.
    explicit WebKeys(const CaseData& cd) : cd_(cd) {}

    Key wait_key(const Console& screen) override;
    // Hands the page the screen as it is, without waiting for a key: the
    // last frame, after the program has ended.
    void present(const Console& screen);

private:
    void pack(const Console& screen);
    void update_plot();

    const CaseData& cd_;
    // Each cell: the character, then the text colour in bits 8-11 and the
    // background in bits 12-14.
    std::array<std::uint16_t, SCREEN_COLS * SCREEN_ROWS> cells_{};
    std::array<double, 6> plotted_{};  // the inputs of the plot on the page
    bool plot_sent_ = false;
};

}  // namespace coaxleak
