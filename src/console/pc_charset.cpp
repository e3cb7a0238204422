// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/pc_charset.h"

#include <cstddef>

namespace coaxleak {

namespace {

// The upper half, codes 128..255.
constexpr char32_t PC_HIGH[] =
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
// The 128 pictures plus the literal's closing zero; a character dropped or added would shift every
// later code, so the build stops instead.
static_assert(sizeof PC_HIGH / sizeof PC_HIGH[0] == 129);

}  // namespace

char32_t pc_glyph(unsigned char c) {
    if (c >= 128) return PC_HIGH[c - 128];
    if (c < 32 || c == 127) return U' ';
    return c;
}

unsigned char pc_char_of(char32_t u) {
    if (u < 128) return static_cast<unsigned char>(u);
    // Stops before the closing zero. U'é' sits at index 2, so it gives 130.
    for (std::size_t i = 0; i < 128; ++i)
        if (PC_HIGH[i] == u) return static_cast<unsigned char>(128 + i);
    return 0;
}

}  // namespace coaxleak
