// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one seam for input: the terminal backend in the program, a script of
// keys in tests.
#include <cstdint>

namespace coaxleak {

class Console;

// One key as the PC keyboard gives it: a character, or (for keys without one)
// the character 0 and a BIOS scan code. Break is Ctrl-C / Ctrl-Break.
struct Key {
    enum class Kind : std::uint8_t { Char, Scan, Break };
    Kind kind = Kind::Char;
    unsigned char code = 0;  // the character, or the scan code

    static constexpr Key ch(unsigned char c) { return Key{Kind::Char, c}; }
    static constexpr Key scan(unsigned char s) { return Key{Kind::Scan, s}; }
    static constexpr Key brk() { return Key{Kind::Break, 3}; }
    friend constexpr bool operator==(const Key&, const Key&) = default;
};

class KeySource {
public:
    virtual ~KeySource() = default;
    // Waits for the next key. The screen is handed over so that a terminal can
    // bring itself up to date once, just before it blocks.
    virtual Key wait_key(const Console& screen) = 0;
    // True when Ctrl-Break arrived from outside the key stream (a signal);
    // polled at every write.
    virtual bool break_pending() { return false; }
};

// Thrown to end the program; main catches it, gives the terminal back and
// returns `code`.
struct ProgramExit {
    int code;
};

// The exit code when the keyboard goes away (a terminal's end of file or
// read error, a console window closed): the same as a shell reports for
// SIGHUP.
inline constexpr int HANGUP_EXIT = 129;

}  // namespace coaxleak
