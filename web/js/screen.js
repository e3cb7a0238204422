// SPDX-License-Identifier: GPL-3.0-or-later
// The 80x25 screen as text in the DOM: 25 row elements of exactly 80
// characters, runs of one colour in spans named by their PC colours (f0..f15,
// b0..b7), the cursor cell in a span of its own with the class "cursor".
// Only rows that changed are redrawn.
"use strict";

var CoaxleakScreen = (function () {
  var COLS = 80, ROWS = 25;
  // The PC character set's upper half (128..255) as Unicode.
  var CP437_HIGH =
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»" +
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀" +
    "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
  var GLYPH = [];
  for (var c = 0; c < 256; c++) {
    if (c >= 32 && c < 127) GLYPH.push(String.fromCharCode(c));
    else if (c >= 128) GLYPH.push(CP437_HIGH[c - 128]);
    else GLYPH.push(" ");
  }
  var ESCAPED = { "&": "&amp;", "<": "&lt;", ">": "&gt;" };

  function Screen(el) {
    this.el = el;
    this.rows = [];
    this.last = new Uint16Array(COLS * ROWS);
    this.lastCursor = -1;
    el.textContent = "";
    for (var r = 0; r < ROWS; r++) {
      var row = document.createElement("div");
      row.textContent = " ".repeat(COLS);
      el.appendChild(row);
      this.rows.push(row);
    }
    this.drawn = false;
  }

  // cells: 2000 values, the character in bits 0-7, the text colour in 8-11,
  // the background in 12-14; col, row: the cursor, 1-based.
  Screen.prototype.draw = function (cells, col, row) {
    var cursor = (row - 1) * COLS + (col - 1);
    for (var r = 0; r < ROWS; r++) {
      var base = r * COLS, changed = !this.drawn;
      var cursorHere = cursor >= base && cursor < base + COLS;
      var wasHere = this.lastCursor >= base && this.lastCursor < base + COLS;
      if (cursorHere !== wasHere || (cursorHere && cursor !== this.lastCursor)) changed = true;
      for (var i = 0; !changed && i < COLS; i++) {
        if (cells[base + i] !== this.last[base + i]) changed = true;
      }
      if (!changed) continue;
      var html = "", i0 = 0;
      while (i0 < COLS) {
        var k = base + i0, v = cells[k], attr = v >> 8, i1 = i0 + 1;
        if (k !== cursor) {
          while (i1 < COLS && cells[base + i1] >> 8 === attr && base + i1 !== cursor) i1++;
        }
        var text = "";
        for (var j = i0; j < i1; j++) {
          var g = GLYPH[cells[base + j] & 255];
          text += ESCAPED[g] || g;
        }
        html += '<span class="f' + (attr & 15) + " b" + ((attr >> 4) & 7) +
          (k === cursor ? ' cursor' : '') + '">' + text + "</span>";
        i0 = i1;
      }
      this.rows[r].innerHTML = html;
    }
    this.last.set(cells);
    this.lastCursor = cursor;
    this.drawn = true;
  };

  // The text of the 25 rows, 80 characters each.
  Screen.prototype.text = function () {
    return this.rows.map(function (r) { return r.textContent; });
  };

  Screen.COLS = COLS;
  Screen.ROWS = ROWS;
  Screen.CP437_HIGH = CP437_HIGH;
  return Screen;
})();
