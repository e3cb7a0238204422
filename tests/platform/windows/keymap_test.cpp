// SPDX-License-Identifier: GPL-3.0-or-later
// Windows console key records to PC keyboard codes: every key of the PC
// table (tests/golden/keys.txt), then a table of one row per quirk of
// layouts, AltGr, the keypad and wine.
#include "platform/windows/keymap.h"
#include "support/key_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace coaxleak {

void PrintTo(const Key& k, std::ostream* os) {
    if (k.kind == Key::Kind::Break)
        *os << "Break";
    else
        *os << (k.kind == Key::Kind::Scan ? "scan " : "char ") << static_cast<int>(k.code);
}

namespace windows {
namespace {

// Windows reports AltGr as these two flags together. Left Ctrl with left Alt is a different case:
// it gives no character and counts as Alt.
constexpr std::uint32_t ALTGR = LEFT_CTRL | RIGHT_ALT;

// One record and the key it must give. An empty want means that the record gives no key at all,
// which is not the same as character 0.
struct Case {
    const char* what;
    KeyRecord rec;
    std::optional<Key> want;
};
// Names the row in gtest's output. Without it the parameter would be printed as bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// Makes a key-down record. The arguments come in another order than KeyRecord's members, state
// before character, because many rows have no character. Rows for a released key spell out the
// KeyRecord themselves.
KeyRecord vk(std::uint16_t code, std::uint32_t state = 0, char16_t ch = 0) { return KeyRecord{true, code, ch, state}; }

class KeyTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyTable, GivesThePcCode) {
    const Case& c = GetParam();
    // Both sides are optionals: two empty ones are equal, and an empty one never equals a key.
    EXPECT_EQ(pc_key(c.rec), c.want) << c.what;
}

const Case KEYS[] = {
    // Characters from the keypad; Ctrl-S, which is no flow control here.
    {"keypad Enter", vk(0x0D, ENHANCED, u'\r'), Key::ch(13)},
    {"Ctrl-S (no flow control here)", vk('S', RIGHT_CTRL, 19), Key::ch(19)},
    {"keypad 7 with Num Lock", vk(0x67, 0, u'7'), Key::ch('7')},
    {"keypad point with Num Lock", vk(0x6E, 0, u'.'), Key::ch('.')},
    // Ctrl-Break (Ctrl-C, a key record with processed input off, is in the table).
    {"Ctrl-Break", vk(0x03, RIGHT_CTRL | ENHANCED), Key::brk()},
    // A lone Esc as wine's console gives it when it reads a terminal: the
    // virtual key without its character.
    {"Esc without its character", vk(0x1B, 0, 0), Key::ch(27)},
    // Keys without a code.
    {"Shift alone", vk(0x10, SHIFT), std::nullopt},
    {"Ctrl alone", vk(0x11, LEFT_CTRL), std::nullopt},
    {"Caps Lock", vk(0x14, 0), std::nullopt},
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
    // The cursor block: the grey keys are flagged "enhanced", the keypad's
    // (Num Lock off) are not; both are the same keys.
    {"keypad Home (Num Lock off)", vk(0x24), Key::scan(71)},
    {"keypad 5 (Num Lock off)", vk(0x0C), Key::scan(76)},
    {"Alt-Up, not flagged enhanced (wine)", vk(0x26, LEFT_ALT), Key::scan(152)},
    {"Ctrl-Alt-Left: Alt wins", vk(0x25, LEFT_CTRL | LEFT_ALT | ENHANCED), Key::scan(155)},
    // Alt with letters and digits by the key, not its character.
    {"Alt-X without a character", vk('X', LEFT_ALT, 0), Key::scan(45)},
    {"Alt-2 on a French layout (character e acute)", vk('2', LEFT_ALT, u'é'), Key::scan(121)},
    {"Alt-comma: no code", vk(0xBC, LEFT_ALT, u','), std::nullopt},
};
// Each row becomes a test of its own, numbered by its place in the table, so a row put in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, ::testing::ValuesIn(KEYS));

// Every key of tests/golden/keys.txt alone and with Shift, Ctrl and Alt, as
// the console's record gives it: the key's virtual key, the modifier state
// and the character it types (none for a key without one, that of the key
// alone with Alt). The cursor block's keys come flagged "enhanced" from the
// grey keys and not from the keypad or from wine: the same key either way.
std::uint16_t virtual_key(const std::string& name) {
    static const std::pair<const char*, std::uint16_t> NAMED[] = {
        {"Home", 0x24}, {"Up", 0x26},        {"PgUp", 0x21},  {"Left", 0x25}, {"Right", 0x27}, {"End", 0x23},
        {"Down", 0x28}, {"PgDn", 0x22},      {"Ins", 0x2D},   {"Del", 0x2E},  {"Tab", 0x09},   {"Enter", 0x0D},
        {"Esc", 0x1B},  {"Backspace", 0x08}, {"Space", 0x20}, {"-", 0xBD},    {"=", 0xBB},
    };
    for (const auto& [n, vk] : NAMED)
        if (name == n) return vk;
    if (name.size() > 1 && name[0] == 'F') return static_cast<std::uint16_t>(0x70 + std::stoi(name.substr(1)) - 1);
    if (name.size() == 1) return static_cast<std::uint16_t>(name[0]);  // A-Z, 0-9
    ADD_FAILURE() << "no virtual key for " << name;
    return 0;
}

TEST(KeyTable, EveryKeyOfThePcTable) {
    using Row = ::coaxleak::testing::KeyRow;
    // Each modifier from either side of the keyboard, and for the keys
    // without a character the combinations (Alt wins over Ctrl, Ctrl over
    // Shift): the cell they give.
    struct Held {
        std::uint32_t state;
        std::size_t cell;
        bool named_only;
    };
    static constexpr Held HELD[] = {
        {0, Row::ALONE, false},
        {SHIFT, Row::SHIFT, false},
        {LEFT_CTRL, Row::CTRL, false},
        {RIGHT_CTRL, Row::CTRL, false},
        {LEFT_ALT, Row::ALT, false},
        {RIGHT_ALT, Row::ALT, false},
        {LEFT_CTRL | SHIFT, Row::CTRL, true},
        {LEFT_ALT | SHIFT, Row::ALT, true},
        {LEFT_CTRL | LEFT_ALT, Row::ALT, true},
    };
    for (const Row& row : ::coaxleak::testing::key_table()) {
        const std::uint16_t code = virtual_key(row.name);
        const bool cursor = (code >= 0x21 && code <= 0x28) || code == 0x2D || code == 0x2E;
        const bool named = row.cells[Row::ALONE].character() == 0;
        for (const Held& h : HELD) {
            const ::coaxleak::testing::KeyCell& cell = row.cells[h.cell];
            if (!cell.listed || (h.named_only && !named)) continue;
            char16_t ch = row.cells[Row::ALONE].character();
            if (h.cell == Row::SHIFT && cell.character() != 0) ch = cell.character();
            if (h.cell == Row::CTRL) ch = cell.key == Key::brk() ? 3 : cell.character();
            for (const std::uint32_t flag : {0u, ENHANCED}) {
                if (flag != 0 && !cursor) continue;
                EXPECT_EQ(pc_key(vk(code, h.state | flag, ch)), cell.key)
                    << row.name << " with state 0x" << std::hex << (h.state | flag) << std::dec << ", keys.txt line "
                    << row.line;
            }
        }
    }
}

}  // namespace
}  // namespace windows
}  // namespace coaxleak
