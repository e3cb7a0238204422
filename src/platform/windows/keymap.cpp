// SPDX-License-Identifier: GPL-3.0-or-later
// Key records to PC keyboard codes: the virtual keys mapped to the core's
// table (console/pc_keys.h), characters through the PC character set.
#include "platform/windows/keymap.h"

#include <array>
#include <cstddef>

#include "console/pc_charset.h"
#include "console/pc_keys.h"

namespace coaxleak::windows {

namespace {

// Virtual-key codes (winuser.h) of the keys that matter here.
enum : std::uint16_t {
    VK_CANCEL = 0x03,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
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

// The cursor block's virtual keys.
struct CursorKey {
    std::uint16_t vk;
    NamedKey key;
};

constexpr std::array<CursorKey, 10> CURSOR{{
    {VK_HOME, NamedKey::Home},
    {VK_UP, NamedKey::Up},
    {VK_PRIOR, NamedKey::PgUp},
    {VK_LEFT, NamedKey::Left},
    {VK_RIGHT, NamedKey::Right},
    {VK_END, NamedKey::End},
    {VK_DOWN, NamedKey::Down},
    {VK_NEXT, NamedKey::PgDn},
    {VK_INSERT, NamedKey::Ins},
    {VK_DELETE, NamedKey::Del},
}};

std::optional<Key> char_key(char16_t ch) {
    const unsigned char pc = pc_char_of(ch);
    if (pc == 0) return std::nullopt;  // no PC character looks like it
    return pc_char_key(pc);
}

}  // namespace

std::optional<Key> pc_key(const KeyRecord& r) {
    const bool alt = (r.state & (LEFT_ALT | RIGHT_ALT)) != 0;
    const bool ctrl = (r.state & (LEFT_CTRL | RIGHT_CTRL)) != 0;
    const bool shift = (r.state & SHIFT) != 0;
    const int mods = (alt ? MOD_ALT : 0) | (ctrl ? MOD_CTRL : 0) | (shift ? MOD_SHIFT : 0);

    if (!r.down) {
        // A character composed with Alt and the keypad's digits comes with
        // the release of Alt.
        if (r.vk == VK_MENU && r.ch != 0) return char_key(r.ch);
        return std::nullopt;
    }
    if (r.vk >= VK_F1 && r.vk <= VK_F12)
        return Key::scan(scan_code(static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (r.vk - VK_F1)), mods));
    for (const CursorKey& k : CURSOR)
        if (k.vk == r.vk) return Key::scan(scan_code(k.key, mods));
    // Alt with the keypad's digits composes a character (given when Alt is
    // released), as on a PC. With Num Lock off those keys are the cursor
    // block's, and only the "enhanced" flag tells the grey keys apart; wine
    // sets it for none, so there they count as the grey keys and Alt-Home
    // and the like arrive.
    if (alt && (r.vk == VK_CLEAR || (r.vk >= VK_NUMPAD0 && r.vk <= VK_NUMPAD9))) return std::nullopt;
    if (r.vk == VK_CLEAR) return Key::scan(SCAN_KEYPAD_5);
    if (r.vk == VK_CANCEL) return Key::brk();  // Ctrl-Break
    if (r.vk == VK_TAB && shift && !ctrl && !alt) return Key::scan(SCAN_BACKTAB);
    // wine's console, reading keys from a terminal, gives a lone Esc as the
    // virtual key alone, without its character.
    if (r.vk == VK_ESCAPE && r.ch == 0 && !alt && !ctrl) return Key::ch(27);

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
