// SPDX-License-Identifier: GPL-3.0-or-later
// The key decoder: every key of the PC table (tests/golden/keys.txt) in the
// byte forms that xterm, tmux and screen send, whole and cut across reads;
// Alt as Esc then the key; a lone Esc told from Alt by the time-out; unknown
// sequences swallowed; UTF-8 to PC characters. The tmux key test (tests/e2e/test_terminal_keys.py)
// is the end-to-end proof of the same through a real terminal.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/posix/keys.h"
#include "support/key_table.h"

namespace coaxleak {

void PrintTo(const Key& k, std::ostream* os) {
    if (k.kind == Key::Kind::Break)
        *os << "Break";
    else if (k.kind == Key::Kind::Scan)
        *os << "0 " << static_cast<int>(k.code);
    else
        *os << static_cast<int>(k.code);
}

namespace testing {
namespace {

using Keys = std::vector<Key>;

std::string printable(const std::string& bytes) {
    std::string s;
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == 27)
            s += "ESC ";
        else if (c < 32 || c >= 127)
            s += "\\x" + std::to_string(c) + " ";
        else
            s += static_cast<char>(c);
    }
    return s;
}

// Feeds `parts` one read after another, then lets the wait run out.
Keys decode(const std::vector<std::string>& parts, bool utf8 = true) {
    KeyDecoder d(utf8);
    Keys out;
    for (const std::string& p : parts) d.feed(p, out);
    d.timeout(out);
    return out;
}

// Each of: in one read; one byte per read; cut in two at every point.
// The wait never runs out in between: the bytes of a slow link.
void expect_every_cut(const std::string& bytes, const Keys& want) {
    SCOPED_TRACE(printable(bytes));
    EXPECT_EQ(decode({bytes}), want) << "in one read";
    std::vector<std::string> one_by_one;
    for (char c : bytes) one_by_one.emplace_back(1, c);
    EXPECT_EQ(decode(one_by_one), want) << "one byte per read";
    for (std::size_t cut = 1; cut < bytes.size(); ++cut)
        EXPECT_EQ(decode({bytes.substr(0, cut), bytes.substr(cut)}), want) << "cut after byte " << cut;
}

Key scan(int s) { return Key::scan(static_cast<unsigned char>(s)); }
Key ch(int c) { return Key::ch(static_cast<unsigned char>(c)); }

// --------------------------------------------------------- the PC table

// Every key of tests/golden/keys.txt in every byte form given there, whole
// and cut across reads: alone, with Shift and Ctrl, with Alt as Esc and then
// the key, and the forms with xterm's modifier parameter for every
// combination of Shift, Alt and Ctrl.
TEST(KeyDecoder, EveryKeyOfThePcTableInEveryFormAndCut) {
    for (const KeyRow& row : key_table()) {
        SCOPED_TRACE("keys.txt line " + std::to_string(row.line) + ": " + row.name);
        const KeyCell& alt = row.cells[KeyRow::ALT];
        auto expect = [](const std::string& bytes, const KeyCell& cell) {
            expect_every_cut(bytes, cell.key ? Keys{*cell.key} : Keys{});
        };
        for (const std::string& form : row.alone) {
            expect(form, row.cells[KeyRow::ALONE]);
            if (alt.listed) expect("\033" + form, alt);
        }
        for (const std::string& form : row.shift) {
            expect(form, row.cells[KeyRow::SHIFT]);
            // Alt-Shift-O is Esc O, the start of an SS3 sequence: swallowed.
            if (alt.listed && form != "O") expect("\033" + form, alt);
        }
        for (const std::string& form : row.ctrl) expect(form, row.cells[KeyRow::CTRL]);
        for (const std::string& form : row.modified) {
            expect(with_modifier(form, 1 + MOD_SHIFT), row.cells[KeyRow::SHIFT]);
            expect(with_modifier(form, 1 + MOD_ALT), alt);
            expect(with_modifier(form, 1 + MOD_CTRL), row.cells[KeyRow::CTRL]);
            // Combinations: Alt wins over Ctrl, Ctrl over Shift.
            expect(with_modifier(form, 1 + MOD_CTRL + MOD_SHIFT), row.cells[KeyRow::CTRL]);
            expect(with_modifier(form, 1 + MOD_ALT + MOD_SHIFT), alt);
            expect(with_modifier(form, 1 + MOD_ALT + MOD_CTRL + MOD_SHIFT), alt);
        }
    }
}

TEST(KeyDecoder, AltWithACharacterThePcGivesNoCodeIsNothing) {
    for (const char* s : {"\033;", "\033\r", "\033\177", "\033\t", "\033~"})
        EXPECT_EQ(decode({s}), Keys{}) << printable(s);
}

TEST(KeyDecoder, CharactersInARowAndBreakWithAlt) {
    // (bytes, what the program reads); every key alone is in the table.
    const std::vector<std::pair<std::string, Keys>> cases = {
        {"\033\x03", {Key::brk()}},  // Ctrl-C is Break, with Alt too
        {"ab\rq", {ch('a'), ch('b'), ch(13), ch('q')}},
        {"\x1a\x11\x13", {ch(26), ch(17), ch(19)}},  // Ctrl-Z, Q, S: raw, no job or flow control here
    };
    for (const auto& [bytes, want] : cases) EXPECT_EQ(decode({bytes}), want) << printable(bytes);
}

// ------------------------------------------------ Esc against Alt by time

TEST(KeyDecoder, LoneEscIsTakenOnlyWhenTheWaitRunsOut) {
    KeyDecoder d(true);
    Keys out;
    d.feed("\033", out);
    EXPECT_EQ(out, Keys{});
    EXPECT_TRUE(d.waiting());
    d.timeout(out);
    EXPECT_EQ(out, Keys{ch(27)});
    EXPECT_FALSE(d.waiting());
}

TEST(KeyDecoder, EscThenKeyInTimeIsAltAfterTheTimeOutTwoKeys) {
    {
        KeyDecoder d(true);
        Keys out;
        d.feed("\033", out);
        d.feed("a", out);  // within the wait
        EXPECT_EQ(out, Keys{scan(30)});
        EXPECT_FALSE(d.waiting());
    }
    {
        KeyDecoder d(true);
        Keys out;
        d.feed("\033", out);
        d.timeout(out);
        d.feed("a", out);  // after it
        EXPECT_EQ(out, (Keys{ch(27), ch('a')}));
    }
    {
        // Esc, then the start of a cursor key after the time-out: Esc, Up.
        KeyDecoder d(true);
        Keys out;
        d.feed("\033", out);
        d.timeout(out);
        d.feed("\033[A", out);
        EXPECT_EQ(out, (Keys{ch(27), scan(72)}));
    }
}

TEST(KeyDecoder, EscapesInARow) {
    const std::vector<std::pair<std::vector<std::string>, Keys>> cases = {
        {{"\033\033"}, {ch(27), ch(27)}},
        {{"\033\033\033"}, {ch(27), ch(27), ch(27)}},
        {{"\033\033a"}, {ch(27), scan(30)}},
        {{"\033\033\033[A"}, {ch(27), scan(152)}},
        {{"\033", "\033", "x"}, {ch(27), scan(45)}},
        {{"\033\033[99z"}, {ch(27)}},
    };
    for (const auto& [parts, want] : cases) EXPECT_EQ(decode(parts), want) << printable(parts[0]);
}

// ------------------------------------------------------ unknown sequences

TEST(KeyDecoder, UnknownSequencesAreSwallowedNotReadAsEsc) {
    const std::vector<std::vector<std::string>> cases = {
        {"\033[99z"},       // CSI with a final byte nobody binds
        {"\033Oz"},         // SS3 likewise
        {"\033[1;9X"},      // a modified form with a parameter nobody sends
        {"\033[9", "9z"},   // one that comes in two reads
        {"\033[?1;2c"},     // an answer to a query nobody asked
        {"\033[<0;12;5M"},  // a mouse report
        {"\033[1;5"},       // cut off, and the wait runs out
        {"\033O"},         {"\033["},
    };
    for (const auto& parts : cases) {
        EXPECT_EQ(decode(parts), Keys{}) << printable(parts[0]);
        // When the cut-off ones get their "x" in time, it ends them (a final
        // byte) or, for SS3, goes with it; so "x" is checked after a wait.
        KeyDecoder d(true);
        Keys out;
        for (const std::string& p : parts) d.feed(p, out);
        d.timeout(out);
        d.feed("x", out);
        EXPECT_EQ(out, Keys{ch('x')}) << printable(parts[0]);
    }
}

TEST(KeyDecoder, AnEscInsideAnUnknownSequenceStartsAfresh) {
    EXPECT_EQ(decode({"\033[12\033[A"}), Keys{scan(72)});
    EXPECT_EQ(decode({"\033O\033OP"}), Keys{scan(59)});
}

TEST(KeyDecoder, AnEndlessSequenceIsSwallowedOnlySoFar) {
    // 32 bytes after CSI at most; what follows is read as keys again.
    const std::string params(32, '1');
    EXPECT_EQ(decode({"\033[" + params + "x"}), Keys{ch('x')});
}

// ----------------------------------------------------------------- UTF-8

TEST(KeyDecoder, Utf8CharactersBecomePcCharacters) {
    const std::vector<std::pair<std::string, Keys>> cases = {
        {"\u00e9", {ch(130)}},  // é
        {"\u00a3", {ch(156)}},  // £
        {"\u2591", {ch(176)}},  // ░
        {"\u00b2", {ch(253)}},  // ²
        {"\u03c0", {ch(227)}},  // π
        {"\u00a0", {ch(255)}},  // no-break space
        {"\u20ac", {}},         // € : not in the PC set, dropped whole
        {"\U0001F600", {}},     // four bytes, not in the set
        {"\u00e9x", {ch(130), ch('x')}},
    };
    for (const auto& [bytes, want] : cases) expect_every_cut(bytes, want);
}

TEST(KeyDecoder, BrokenUtf8IsDroppedAndWhatFollowsIsRead) {
    EXPECT_EQ(decode({"\xc3"}), Keys{});          // cut off by the time-out
    EXPECT_EQ(decode({"\xc3x"}), Keys{ch('x')});  // a byte that cannot continue it
    EXPECT_EQ(decode({"\xe2\x96"}), Keys{});
    EXPECT_EQ(decode({"\xe2\x96\033[A"}), Keys{scan(72)});
    // Alt with a character beyond ASCII has no code: the whole character goes.
    EXPECT_EQ(decode({"\033\u00e9x"}), Keys{ch('x')});
}

TEST(KeyDecoder, WithoutUtf8EachByteIsACharacter) {
    EXPECT_EQ(decode({"\xe9"}, false), Keys{ch(0xe9)});
    EXPECT_EQ(decode({"\xc3\xa9"}, false), (Keys{ch(0xc3), ch(0xa9)}));
}

// ---------------------------------------------- the terminal's description

TEST(KeyDecoder, KeysOfTheTerminalsDescription) {
    KeyDecoder d(true);
    // xterm-256color's keypad keys and Enter, and a Home that disagrees with
    // the xterm form bound already: that one keeps its meaning.
    d.bind("\033Ou", KeyMeaning::fixed(Key::scan(76)));
    d.bind("\033OM", KeyMeaning::fixed(Key::ch(13)));
    d.bind("\033Ow", KeyMeaning::of(NamedKey::Home));
    d.bind("\033OH", KeyMeaning::of(NamedKey::End));
    d.bind("x", KeyMeaning::of(NamedKey::F1));  // not a sequence: ignored
    Keys out;
    for (const char* s : {"\033Ou", "\033OM", "\033Ow", "\033OH", "x", "\033\033Ow", "\033\033Ou"}) d.feed(s, out);
    EXPECT_EQ(out, (Keys{scan(76), ch(13), scan(71), scan(71), ch('x'), scan(151)}));
}

TEST(KeyDecoder, AWholeStreamInOneRead) {
    std::string stream;
    Keys want;
    for (const KeyRow& row : key_table()) {
        if (row.modified.empty()) continue;
        stream += row.alone.front() + with_modifier(row.modified.front(), 1 + MOD_CTRL) + "z";
        want.insert(want.end(), {*row.cells[KeyRow::ALONE].key, *row.cells[KeyRow::CTRL].key, ch('z')});
    }
    EXPECT_EQ(decode({stream}), want);
}

}  // namespace
}  // namespace testing
}  // namespace coaxleak
