// SPDX-License-Identifier: GPL-3.0-or-later
// Frame diffing: only the cells that changed since the last frame are drawn,
// all of them when the terminal's picture is unknown.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "console/Console.h"
#include "console/FrameDiff.h"

namespace coaxleak::testing {
namespace {

struct NoKeys : KeySource {
    Key wait_key(const Console&) override { throw ProgramExit{0}; }
};

// The cells drawn for one frame (row, column, 0-based), or nullopt-like
// `sent` false when there was nothing to send.
struct Drawn {
    bool sent = false;
    std::vector<std::pair<int, int>> cells;
};

Drawn next(FrameDiff& f, const Console& con) {
    Drawn d;
    d.sent = f.next(con, [&d](int r, int c, const Cell&) { d.cells.emplace_back(r, c); });
    if (d.sent) f.sent();
    return d;
}

TEST(FrameDiff, DrawsWhatChangedAndAllWhenThePictureIsUnknown) {
    NoKeys keys;
    Console con(keys);
    FrameDiff f;
    EXPECT_TRUE(f.unknown());
    Drawn d = next(f, con);
    EXPECT_TRUE(d.sent);
    EXPECT_EQ(d.cells.size(), static_cast<std::size_t>(SCREEN_COLS * SCREEN_ROWS)) << "the first frame";
    EXPECT_FALSE(f.unknown());

    d = next(f, con);
    EXPECT_FALSE(d.sent) << "nothing changed";

    con.GOTOXY(10, 3);
    con.write("ab");
    d = next(f, con);
    EXPECT_TRUE(d.sent);
    EXPECT_EQ(d.cells, (std::vector<std::pair<int, int>>{{2, 9}, {2, 10}}));

    // The same text again: the screen changed its generation, not its cells.
    con.GOTOXY(10, 3);
    con.write("ab");
    d = next(f, con);
    EXPECT_TRUE(d.sent) << "the cursor moved back";
    EXPECT_TRUE(d.cells.empty());

    f.forget();  // a resize
    d = next(f, con);
    EXPECT_EQ(d.cells.size(), static_cast<std::size_t>(SCREEN_COLS * SCREEN_ROWS)) << "after forget()";

    f.overdrawn();  // the size notice went over it
    EXPECT_FALSE(f.unknown());
    d = next(f, con);
    EXPECT_EQ(d.cells.size(), static_cast<std::size_t>(SCREEN_COLS * SCREEN_ROWS)) << "after the notice";
}

}  // namespace
}  // namespace coaxleak::testing
