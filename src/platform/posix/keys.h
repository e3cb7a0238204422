// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The key decoder: the bytes a terminal sends for keys in, PC keyboard codes
// (console/pc_keys.h) out. Pure: it reads nothing and keeps no clock; the
// terminal hands it the bytes it read and tells it when the wait for the rest
// of a sequence ran out. It knows the terminal's byte forms only; what each
// key is on a PC is the core's table.
//
// What it knows:
// - xterm's forms of the cursor, editing and function keys, plain and with
//   Shift, Alt and Ctrl (CSI 1;m X, CSI n;m ~, SS3 X), which it binds itself
//   because terminal descriptions disagree about them (screen's has none of
//   the modified keys, xterm-256color's Home and End differ from tmux's);
//   further sequences from the terminal's description can be added.
// - Alt with a key: Esc, then the key at once.
// - A lone Esc: an Esc after which nothing comes within WAIT_MS.
// - An unknown CSI sequence is swallowed up to its final byte, an unknown SS3
//   with its one byte, so that their Esc never reaches the program.
// - In a UTF-8 locale, a character typed in UTF-8 becomes the PC character
//   of the same picture (or nothing, when the PC set has none).
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/KeySource.h"
#include "console/pc_keys.h"

namespace coaxleak {

// What a bound sequence stands for: a named key with modifiers, or a key of
// its own (Shift-Tab, the keypad's centre, its Enter).
struct KeyMeaning {
    bool named = true;
    NamedKey id = NamedKey::F1;
    int mods = 0;
    Key key{};
    static constexpr KeyMeaning of(NamedKey id, int mods = 0) { return {true, id, mods, Key{}}; }
    static constexpr KeyMeaning fixed(Key k) { return {false, NamedKey::F1, 0, k}; }
};

class KeyDecoder {
public:
    // How long the rest of a sequence is waited for, in milliseconds.
    static constexpr int WAIT_MS = 25;

    // `utf8`: the terminal sends characters beyond ASCII in UTF-8 (else each
    // byte is a character of its own).
    explicit KeyDecoder(bool utf8);

    // Binds one more escape sequence (at least two bytes, starting with Esc),
    // e.g. from the terminal's description. A sequence bound already keeps
    // its meaning: the xterm forms win over a description that disagrees.
    void bind(std::string_view seq, KeyMeaning meaning);

    // Decodes bytes just read, appending every key they complete to `out`.
    // Bytes that may begin a longer sequence are held back.
    void feed(std::string_view bytes, std::vector<Key>& out);

    // True while bytes are held: the caller waits up to WAIT_MS for more and
    // calls feed() with them, or timeout() when none came.
    bool waiting() const { return !held_.empty(); }

    // Nothing more came: what is held is taken as it stands. A lone Esc is
    // the Esc key; the start of an unknown sequence or a cut-off UTF-8
    // character is dropped.
    void timeout(std::vector<Key>& out);

private:
    struct Match {
        std::size_t len = 0;  // the longest bound sequence the bytes begin with
        bool longer = false;  // the bytes are all the start of a longer one
    };
    Match match(std::string_view b) const;
    std::size_t decode(std::string_view b, bool complete, std::vector<Key>& out) const;
    std::size_t utf8_char(std::string_view b, bool complete, std::vector<Key>* out) const;
    void drain(bool complete, std::vector<Key>& out);

    bool utf8_;
    std::map<std::string, KeyMeaning, std::less<>> bound_;
    std::size_t longest_ = 0;  // the longest bound sequence
    std::string held_;
};

}  // namespace coaxleak
