// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Windows console's key records turned into PC keyboard codes
// (console/pc_keys.h). Pure: the record is copied into a struct of our own,
// so the mapping is tested without a console (and without <windows.h>,
// natively as well as under wine).
//
// wVirtualScanCode is the PC code only for plain F1-F10 and the cursor block,
// so every key without a character is looked up by its virtual-key code and
// the modifier state instead; keys with a character give the character,
// mapped from Unicode to the PC character set.
#include <cstdint>
#include <optional>

#include "console/KeySource.h"

namespace coaxleak::windows {

// The fields of a KEY_EVENT_RECORD that decide the key.
struct KeyRecord {
    bool down = true;
    std::uint16_t vk = 0;     // wVirtualKeyCode
    char16_t ch = 0;          // uChar.UnicodeChar
    std::uint32_t state = 0;  // dwControlKeyState
};

// dwControlKeyState bits (wincon.h).
inline constexpr std::uint32_t RIGHT_ALT = 0x0001, LEFT_ALT = 0x0002, RIGHT_CTRL = 0x0004, LEFT_CTRL = 0x0008,
                               SHIFT = 0x0010, ENHANCED = 0x0100;

// The PC key of one record, or nothing for a record that is no key of the PC
// keyboard (a key released, a modifier alone, a character the PC character
// set lacks, a combination without a code).
std::optional<Key> pc_key(const KeyRecord& r);

}  // namespace coaxleak::windows
