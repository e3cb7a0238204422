// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Running the NEC-2 solver (nec2c) on a card deck: what coaxleak-cli needs of
// it, declared without any system header. The platform implements it
// (src/platform/posix/nec_runner.cpp, library coaxleak_nec_runner).
#include <chrono>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "nec/deck.h"
#include "nec/printout.h"

namespace coaxleak::nec {

// The solver could not be run, or it failed: one line saying why. SAID is
// the solver's own last line where it left one (raw, at most
// NEC_RUN_SAID_MAX bytes), for the caller to show escaped. SIGNAL is the
// signal that ended the run, when one did and the program's handler let it
// go on (SIGNAL_INTERRUPT for Ctrl-C); else 0.
struct NecRunError {
    std::string message;
    std::string said;
    int signal = 0;
};

// The number of SIGINT, for callers that include no system header.
extern const int SIGNAL_INTERRUPT;

inline constexpr std::size_t NEC_RUN_SAID_MAX = 200;

// What to do where the solver is not found, in this system's words.
extern const char* const SOLVER_INSTALL_HINT;

// The solver NAME found on this process's PATH (only absolute directories,
// only executable regular files), or nothing.
std::optional<std::string> find_solver(std::string_view name);

// Runs the solver EXE (no shell) on DECK inside a private temporary
// directory under TMPDIR (or /tmp), which is also its working directory, as
// `EXE -icase.nec -ocase.out`, with stdin from /dev/null and its stdout and
// stderr in a log file there. It may take at most LIMIT; then it is killed
// with everything it started. READ is given its printout as a stream, while
// the directory still exists.
//
// The directory and everything in it are removed on every way out: success,
// failure, an exception from READ (an exhausted memory included), and
// SIGINT, SIGTERM, SIGHUP or SIGQUIT arriving meanwhile, which are held back
// until the solver is killed and the directory gone, then raised again: the
// program then ends by it, or, where its handler returns, NecRunError with
// that signal is thrown.
//
// Throws NecRunError when the program cannot be started, runs out of time,
// exits with a nonzero status or a signal, or writes no output file.
void run_nec2c(const std::string& exe, const std::string& deck, std::chrono::milliseconds limit,
               const std::function<void(std::istream& printout)>& read);

// The solver EXE's report on DECK, of layout LAY and FREQUENCIES points, run
// within the time the layout asks for (run_nec2c); a report that does not
// join the three wires at the feed point is a NecOutputError.
inline NecReport solve_deck(const std::string& exe, const std::string& deck, const NecLayout& lay,
                            std::size_t frequencies) {
    NecReport rep;
    run_nec2c(exe, deck, nec_time_limit(lay, frequencies),
              [&](std::istream& printout) { rep = parse_nec_output(printout, lay); });
    if (!has_three_wire_junction(rep, lay)) {
        throw NecOutputError{"the solver did not join the three wires at the feed point"};
    }
    return rep;
}

}  // namespace coaxleak::nec
