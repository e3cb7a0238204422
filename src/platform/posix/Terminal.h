// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The terminal backend: draws the console's screen into a real terminal and
// turns the terminal's key sequences into PC keyboard codes: the KeySource
// glue over the session (session.h), the key decoder (keys.h), the palette
// (palette.h), frame diffing (console/FrameDiff.h) and the signals
// (signals.h).
//
// Exit statuses besides the program's own 0 and 255:
//   1    the terminal could not be taken over (start() fails; main reports it)
//   129  standard input reached end of file or failed: treated as a hang-up
//   128+N (shell view) killed by signal N after the terminal was given back:
//        every signal whose default ends the program (ending_signals.h) is
//        re-raised with its default action once the terminal is restored.
#include <memory>
#include <string>

#include "console/ConsoleBackend.h"

namespace coaxleak {

class Console;

class Terminal : public ConsoleBackend {
public:
    Terminal();
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Takes over the terminal. On failure nothing is left changed and `error`
    // holds one line naming the problem.
    bool start(std::string& error) override;

    // Brings the terminal up to date with `screen` (only what changed), then
    // waits for the next key. Throws ProgramExit{HANGUP_EXIT} when the
    // keyboard is gone. While the terminal is smaller than 80x25 it shows a
    // notice instead, and every key but Break (Ctrl-C) and Ctrl-Z is dropped:
    // none may act on a screen nobody sees.
    Key wait_key(const Console& screen) override;
    // True once SIGINT arrived from outside the key stream.
    bool break_pending() override;

    void present(const Console& screen) override;

    // The next present() draws the whole screen again, as after a resize:
    // for when something else may have written to the terminal.
    void repaint_all();

    // Gives the terminal back as it was found. The last frame is drawn first
    // and not cleared. Safe to call more than once.
    void finish(const Console& screen) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace coaxleak
