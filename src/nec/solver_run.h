// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every system's solver runner (src/platform/<os>/nec_runner.cpp)
// shares: the solver's last line, the words of a run that fails, and the
// reading of the printout once the solver has exited. No system header: each
// runner keeps only its system's calls (the private directory, starting the
// solver, the wait, the kill).
#include <chrono>
#include <filesystem>
#include <functional>
#include <istream>
#include <string>

#include "nec/solver.h"

namespace coaxleak::nec {

// The last line of IN that is not blank, without the blanks, tabs and
// carriage returns around it and cut to NEC_RUN_SAID_MAX bytes; "" for none.
std::string last_said_line(std::istream& in);

// A time limit in the runner's messages: "31 s", "1.5 s".
std::string seconds_text(std::chrono::milliseconds t);

// The ways a run fails, in the same words on every system. EXE is the
// solver's path, REASON the system's own words.
NecRunError deck_not_written(const std::string& path);
NecRunError solver_not_started(const std::string& exe, const std::string& reason);
NecRunError solver_stopped_at_limit(const std::string& exe, std::chrono::milliseconds limit);
NecRunError solver_ended_by_signal(const std::string& exe, int signal);
NecRunError run_interrupted(int signal);

// Writes DECK to PATH (NecRunError when it cannot).
void write_deck(const std::filesystem::path& path, const std::string& deck, const std::string& shown_path);

// After the solver exited: with STATUS 0, READ is given the printout at
// OUT_PATH (NecRunError when there is none); else NecRunError "failed (exit
// status STATUS_TEXT)" with the solver's last line from its log at LOG_PATH,
// or where that is empty from the printout.
void read_exited_run(const std::string& exe, bool status_zero, const std::string& status_text,
                     const std::filesystem::path& log_path, const std::filesystem::path& out_path,
                     const std::function<void(std::istream&)>& read);

}  // namespace coaxleak::nec
