// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/palette.h"

#include "console/pc_charset.h"

namespace coaxleak {

CellLook look_of(const Cell& cell, const TerminalColours& term) {
    CellLook look;
    const auto ch = static_cast<unsigned char>(cell.ch);
    look.ch = ch >= 128 && !term.utf8 ? L'?' : static_cast<wchar_t>(pc_glyph(ch));
    if (term.colour) {
        int fg = cell.fg;
        // On eight colours, foreground 12 turns bold and drops to 4, which ansi_colour makes 1.
        if (!term.sixteen && fg >= 8) {
            look.bold = true;
            fg &= 7;
        }
        look.paired = true;
        look.fg = ansi_colour(fg);
        // Bit 3 of the background is dropped even with sixteen colours: 12 gives 4, then 1.
        look.bg = ansi_colour(cell.bg & 7);
    } else {
        look.bold = cell.fg >= 8;
        // Tested unmasked, so background 8 reverses too.
        look.reverse = cell.bg != 0;
    }
    return look;
}

}  // namespace coaxleak
