// SPDX-License-Identifier: GPL-3.0-or-later
// Windows console key records to PC keyboard codes, and the PC character
// set's upper half in Unicode: tables, one row per key or quirk.
#include "platform/windows/keymap.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace coaxleak {

void PrintTo(const Key& k, std::ostream* os) {
    if (k.kind == Key::Kind::Break)
        *os << "Break";
    else
        *os << (k.kind == Key::Kind::Scan ? "scan " : "char ") << static_cast<int>(k.code);
}

namespace windows {
namespace {

constexpr std::uint32_t ALTGR = LEFT_CTRL | RIGHT_ALT;

struct Case {
    const char* what;
    KeyRecord rec;
    std::optional<Key> want;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

KeyRecord vk(std::uint16_t code, std::uint32_t state = 0, char16_t ch = 0) { return KeyRecord{true, code, ch, state}; }

class KeyTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyTable, GivesThePcCode) {
    const Case& c = GetParam();
    EXPECT_EQ(pc_key(c.rec), c.want) << c.what;
}

const Case KEYS[] = {
    // Characters, plain and with Ctrl.
    {"a", vk('A', 0, u'a'), Key::ch('a')},
    {"Shift-a", vk('A', SHIFT, u'A'), Key::ch('A')},
    {"Enter", vk(0x0D, 0, u'\r'), Key::ch(13)},
    {"keypad Enter", vk(0x0D, ENHANCED, u'\r'), Key::ch(13)},
    {"Esc", vk(0x1B, 0, 27), Key::ch(27)},
    {"Backspace", vk(0x08, 0, 8), Key::ch(8)},
    {"Tab", vk(0x09, 0, u'\t'), Key::ch(9)},
    {"Ctrl-A", vk('A', LEFT_CTRL, 1), Key::ch(1)},
    {"Ctrl-S (no flow control here)", vk('S', RIGHT_CTRL, 19), Key::ch(19)},
    {"keypad 7 with Num Lock", vk(0x67, 0, u'7'), Key::ch('7')},
    {"keypad point with Num Lock", vk(0x6E, 0, u'.'), Key::ch('.')},
    // Ctrl-C as a key record (processed input is off) and Ctrl-Break.
    {"Ctrl-C", vk('C', LEFT_CTRL, 3), Key::brk()},
    {"Ctrl-Break", vk(0x03, RIGHT_CTRL | ENHANCED), Key::brk()},
    {"Ctrl-2: character 0", vk('2', LEFT_CTRL, 0), Key::scan(3)},
    // Keys without a code.
    {"Shift alone", vk(0x10, SHIFT), std::nullopt},
    {"Ctrl alone", vk(0x11, LEFT_CTRL), std::nullopt},
    {"Caps Lock", vk(0x14, 0), std::nullopt},
    {"Ctrl-1", vk('1', LEFT_CTRL, 0), std::nullopt},
    {"Ctrl-Alt-A (not AltGr: no character)", vk('A', LEFT_CTRL | LEFT_ALT, 0), std::nullopt},
    {"Alt-Enter", vk(0x0D, LEFT_ALT, u'\r'), std::nullopt},
    {"a released", KeyRecord{false, 'A', u'a', 0}, std::nullopt},
    // Characters of other layouts and AltGr, in the PC character set.
    {"e acute (French layout)", vk('2', 0, u'é'), Key::ch(130)},
    {"u umlaut (German layout)", vk(0xBA, 0, u'ü'), Key::ch(129)},
    {"AltGr-Q: @ (German layout)", vk('Q', ALTGR, u'@'), Key::ch('@')},
    {"AltGr-7: { (German layout)", vk('7', ALTGR, u'{'), Key::ch('{')},
    {"AltGr-M: micro sign (German layout)", vk('M', ALTGR, u'µ'), Key::ch(230)},
    {"AltGr-E: euro sign, which the PC lacks", vk('E', ALTGR, u'€'), std::nullopt},
    {"pound sign", vk('3', SHIFT, u'£'), Key::ch(156)},
    {"degree sign", vk(0xDE, SHIFT, u'°'), Key::ch(248)},
    {"half of a surrogate pair", vk(0, 0, u'\xD83D'), std::nullopt},
    // Alt and the keypad's digits compose a character, given with Alt's release.
    {"Alt released after 1 3 0", KeyRecord{false, 0x12, u'é', 0}, Key::ch(130)},
    {"Alt-keypad 1 (Num Lock off): read as Alt-End", vk(0x23, LEFT_ALT), Key::scan(159)},
    {"Alt-keypad 5 (Num Lock off)", vk(0x0C, LEFT_ALT), std::nullopt},
    {"Alt-keypad 1 (Num Lock on)", vk(0x61, LEFT_ALT), std::nullopt},
    // Cursor block: plain, Shift (the plain code), Ctrl, Alt on the grey keys.
    {"Home", vk(0x24, ENHANCED), Key::scan(71)},
    {"Up", vk(0x26, ENHANCED), Key::scan(72)},
    {"PgUp", vk(0x21, ENHANCED), Key::scan(73)},
    {"Left", vk(0x25, ENHANCED), Key::scan(75)},
    {"Right", vk(0x27, ENHANCED), Key::scan(77)},
    {"End", vk(0x23, ENHANCED), Key::scan(79)},
    {"Down", vk(0x28, ENHANCED), Key::scan(80)},
    {"PgDn", vk(0x22, ENHANCED), Key::scan(81)},
    {"Ins", vk(0x2D, ENHANCED), Key::scan(82)},
    {"Del", vk(0x2E, ENHANCED), Key::scan(83)},
    {"keypad Home (Num Lock off)", vk(0x24), Key::scan(71)},
    {"keypad 5 (Num Lock off)", vk(0x0C), Key::scan(76)},
    {"Shift-Left", vk(0x25, SHIFT | ENHANCED), Key::scan(75)},
    {"Shift-Del", vk(0x2E, SHIFT | ENHANCED), Key::scan(83)},
    {"Ctrl-Left", vk(0x25, LEFT_CTRL | ENHANCED), Key::scan(115)},
    {"Ctrl-Right", vk(0x27, RIGHT_CTRL | ENHANCED), Key::scan(116)},
    {"Ctrl-End", vk(0x23, LEFT_CTRL | ENHANCED), Key::scan(117)},
    {"Ctrl-PgDn", vk(0x22, LEFT_CTRL | ENHANCED), Key::scan(118)},
    {"Ctrl-Home", vk(0x24, LEFT_CTRL | ENHANCED), Key::scan(119)},
    {"Ctrl-PgUp", vk(0x21, LEFT_CTRL | ENHANCED), Key::scan(132)},
    {"Ctrl-Up", vk(0x26, LEFT_CTRL | ENHANCED), Key::scan(141)},
    {"Ctrl-Down", vk(0x28, LEFT_CTRL | ENHANCED), Key::scan(145)},
    {"Ctrl-Ins", vk(0x2D, LEFT_CTRL | ENHANCED), Key::scan(146)},
    {"Ctrl-Del", vk(0x2E, LEFT_CTRL | ENHANCED), Key::scan(147)},
    {"Alt-Home", vk(0x24, LEFT_ALT | ENHANCED), Key::scan(151)},
    {"Alt-Up, not flagged enhanced (wine)", vk(0x26, LEFT_ALT), Key::scan(152)},
    {"Alt-Up", vk(0x26, LEFT_ALT | ENHANCED), Key::scan(152)},
    {"Alt-PgUp", vk(0x21, LEFT_ALT | ENHANCED), Key::scan(153)},
    {"Alt-Left", vk(0x25, LEFT_ALT | ENHANCED), Key::scan(155)},
    {"Alt-Right", vk(0x27, LEFT_ALT | ENHANCED), Key::scan(157)},
    {"Alt-End", vk(0x23, LEFT_ALT | ENHANCED), Key::scan(159)},
    {"Alt-Down", vk(0x28, LEFT_ALT | ENHANCED), Key::scan(160)},
    {"Alt-PgDn", vk(0x22, LEFT_ALT | ENHANCED), Key::scan(161)},
    {"Alt-Ins", vk(0x2D, LEFT_ALT | ENHANCED), Key::scan(162)},
    {"Alt-Del", vk(0x2E, RIGHT_ALT | ENHANCED), Key::scan(163)},
    {"Ctrl-Alt-Left: Alt wins", vk(0x25, LEFT_CTRL | LEFT_ALT | ENHANCED), Key::scan(155)},
    {"Shift-Tab", vk(0x09, SHIFT, u'\t'), Key::scan(15)},
    // Alt with letters, digits, minus and equals; by the key, not its character.
    {"Alt-Q", vk('Q', LEFT_ALT, u'q'), Key::scan(16)},
    {"Alt-P", vk('P', LEFT_ALT, u'p'), Key::scan(25)},
    {"Alt-A", vk('A', RIGHT_ALT, u'a'), Key::scan(30)},
    {"Alt-L", vk('L', LEFT_ALT, u'l'), Key::scan(38)},
    {"Alt-Z", vk('Z', LEFT_ALT, u'z'), Key::scan(44)},
    {"Alt-M", vk('M', LEFT_ALT, u'm'), Key::scan(50)},
    {"Alt-Shift-X", vk('X', LEFT_ALT | SHIFT, u'X'), Key::scan(45)},
    {"Alt-X without a character", vk('X', LEFT_ALT, 0), Key::scan(45)},
    {"Alt-1", vk('1', LEFT_ALT, u'1'), Key::scan(120)},
    {"Alt-9", vk('9', LEFT_ALT, u'9'), Key::scan(128)},
    {"Alt-0", vk('0', LEFT_ALT, u'0'), Key::scan(129)},
    {"Alt-2 on a French layout (character e acute)", vk('2', LEFT_ALT, u'é'), Key::scan(121)},
    {"Alt-minus", vk(0xBD, LEFT_ALT, u'-'), Key::scan(130)},
    {"Alt-equals", vk(0xBB, LEFT_ALT, u'='), Key::scan(131)},
    {"Alt-comma: no code", vk(0xBC, LEFT_ALT, u','), std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, ::testing::ValuesIn(KEYS));

// F1-F12 with every modifier: the PC's four blocks.
TEST(KeyTable, FunctionKeysWithEveryModifier) {
    struct Mod {
        const char* name;
        std::uint32_t state;
        int f1, f11;  // the codes of F1 and F11 with it
    };
    const Mod mods[] = {
        {"", 0, 59, 133},
        {"Shift-", SHIFT, 84, 135},
        {"Ctrl-", RIGHT_CTRL, 94, 137},
        {"Alt-", LEFT_ALT, 104, 139},
        {"Ctrl-Shift-", LEFT_CTRL | SHIFT, 94, 137},
        {"Alt-Shift-", LEFT_ALT | SHIFT, 104, 139},
        {"Ctrl-Alt-", LEFT_CTRL | LEFT_ALT, 104, 139},
    };
    for (const Mod& m : mods) {
        for (int n = 1; n <= 12; ++n) {
            const int want = n <= 10 ? m.f1 + n - 1 : m.f11 + (n - 11);
            EXPECT_EQ(pc_key(vk(static_cast<std::uint16_t>(0x70 + n - 1), m.state)),
                      Key::scan(static_cast<unsigned char>(want)))
                << m.name << "F" << n;
        }
    }
}

TEST(PcCharacters, UpperHalfRoundTrips) {
    for (int c = 128; c < 256; ++c) {
        const char16_t u = pc_to_unicode(static_cast<unsigned char>(c));
        EXPECT_GE(u, 0xA0) << c;
        EXPECT_EQ(unicode_to_pc(u), c) << "code " << c;
    }
    EXPECT_EQ(pc_to_unicode(0xB0), u'░');
    EXPECT_EQ(pc_to_unicode(0xC4), u'─');
    EXPECT_EQ(pc_to_unicode(0xE6), u'µ');
    EXPECT_EQ(pc_to_unicode(0xF8), u'°');
    EXPECT_EQ(pc_to_unicode(0xFF), u'\u00a0');
}

TEST(PcCharacters, LowerHalf) {
    EXPECT_EQ(pc_to_unicode('A'), u'A');
    EXPECT_EQ(pc_to_unicode(' '), u' ');
    EXPECT_EQ(pc_to_unicode('~'), u'~');
    // Control codes and DEL show as blanks, as in the terminal edition.
    EXPECT_EQ(pc_to_unicode(0), u' ');
    EXPECT_EQ(pc_to_unicode(7), u' ');
    EXPECT_EQ(pc_to_unicode(127), u' ');
    EXPECT_EQ(unicode_to_pc(u'€'), 0);
    EXPECT_EQ(unicode_to_pc(u'\u03bc'), 0);  // Greek mu: the PC's 230 is the micro sign
}

}  // namespace
}  // namespace windows
}  // namespace coaxleak
