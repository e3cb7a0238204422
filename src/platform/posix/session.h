// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The terminal session: takes the terminal over step by step and gives it
// back. Each step that changes something pushes its inverse on an undo stack
// (console/UndoStack.h); close() undoes them newest first, and it is the one
// way out (a failed start, finish(), the destructor). The signal handlers are installed and the modes saved
// before anything on the terminal changes, so a crash at any later point
// leaves it sane.
#include <string>
#include <utility>
#include <vector>

#include "console/UndoStack.h"

#include "platform/posix/keys.h"
#include "platform/posix/palette.h"

namespace coaxleak {

class TerminalSession {
public:
    TerminalSession() = default;
    ~TerminalSession() { close(); }
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Takes over the terminal on standard input and output. On failure
    // nothing is left changed and `error` holds one line naming the problem.
    bool open(std::string& error);
    // Gives the terminal back as it was found. Safe to call more than once.
    void close();
    bool is_open() const { return open_; }

    const TerminalColours& colours() const { return colours_; }
    // The key sequences of the terminal's description, for the decoder.
    std::vector<std::pair<std::string, KeyMeaning>> described_keys() const;

    // Gives the terminal back, stops the program (Ctrl-Z, SIGTSTP) and takes
    // the terminal again once it goes on. The screen then needs a repaint.
    void suspend();

    // Called before each read of the keyboard. Leaving the screen (at the
    // end of the start, and for a stop) takes the terminal's keypad mode
    // back and taking it again does not set it: it is set again here, when
    // keys are first read, as a key read through ncurses always did.
    void keypad_for_reading();

private:
    void push(std::function<void()> undo) { undo_.push(std::move(undo)); }

    UndoStack undo_;
    bool open_ = false;
    bool keypad_on_ = false;
    TerminalColours colours_;
};

}  // namespace coaxleak
