// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC keyboard table of tests/golden/keys.txt, which every edition's key
// tests read: for each key, what the program reads for it alone and with
// Shift, Ctrl and Alt, and the bytes a terminal sends for it.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/KeySource.h"

namespace coaxleak::testing {

// What the program reads for a key with one modifier.
struct KeyCell {
    bool listed = false;     // "." in the table: the layout or the system decides
    std::optional<Key> key;  // nothing: the PC keyboard has no code for it
    // The character the key types, or 0 for a key without one.
    unsigned char character() const { return key && key->kind == Key::Kind::Char ? key->code : 0; }
};

struct KeyRow {
    enum Mod { ALONE, SHIFT, CTRL, ALT };

    int line = 0;
    std::string name;  // F1, Home, Tab, A, 1, -, ...
    std::array<KeyCell, 4> cells;
    // A terminal's bytes: the key alone, with Shift, with Ctrl, and the
    // forms with xterm's modifier parameter, "{m}" standing for it.
    std::vector<std::string> alone, shift, ctrl, modified;
};

// Every row of tests/golden/keys.txt, in order. Throws std::runtime_error
// naming the line for one that does not parse.
const std::vector<KeyRow>& key_table();

// The row of the key named `name`, or nullptr.
const KeyRow* key_row(const std::string& name);

// A form of the table with {m} replaced by the modifier parameter `m`.
std::string with_modifier(const std::string& form, int m);

}  // namespace coaxleak::testing
