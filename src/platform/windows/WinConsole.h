// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Windows console backend: draws the console's screen into a screen
// buffer of its own and turns the console's key records into PC keyboard
// codes. The only code of the program that sees the console API.
//
// Exit statuses besides the program's own 0 and 255:
//   1    no console to take over (start() fails; main reports it)
//   129  the console went away (its window closed, the user logged off, the
//        system shut down, or reading keys failed): as the terminal edition
//        reports a hang-up
#include <memory>
#include <string>

#include "console/ConsoleBackend.h"

namespace coaxleak {

class Console;

class WinConsole : public ConsoleBackend {
public:
    WinConsole();
    ~WinConsole() override;
    WinConsole(const WinConsole&) = delete;
    WinConsole& operator=(const WinConsole&) = delete;

    // Makes an 80x25 screen buffer of our own the active one and sets the
    // input modes the program needs. On failure nothing is left changed and
    // `error` holds one line naming the problem.
    bool start(std::string& error) override;

    // Brings the screen buffer up to date with `screen` (only what changed),
    // then waits for the next key. Throws ProgramExit{HANGUP_EXIT} when the
    // console goes away.
    Key wait_key(const Console& screen) override;
    // True once Ctrl-C or Ctrl-Break arrived as a console control event.
    bool break_pending() override;

    void present(const Console& screen) override;

    // Gives the console back as it was found: the screen buffer that was
    // active, the input mode. The last frame is drawn first. Safe to call
    // more than once.
    void finish(const Console& screen) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace coaxleak
