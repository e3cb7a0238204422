// SPDX-License-Identifier: GPL-3.0-or-later
// The key decoder: every key of the PC table in the byte forms that xterm,
// tmux and screen send, whole and cut across reads; Alt as Esc then the key;
// a lone Esc told from Alt by the time-out; unknown sequences swallowed;
// UTF-8 to PC characters. The tmux key test (tests/e2e/test_terminal_keys.py)
// is the end-to-end proof of the same through a real terminal.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/posix/keys.h"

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

// The PC's scan codes for each key without a character, alone and with
// Shift, Ctrl and Alt (0: the PC has no code of its own, the plain one is
// read), and how terminals write the key.
struct PcKey {
    const char* name;
    int plain, shift, ctrl, alt;
    // xterm: SS3 or CSI with this final letter, "CSI 1;m X" when modified.
    char letter;
    // CSI n ~ and CSI n;m ~.
    int tilde;
    // What tmux and screen send for the plain key when it differs from xterm.
    const char* tmux_screen;
};

const PcKey PC_KEYS[] = {
    {"F1", 59, 84, 94, 104, 'P', 11, nullptr},    {"F2", 60, 85, 95, 105, 'Q', 12, nullptr},
    {"F3", 61, 86, 96, 106, 'R', 13, nullptr},    {"F4", 62, 87, 97, 107, 'S', 14, nullptr},
    {"F5", 63, 88, 98, 108, 0, 15, nullptr},      {"F6", 64, 89, 99, 109, 0, 17, nullptr},
    {"F7", 65, 90, 100, 110, 0, 18, nullptr},     {"F8", 66, 91, 101, 111, 0, 19, nullptr},
    {"F9", 67, 92, 102, 112, 0, 20, nullptr},     {"F10", 68, 93, 103, 113, 0, 21, nullptr},
    {"F11", 133, 135, 137, 139, 0, 23, nullptr},  {"F12", 134, 136, 138, 140, 0, 24, nullptr},
    {"Home", 71, 0, 119, 151, 'H', 1, "\033[1~"}, {"Up", 72, 0, 141, 152, 'A', 0, nullptr},
    {"PgUp", 73, 0, 132, 153, 0, 5, nullptr},     {"Left", 75, 0, 115, 155, 'D', 0, nullptr},
    {"Right", 77, 0, 116, 157, 'C', 0, nullptr},  {"End", 79, 0, 117, 159, 'F', 4, "\033[4~"},
    {"Down", 80, 0, 145, 160, 'B', 0, nullptr},   {"PgDn", 81, 0, 118, 161, 0, 6, nullptr},
    {"Ins", 82, 0, 146, 162, 0, 2, nullptr},      {"Del", 83, 0, 147, 163, 0, 3, nullptr},
};

// Every plain form of a key: xterm's application and normal modes, the
// CSI n ~ form, tmux's and screen's.
std::vector<std::string> plain_forms(const PcKey& k) {
    std::vector<std::string> forms;
    if (k.letter != 0) {
        forms.push_back(std::string("\033O") + k.letter);
        forms.push_back(std::string("\033[") + k.letter);
    }
    if (k.tilde != 0) forms.push_back("\033[" + std::to_string(k.tilde) + "~");
    if (k.tmux_screen != nullptr) forms.emplace_back(k.tmux_screen);
    return forms;
}

// The modified forms: "CSI 1;m X" or "CSI n;m ~", m = 1 + Shift 1 | Alt 2 | Ctrl 4.
std::string modified_form(const PcKey& k, int m) {
    if (k.letter != 0) return "\033[1;" + std::to_string(m) + k.letter;
    return "\033[" + std::to_string(k.tilde) + ";" + std::to_string(m) + "~";
}

