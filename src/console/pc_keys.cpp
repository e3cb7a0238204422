// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/pc_keys.h"

#include <cstddef>

namespace coaxleak {

namespace {

struct ScanCodes {
    unsigned char plain, shift, ctrl, alt;
};

// Each named key's PC scan code alone and with Shift, Ctrl and Alt (0 where
// the PC keyboard gives none of its own), in NamedKey order.
constexpr std::array<ScanCodes, NAMED_KEY_COUNT> SCAN{{
    {59, 84, 94, 104},    {60, 85, 95, 105},    {61, 86, 96, 106},  {62, 87, 97, 107},  {63, 88, 98, 108},
    {64, 89, 99, 109},    {65, 90, 100, 110},   {66, 91, 101, 111}, {67, 92, 102, 112}, {68, 93, 103, 113},
    {133, 135, 137, 139}, {134, 136, 138, 140}, {71, 0, 119, 151},  // Home
    {72, 0, 141, 152},                                              // Up
    {73, 0, 132, 153},                                              // PgUp
    {75, 0, 115, 155},                                              // Left
    {77, 0, 116, 157},                                              // Right
    {79, 0, 117, 159},                                              // End
    {80, 0, 145, 160},                                              // Down
    {81, 0, 118, 161},                                              // PgDn
    {82, 0, 146, 162},                                              // Ins
    {83, 0, 147, 163},                                              // Del
}};

}  // namespace

std::optional<NamedKey> named_key(std::string_view name) {
    for (std::size_t i = 0; i < NAMED_KEY_NAMES.size(); ++i)
        if (NAMED_KEY_NAMES[i] == name) return static_cast<NamedKey>(i);
    return std::nullopt;
}

unsigned char scan_code(NamedKey key, int mods) {
    const ScanCodes& s = SCAN[static_cast<std::size_t>(key)];
    unsigned char code = s.plain;
    if ((mods & MOD_ALT) != 0)
        code = s.alt;
    else if ((mods & MOD_CTRL) != 0)
        code = s.ctrl;
    else if ((mods & MOD_SHIFT) != 0)
        code = s.shift;
    return code != 0 ? code : s.plain;
}

unsigned char alt_scan(char32_t c) {
    // The letters by the rows of the keyboard, each row's scan codes in a run.
    static constexpr std::string_view ROWS[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static constexpr unsigned char FIRST[] = {16, 30, 44};
    if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t i = 0; i < ROWS[r].size(); ++i)
            if (static_cast<char32_t>(ROWS[r][i]) == c) return static_cast<unsigned char>(FIRST[r] + i);
    if (c >= U'1' && c <= U'9') return static_cast<unsigned char>(120 + (c - U'1'));
    if (c == U'0') return 129;
    if (c == U'-') return 130;
    if (c == U'=') return 131;
    return 0;
}

}  // namespace coaxleak
