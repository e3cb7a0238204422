// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC character set, one table for every edition: 32..126 are ASCII,
// 128..255 the pictures of the PC's upper half (accented letters, box
// drawing, Greek and mathematical signs), here as the Unicode characters of
// the same pictures. The control codes and 127 show as blanks. The page's
// copy (web/js/screen.js) is held against this one by a test.
namespace coaxleak {

// The Unicode character showing PC character `c`.
char32_t pc_glyph(unsigned char c);

// The PC character showing the same picture as Unicode `u`: `u` itself
// below 128, else one of 128..255, or 0 when the PC set has none.
unsigned char pc_char_of(char32_t u);

}  // namespace coaxleak