TEST(KeyDecoder, EveryPcKeyInEveryFormAndCut) {
    for (const PcKey& k : PC_KEYS) {
        SCOPED_TRACE(k.name);
        for (const std::string& form : plain_forms(k)) {
            expect_every_cut(form, {scan(k.plain)});
            // Alt as Esc, then the key.
            expect_every_cut("\033" + form, {scan(k.alt)});
        }
        const int shift = k.shift != 0 ? k.shift : k.plain;
        expect_every_cut(modified_form(k, 2), {scan(shift)});
        expect_every_cut(modified_form(k, 3), {scan(k.alt)});
        expect_every_cut(modified_form(k, 5), {scan(k.ctrl)});
        // Combinations: Alt wins over Ctrl, Ctrl over Shift.
        expect_every_cut(modified_form(k, 6), {scan(k.ctrl)});
        expect_every_cut(modified_form(k, 7), {scan(k.alt)});
        expect_every_cut(modified_form(k, 8), {scan(k.alt)});
    }
}

TEST(KeyDecoder, ShiftTabAndRxvtHomeEnd) {
    expect_every_cut("\033[Z", {scan(15)});
    expect_every_cut("\033[7~", {scan(71)});
    expect_every_cut("\033[8~", {scan(79)});
}

TEST(KeyDecoder, AltWithLettersDigitsMinusAndEquals) {
    const std::string row1 = "QWERTYUIOP", row2 = "ASDFGHJKL", row3 = "ZXCVBNM";
    struct Row {
        const std::string& keys;
        int first;
    };
    for (const Row& r : {Row{row1, 16}, Row{row2, 30}, Row{row3, 44}}) {
        for (std::size_t i = 0; i < r.keys.size(); ++i) {
            const char upper = r.keys[i];
            const char lower = static_cast<char>(upper - 'A' + 'a');
            const int want = r.first + static_cast<int>(i);
            EXPECT_EQ(decode({std::string("\033") + lower}), Keys{scan(want)}) << "Alt-" << lower;
            // Alt-Shift-O is Esc O, the start of an SS3 sequence: swallowed.
            if (upper != 'O') {
                EXPECT_EQ(decode({std::string("\033") + upper}), Keys{scan(want)}) << "Alt-" << upper;
            }
        }
    }
    for (int d = 1; d <= 9; ++d) EXPECT_EQ(decode({"\033" + std::to_string(d)}), Keys{scan(119 + d)}) << d;
    EXPECT_EQ(decode({"\0330"}), Keys{scan(129)});
    EXPECT_EQ(decode({"\033-"}), Keys{scan(130)});
    EXPECT_EQ(decode({"\033="}), Keys{scan(131)});
    // Alt with a character the PC gives no code: nothing.
    for (const char* s : {"\033;", "\033\r", "\033\177", "\033\t", "\033~"})
        EXPECT_EQ(decode({s}), Keys{}) << printable(s);
}

TEST(KeyDecoder, CharactersAndControlBytes) {
    // (bytes, what the program reads)
    const std::vector<std::pair<std::string, Keys>> cases = {
        {"x", {ch('x')}},
        {"7", {ch('7')}},
        {"\r", {ch(13)}},
        {"\t", {ch(9)}},
        {"\177", {ch(8)}},
        {"\b", {ch(8)}},  // Backspace either way
        {"\x01", {ch(1)}},
        {"\x13", {ch(19)}},
        {"\x11", {ch(17)}},  // raw: no flow control
        {"\x1a", {ch(26)}},
        {std::string(1, '\0'), {scan(3)}},  // Ctrl-Z; Ctrl-2
        {"\x03", {Key::brk()}},
        {"\033\x03", {Key::brk()}},  // Ctrl-C, with Alt too
        {"ab\rq", {ch('a'), ch('b'), ch(13), ch('q')}},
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
    for (const PcKey& k : PC_KEYS) {
        stream += plain_forms(k).front() + modified_form(k, 5) + "z";
        want.insert(want.end(), {scan(k.plain), scan(k.ctrl), ch('z')});
    }
    EXPECT_EQ(decode({stream}), want);
}

}  // namespace
}  // namespace testing
}  // namespace coaxleak
