// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The browser edition's key source: before each key it hands the page the
// console's 2,000 cells, the cursor and the six inputs, then waits, without
// blocking the page, for the page's next key. The pictures are the page's
// own business, after the screen (platform/web/pictures.h).
#include <array>
#include <cstdint>

#include "console/Console.h"
#include "console/KeySource.h"
#include "model/CaseData.h"

namespace coaxleak {

class WebKeys : public KeySource {
public:
    // CD: the inputs handed to the page with each wait.
    explicit WebKeys(const CaseData& cd) : cd_(cd) {}

    Key wait_key(const Console& screen) override;
    // Hands the page the screen as it is, without waiting for a key: the
    // last frame, after the program has ended.
    void present(const Console& screen);

private:
    void pack(const Console& screen);

    const CaseData& cd_;
    // Each cell: the character, then the text colour in bits 8-11 and the
    // background in bits 12-14.
    std::array<std::uint16_t, SCREEN_COLS * SCREEN_ROWS> cells_{};
};

}  // namespace coaxleak
