// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC keyboard's codes, one table for every edition: the scan codes of
// the keys without a character (F1-F12 and the cursor block) alone and with
// Shift, Ctrl and Alt, of Alt with a letter, a digit, "-" or "=", and the
// keys that a control character stands for. Each edition's adapter turns
// what its keyboard sends (a terminal's bytes, a console's key records, a
// browser's events) into these; tests/golden/keys.txt is the table written
// out, which every edition's key test reads.
#include <array>
#include <optional>
#include <string_view>

#include "console/KeySource.h"

namespace coaxleak {

// The keys without a character, by identity.
enum class NamedKey : unsigned char {
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Home,
    Up,
    PgUp,
    Left,
    Right,
    End,
    Down,
    PgDn,
    Ins,
    Del,
};
inline constexpr int NAMED_KEY_COUNT = 22;

// Their names, in NamedKey order.
inline constexpr std::array<std::string_view, NAMED_KEY_COUNT> NAMED_KEY_NAMES{
    "F1",  "F2",   "F3", "F4",   "F5",   "F6",    "F7",  "F8",   "F9",   "F10", "F11",
    "F12", "Home", "Up", "PgUp", "Left", "Right", "End", "Down", "PgDn", "Ins", "Del",
};
std::optional<NamedKey> named_key(std::string_view name);

// Modifier bits as xterm numbers them (its parameter m is 1 + these).
inline constexpr int MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4;

// Keys with a scan code of their own.
inline constexpr unsigned char SCAN_BACKTAB = 15;   // Shift-Tab
inline constexpr unsigned char SCAN_KEYPAD_5 = 76;  // the keypad's centre with Num Lock off
inline constexpr unsigned char SCAN_CTRL_2 = 3;     // Ctrl-2 / Ctrl-@: the character 0 on a PC

// The PC scan code of a named key with modifiers. Alt wins over Ctrl, Ctrl
// over Shift; a combination the PC keyboard has no code for gives the key's
// plain code.
unsigned char scan_code(NamedKey key, int mods);

// The PC scan code of Alt with a letter (either case), a digit, "-" or "=";
// 0 for any other character.
unsigned char alt_scan(char32_t c);

// The key that a character typed stands for: Ctrl-C (3) is Break, the
// character 0 (Ctrl-2) is a key without one, every other its own.
constexpr Key pc_char_key(unsigned char c) {
    if (c == 3) return Key::brk();
    if (c == 0) return Key::scan(SCAN_CTRL_2);
    return Key::ch(c);
}

}  // namespace coaxleak
