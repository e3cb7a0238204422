// SPDX-License-Identifier: GPL-3.0-or-later
// The PC terminal kit every edition shares: the key codes against the table
// of tests/golden/keys.txt, the character set both ways and against the
// page's copy (web/js/screen.js), and the undo stack.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/UndoStack.h"
#include "console/pc_charset.h"
#include "console/pc_keys.h"
#include "support/key_table.h"

namespace coaxleak::testing {
namespace {

// --------------------------------------------------------- the key codes

TEST(PcKeys, TheCodesOfEveryKeyAsTheTableHasThem) {
    for (const KeyRow& row : key_table()) {
        SCOPED_TRACE("keys.txt line " + std::to_string(row.line) + ": " + row.name);
        const auto named = named_key(row.name);
        if (named) {
            const int mods[] = {0, MOD_SHIFT, MOD_CTRL, MOD_ALT};
            for (std::size_t m = 0; m < 4; ++m)
                EXPECT_EQ(Key::scan(scan_code(*named, mods[m])), row.cells[m].key) << "modifier " << mods[m];
            // Alt wins over Ctrl, Ctrl over Shift.
            EXPECT_EQ(scan_code(*named, MOD_CTRL | MOD_SHIFT), scan_code(*named, MOD_CTRL));
            EXPECT_EQ(scan_code(*named, MOD_ALT | MOD_CTRL | MOD_SHIFT), scan_code(*named, MOD_ALT));
            continue;
        }
        const KeyCell& alone = row.cells[KeyRow::ALONE];
        ASSERT_NE(alone.character(), 0) << "a key without a character must be a named key";
        // The characters a key types stand for themselves, Ctrl-C and Ctrl-2 for keys of their own.
        for (const KeyCell& cell : row.cells)
            if (cell.listed && cell.key && cell.key->kind != Key::Kind::Scan) {
                const unsigned char c = cell.key->kind == Key::Kind::Break ? 3 : cell.character();
                EXPECT_EQ(pc_char_key(c), *cell.key);
            }
        const KeyCell& alt = row.cells[KeyRow::ALT];
        if (alt.listed) {
            const unsigned char a = alt_scan(alone.character());
            EXPECT_EQ(a == 0 ? std::nullopt : std::optional<Key>(Key::scan(a)), alt.key) << "Alt";
            if (row.cells[KeyRow::SHIFT].character() != 0) {
                EXPECT_EQ(alt_scan(row.cells[KeyRow::SHIFT].character()), a) << "Alt-Shift";
            }
        }
    }
    EXPECT_EQ(pc_char_key(0), Key::scan(SCAN_CTRL_2));
    EXPECT_EQ(named_key("F13"), std::nullopt);
    EXPECT_EQ(alt_scan(U'é'), 0);
}

TEST(PcKeys, TheTableHasEveryNamedKey) {
    for (const std::string_view name : NAMED_KEY_NAMES) EXPECT_NE(key_row(std::string(name)), nullptr) << name;
}

// ----------------------------------------------------- the character set

TEST(PcCharset, BothWays) {
    for (int c = 128; c < 256; ++c) {
        const char32_t u = pc_glyph(static_cast<unsigned char>(c));
        EXPECT_GE(u, 0xA0u) << c;
        EXPECT_EQ(pc_char_of(u), c) << "code " << c;
    }
    // (PC code, Unicode) of a few pictures in each part of the upper half.
    const std::pair<int, char32_t> samples[] = {
        {128, U'Ç'}, {130, U'é'}, {156, U'£'}, {176, U'░'}, {196, U'─'},
        {227, U'π'}, {230, U'µ'}, {248, U'°'}, {253, U'²'}, {255, U'\u00a0'},
    };
    for (const auto& [c, u] : samples) EXPECT_EQ(pc_glyph(static_cast<unsigned char>(c)), u) << c;
    for (int c = 32; c < 127; ++c) {
        EXPECT_EQ(pc_glyph(static_cast<unsigned char>(c)), static_cast<char32_t>(c));
        EXPECT_EQ(pc_char_of(static_cast<char32_t>(c)), c);
    }
    // Control codes and DEL show as blanks.
    for (int c : {0, 7, 27, 31, 127}) EXPECT_EQ(pc_glyph(static_cast<unsigned char>(c)), U' ') << c;
    EXPECT_EQ(pc_char_of(U'€'), 0);
    EXPECT_EQ(pc_char_of(U'\u03bc'), 0);  // Greek mu: the PC's 230 is the micro sign
    EXPECT_EQ(pc_char_of(U'\U0001F600'), 0);
}

// The code points of a JavaScript string's text (UTF-8, with \uXXXX escapes).
std::u32string js_string(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b == '\\' && i + 5 < s.size() && s[i + 1] == 'u') {
            out.push_back(static_cast<char32_t>(std::stoul(s.substr(i + 2, 4), nullptr, 16)));
            i += 6;
            continue;
        }
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? b : static_cast<char32_t>(b & (0x3F >> (n - 1)));
        for (std::size_t k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

TEST(PcCharset, ThePagesCopyIsTheSame) {
    std::ifstream in(std::string(COAXLEAK_SOURCE_DIR) + "/web/js/screen.js", std::ios::binary);
    ASSERT_TRUE(in) << "web/js/screen.js cannot be read";
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string js = ss.str();
    // var CP437_HIGH = "..." + "..." + "...";
    const auto at = js.find("CP437_HIGH =");
    ASSERT_NE(at, std::string::npos);
    const auto end = js.find(';', at);
    std::string text;
    for (std::size_t i = js.find('"', at); i < end; i = js.find('"', i)) {
        const auto close = js.find('"', i + 1);
        text += js.substr(i + 1, close - i - 1);
        i = close + 1;
    }
    const std::u32string page = js_string(text);
    ASSERT_EQ(page.size(), 128u);
    for (int c = 128; c < 256; ++c)
        EXPECT_EQ(page[static_cast<std::size_t>(c - 128)], pc_glyph(static_cast<unsigned char>(c))) << "code " << c;
}

// ------------------------------------------------------- the undo stack

TEST(UndoStack, UndoesNewestFirstOnceOnEveryWayOut) {
    std::vector<int> done;
    {
        UndoStack undo;
        for (int i = 1; i <= 3; ++i) undo.push([&done, i] { done.push_back(i); });
        undo.undo_all();
        EXPECT_EQ(done, (std::vector<int>{3, 2, 1}));
        EXPECT_TRUE(undo.empty());
        undo.undo_all();  // nothing left to undo
        EXPECT_EQ(done.size(), 3u);
        // A step pushed while taking over again, then the destructor.
        undo.push([&done] { done.push_back(4); });
    }
    EXPECT_EQ(done, (std::vector<int>{3, 2, 1, 4}));
}

}  // namespace
}  // namespace coaxleak::testing
