// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an edition that owns a screen and a keyboard (a terminal, a Windows
// console) gives the program: the key source, and the taking over and giving
// back of its screen, drawn from the console.
#include <string>

#include "console/KeySource.h"

namespace coaxleak {

class ConsoleBackend : public KeySource {
public:
    // Takes over the screen and keyboard. On failure nothing is left
    // changed and `error` holds one line naming the problem.
    virtual bool start(std::string& error) = 0;
    // Draws `screen` now if anything changed since the last time.
    virtual void present(const Console& screen) = 0;
    // Gives the screen back as it was found. The last frame is drawn first.
    // Safe to call more than once.
    virtual void finish(const Console& screen) = 0;
};

}  // namespace coaxleak
