// SPDX-License-Identifier: GPL-3.0-or-later
// Key records to PC keyboard codes; the PC character set to Unicode and back.
#include "platform/windows/keymap.h"

#include <array>
#include <cstddef>

namespace coaxleak::windows {

namespace {

// Virtual-key codes (winuser.h) of the keys that matter here.
enum : std::uint16_t {
    VK_CANCEL = 0x03,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_MENU = 0x12,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_NUMPAD0 = 0x60,
    VK_NUMPAD9 = 0x69,
    VK_F1 = 0x70,
    VK_F12 = 0x7B,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_MINUS = 0xBD,
};

struct ScanCodes {
    unsigned char plain, shift, ctrl, alt;  // 0: the PC keyboard has no code of its own
};

// F1-F12, then the cursor block, each alone and with Shift, Ctrl and Alt.
constexpr std::array<ScanCodes, 12> FKEYS{{
    {59, 84, 94, 104},
    {60, 85, 95, 105},
    {61, 86, 96, 106},
    {62, 87, 97, 107},
    {63, 88, 98, 108},
    {64, 89, 99, 109},
    {65, 90, 100, 110},
    {66, 91, 101, 111},
    {67, 92, 102, 112},
    {68, 93, 103, 113},
    {133, 135, 137, 139},
    {134, 136, 138, 140},
}};

struct CursorKey {
    std::uint16_t vk;
    ScanCodes codes;
};

constexpr std::array<CursorKey, 10> CURSOR{{
    {VK_HOME, {71, 0, 119, 151}},
    {VK_UP, {72, 0, 141, 152}},
    {VK_PRIOR, {73, 0, 132, 153}},
    {VK_LEFT, {75, 0, 115, 155}},
    {VK_RIGHT, {77, 0, 116, 157}},
    {VK_END, {79, 0, 117, 159}},
    {VK_DOWN, {80, 0, 145, 160}},
    {VK_NEXT, {81, 0, 118, 161}},
    {VK_INSERT, {82, 0, 146, 162}},
    {VK_DELETE, {83, 0, 147, 163}},
}};

constexpr unsigned char SCAN_BACKTAB = 15;
constexpr unsigned char SCAN_KEYPAD_5 = 76;  // keypad centre with Num Lock off
constexpr unsigned char SCAN_CTRL_2 = 3;     // Ctrl-2 / Ctrl-@: character 0 on a PC

// Alt wins over Ctrl, Ctrl over Shift; a combination the PC keyboard has no
// code for gives the key's plain code.
unsigned char scan_for(const ScanCodes& s, bool shift, bool ctrl, bool alt) {
    unsigned char code = s.plain;
    if (alt)
        code = s.alt;
    else if (ctrl)
        code = s.ctrl;
    else if (shift)
        code = s.shift;
    return code != 0 ? code : s.plain;
}

// Alt with a letter, a digit, "-" or "=".
unsigned char alt_scan(char16_t c) {
    static constexpr const char* ROWS[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static constexpr unsigned char FIRST[] = {16, 30, 44};
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t i = 0; ROWS[r][i] != '\0'; ++i)
            if (static_cast<char16_t>(ROWS[r][i]) == c) return static_cast<unsigned char>(FIRST[r] + i);
    if (c >= u'1' && c <= u'9') return static_cast<unsigned char>(120 + (c - u'1'));
    if (c == u'0') return 129;
    if (c == u'-') return 130;
    if (c == u'=') return 131;
    return 0;
}

// The PC character set's upper half, codes 128-255.
constexpr char16_t PC_HIGH[] =
    u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    u"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    u"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
static_assert(sizeof PC_HIGH / sizeof PC_HIGH[0] == 129);

std::optional<Key> char_key(char16_t ch) {
    if (ch == 3) return Key::brk();
    if (ch < 128) return Key::ch(static_cast<unsigned char>(ch));
    const unsigned char pc = unicode_to_pc(ch);
    if (pc == 0) return std::nullopt;  // no PC character looks like it
    return Key::ch(pc);
}

}  // namespace

char16_t pc_to_unicode(unsigned char c) {
    if (c >= 128) return PC_HIGH[c - 128];
    if (c < 32 || c == 127) return u' ';
    return static_cast<char16_t>(c);
}

unsigned char unicode_to_pc(char16_t u) {
    if (u < 128) return static_cast<unsigned char>(u);
    for (std::size_t i = 0; i < 128; ++i)
        if (PC_HIGH[i] == u) return static_cast<unsigned char>(128 + i);
    return 0;
}

std::optional<Key> pc_key(const KeyRecord& r) {
    const bool alt = (r.state & (LEFT_ALT | RIGHT_ALT)) != 0;
    const bool ctrl = (r.state & (LEFT_CTRL | RIGHT_CTRL)) != 0;
    const bool shift = (r.state & SHIFT) != 0;

    if (!r.down) {
        // A character composed with Alt and the keypad's digits comes with
        // the release of Alt.
        if (r.vk == VK_MENU && r.ch != 0) return char_key(r.ch);
        return std::nullopt;
    }
    if (r.vk >= VK_F1 && r.vk <= VK_F12)
        return Key::scan(scan_for(FKEYS[static_cast<std::size_t>(r.vk - VK_F1)], shift, ctrl, alt));
    for (const CursorKey& k : CURSOR)
        if (k.vk == r.vk) return Key::scan(scan_for(k.codes, shift, ctrl, alt));
    // Alt with the keypad's digits composes a character (given when Alt is
    // released), as on a PC. With Num Lock off those keys are the cursor
    // block's, and only the "enhanced" flag tells the grey keys apart; wine
    // sets it for none, so there they count as the grey keys and Alt-Home
    // and the like arrive.
    if (alt && (r.vk == VK_CLEAR || (r.vk >= VK_NUMPAD0 && r.vk <= VK_NUMPAD9))) return std::nullopt;
    if (r.vk == VK_CLEAR) return Key::scan(SCAN_KEYPAD_5);
    if (r.vk == VK_CANCEL) return Key::brk();  // Ctrl-Break
    if (r.vk == VK_TAB && shift && !ctrl && !alt) return Key::scan(SCAN_BACKTAB);

    // A character, AltGr's included: Windows reports AltGr as Right Alt
    // with Left Ctrl, and only a character typed with it has a code.
    if (r.ch != 0 && (!alt || ctrl)) return char_key(r.ch);

    if (alt && !ctrl) {
        // The key's letter or digit from its virtual key, so that a layout
        // that puts another character on the key still gives Alt-letter.
        char16_t c = r.ch;
        if ((r.vk >= u'A' && r.vk <= u'Z') || (r.vk >= u'0' && r.vk <= u'9'))
            c = r.vk;
        else if (r.vk == VK_OEM_MINUS)
            c = u'-';
        else if (r.vk == VK_OEM_PLUS)
            c = u'=';
        const unsigned char a = alt_scan(c);
        if (a != 0) return Key::scan(a);
        return std::nullopt;  // Alt with any other key has no PC code
    }
    if (ctrl && r.vk == u'2') return Key::scan(SCAN_CTRL_2);
    return std::nullopt;
}

}  // namespace coaxleak::windows
