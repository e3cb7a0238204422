// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What coaxleak-cli's main needs of the operating system, declared without
// any of its headers: the platform (src/platform/<os>/cli_hooks.cpp)
// implements them.
#include <atomic>

namespace coaxleak::cli {

// From now on Ctrl-C (SIGINT) sets FLAG instead of ending the program; a
// second Ctrl-C ends it at once.
void catch_interrupt(std::atomic<bool>& flag);

// Standard error is a terminal (a progress line can be shown there).
bool stderr_is_terminal();

}  // namespace coaxleak::cli
