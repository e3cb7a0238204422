#pragma once
// The terminal backend: draws the console's screen into a real terminal and
// turns the terminal's key sequences into PC keyboard codes. The only code
// that sees ncurses, termios or signals.
#include <string>

#include "console/KeySource.h"

namespace coaxleak {

class Console;

class Terminal : public KeySource {
public:
    Terminal();
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Takes over the terminal. On failure nothing is left changed and `error`
    // holds one line naming the problem.
    bool start(std::string& error);

    Key wait_key(const Console& screen) override;
    bool break_pending() override;

    // Gives the terminal back as it was found. Safe to call more than once.
    void finish(const Console& screen, int exit_code);
};

}  // namespace coaxleak
