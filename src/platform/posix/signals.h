// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The terminal's signal handling. The handlers only set flags and wake the
// key wait through a pipe, except for the signals that end the program:
// those give the terminal back with async-signal-safe calls and re-raise
// (every signal whose default action ends the process: ending_signals.h) or
// end with 255 (a second SIGINT while the first is unanswered). SIGXFSZ is
// ignored: a write past the file-size limit fails instead.
//
// Giving the terminal back from a handler never blocks: the exit strings are
// written without waiting, as far as the terminal takes them, and the saved
// modes are restored whatever the write did.
#include <string_view>

#include <termios.h>

namespace coaxleak::term_signals {

// What the handlers give back. Set before install() or while they cannot
// run into it: the modes as found, the strings that undo the screen's set-up
// (none until the screen is taken), the self-pipe that ends the key wait.
void keep_modes(const termios& modes);
void forget_modes();
void set_exit_strings(std::string_view seq);    // at most 255 bytes are kept
void set_wake_pipe(int read_fd, int write_fd);  // -1, -1 for none

// Gives the terminal its saved modes back (when there are any).
void restore_modes();

void install();
void remove();

// The flags, read and cleared by the key wait.
bool break_pending();
void clear_break();
bool take_stop();    // SIGTSTP from outside
bool take_resize();  // SIGWINCH or SIGCONT: the size may have changed
int wake_fd();
void drain_wake();

// Stops the program as SIGTSTP's default would (not at all when its process
// group is orphaned), then takes the handler back. The caller has given the
// terminal back first and takes it again after.
void stop_self();

}  // namespace coaxleak::term_signals
