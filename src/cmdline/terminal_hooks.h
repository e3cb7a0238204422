// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What coaxleak-cli's main needs of the operating system, declared without
// any of its headers: the platform (src/platform/<os>/cli_hooks.cpp)
// implements them.
#include <atomic>

namespace coaxleak::cmdline {

// From now on Ctrl-C (SIGINT) sets FLAG instead of ending the program; a
// second Ctrl-C ends it at once.
void catch_interrupt(std::atomic<bool>& flag);

// Every other signal whose default action ends the program removes the
// program's temporary output files first and then ends it as the default
// would (SIGPIPE's quiet end included); SIGXFSZ is ignored, so a write past
// the file-size limit fails as a full disk does. A signal ignored when the
// program starts stays ignored.
void catch_ending_signals();

// Standard error is a terminal (a progress line can be shown there).
bool stderr_is_terminal();

}  // namespace coaxleak::cmdline
