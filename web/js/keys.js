// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard events to the PC's key codes: a character (kind 0), or a key
// without one as its BIOS scan code (kind 1), or Ctrl-C / Ctrl-Break (kind
// 2); each as kind * 256 + code, as the program's key source reads them.
"use strict";

var CoaxleakKeys = (function () {
  var CHAR = 0, SCAN = 256, BREAK = 512 + 3;
  var FKEY_BASE = { plain: 59, shift: 84, ctrl: 94, alt: 104 };        // F1..F10
  var F11_BASE = { plain: 133, shift: 135, ctrl: 137, alt: 139 };      // F11, F12
  // The cursor block: plain, Ctrl-, Alt- (0: none).
  var BLOCK = {
    Home: [71, 119, 151], ArrowUp: [72, 141, 152], PageUp: [73, 132, 153],
    ArrowLeft: [75, 115, 155], ArrowRight: [77, 116, 157], End: [79, 117, 159],
    ArrowDown: [80, 145, 160], PageDown: [81, 118, 161], Insert: [82, 146, 162], Delete: [83, 147, 163],
  };
  var ALT_LETTER = {
    Q: 16, W: 17, E: 18, R: 19, T: 20, Y: 21, U: 22, I: 23, O: 24, P: 25,
    A: 30, S: 31, D: 32, F: 33, G: 34, H: 35, J: 36, K: 37, L: 38,
    Z: 44, X: 45, C: 46, V: 47, B: 48, N: 49, M: 50,
  };
  // The characters 128..255 that a keyboard can type, back to their PC codes.
  var PC_CODE = {};
  for (var i = 0; i < 128; i++) PC_CODE[CoaxleakScreen.CP437_HIGH[i]] = 128 + i;

  function modifier(e) {
    if (e.altKey) return "alt";
    if (e.ctrlKey) return "ctrl";
    if (e.shiftKey) return "shift";
    return "plain";
  }

  // The key code for a keydown event, or null for a key the program has no
  // use for (a lone Shift, a key with Meta, ...).
  function fromEvent(e) {
    if (e.metaKey) return null;
    var key = e.key, code = e.code || "";
    var altGr = e.getModifierState && e.getModifierState("AltGraph");
    if (key === "Cancel" || key === "Pause" && e.ctrlKey) return BREAK;
    if (e.ctrlKey && !e.altKey && (code === "KeyC" || key === "c" || key === "C")) return BREAK;
    var f = /^F([1-9]|1[0-2])$/.exec(key);
    if (f) {
      var n = Number(f[1]), m = modifier(e);
      return SCAN + (n <= 10 ? FKEY_BASE[m] + n - 1 : F11_BASE[m] + n - 11);
    }
    if (BLOCK[key]) {
      var b = BLOCK[key];
      var s = e.altKey ? b[2] : e.ctrlKey ? b[1] : b[0];
      return s ? SCAN + s : null;
    }
    // WebKitGTK gives Shift+Tab (X's ISO_Left_Tab) the value "Unidentified".
    if (key === "Tab" || key === "Unidentified" && code === "Tab") return e.shiftKey ? SCAN + 15 : CHAR + 9;
    if (key === "Enter") return CHAR + 13;
    if (key === "Backspace") return CHAR + 8;
    if (key === "Escape") return CHAR + 27;
    if (e.altKey && !e.ctrlKey && !altGr) {
      var letter = /^Key([A-Z])$/.exec(code);
      if (letter) return SCAN + ALT_LETTER[letter[1]];
      var digit = /^Digit([0-9])$/.exec(code);
      if (digit) return SCAN + (digit[1] === "0" ? 129 : 119 + Number(digit[1]));
      if (code === "Minus") return SCAN + 130;
      if (code === "Equal") return SCAN + 131;
      return null;
    }
    if (e.ctrlKey && !e.altKey) {
      var cl = /^Key([A-Z])$/.exec(code);
      return cl ? CHAR + cl[1].charCodeAt(0) - 64 : null;
    }
    return fromText(key);
  }

  // The code of one typed character, or null.
  function fromText(ch) {
    if (typeof ch !== "string" || ch.length !== 1) return null;
    var c = ch.charCodeAt(0);
    if (c >= 32 && c < 127) return CHAR + c;
    if (PC_CODE[ch] !== undefined) return CHAR + PC_CODE[ch];
    return null;
  }

  // The key pad's names.
  function fromName(name) {
    if (name === "Enter") return CHAR + 13;
    if (name === "Backspace") return CHAR + 8;
    if (name === "Escape") return CHAR + 27;
    return fromText(name);
  }

  return { fromEvent: fromEvent, fromText: fromText, fromName: fromName, BREAK: BREAK };
})();
