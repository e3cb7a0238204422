// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/palette.h"

#include <cstddef>

namespace coaxleak {

namespace {

// The PC character set's upper half, for terminals that can show it.
constexpr wchar_t CP437_HIGH[] =
    L"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    L"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    L"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
static_assert(sizeof CP437_HIGH / sizeof CP437_HIGH[0] == 129);

}  // namespace

wchar_t cp437_high(unsigned char i) { return i < 128 ? CP437_HIGH[i] : L'?'; }

unsigned char pc_char_of(char32_t cp) {
    for (std::size_t i = 0; i < 128; ++i)
        if (static_cast<char32_t>(CP437_HIGH[i]) == cp) return static_cast<unsigned char>(128 + i);
    return 0;
}

CellLook look_of(const Cell& cell, const TerminalColours& term) {
    CellLook look;
    const auto ch = static_cast<unsigned char>(cell.ch);
    if (ch >= 32 && ch < 127)
        look.ch = static_cast<wchar_t>(ch);
    else if (ch >= 128)
        look.ch = term.utf8 ? CP437_HIGH[ch - 128] : L'?';
    if (term.colour) {
        int fg = cell.fg;
        if (!term.sixteen && fg >= 8) {
            look.bold = true;
            fg &= 7;
        }
        look.paired = true;
        look.fg = ansi_colour(fg);
        look.bg = ansi_colour(cell.bg & 7);
    } else {
        look.bold = cell.fg >= 8;
        look.reverse = cell.bg != 0;
    }
    return look;
}

}  // namespace coaxleak
