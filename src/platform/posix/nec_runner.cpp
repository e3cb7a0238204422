// SPDX-License-Identifier: GPL-3.0-or-later
// Running the NEC-2 solver in a private directory, within a time limit.
#include "nec/solver.h"

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>

#include "nec/printout.h"
#include "platform/posix/process.h"

namespace coaxleak::nec {

const int SIGNAL_INTERRUPT = SIGINT;
const char* const SOLVER_INSTALL_HINT = "install the Debian package nec2c";

namespace {

// The last line of IN that is not blank, trimmed and cut to
// NEC_RUN_SAID_MAX bytes, or "".
std::string last_line(std::istream& in) {
    std::string last;
    for_each_line(in, [&last](std::string_view line) {
        const std::size_t b = line.find_first_not_of(" \t");
        if (b == std::string_view::npos) return;
        const std::size_t e = line.find_last_not_of(" \t");
        last.assign(line.substr(b, std::min(e + 1 - b, NEC_RUN_SAID_MAX)));
    });
    return last;
}

std::string last_line_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? last_line(in) : std::string();
}

std::string seconds_text(std::chrono::milliseconds t) {
    const auto ms = t.count();
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
    return std::to_string(ms / 1000) + "." + std::to_string((ms % 1000) / 100) + " s";
}

void run_in(const posix::TempDir& dir, posix::TerminationHold& hold, const std::string& exe, const std::string& deck,
            std::chrono::milliseconds limit, const std::function<void(std::istream&)>& read) {
    const std::string in_path = dir.file("case.nec");
    const std::string out_path = dir.file("case.out");
    const std::string log_path = dir.file("log.txt");
    {
        std::ofstream f(in_path, std::ios::binary);
        f << deck;
        f.close();
        if (!f) throw NecRunError{"nec: cannot write the deck to " + in_path, {}};
    }

    posix::SpawnRequest request;
    request.program = exe;
    request.argv = {exe, "-icase.nec", "-ocase.out"};
    request.output_file = log_path;
    request.dir = dir.path();
    int error = 0;
    std::optional<posix::Child> child = posix::Child::spawn(request, error);
    if (!child) throw NecRunError{"nec: cannot run " + exe + ": " + std::strerror(error), {}};
    const posix::WaitResult end = child->wait_until(posix::Clock::now() + limit, &hold);
    switch (end.kind) {
        case posix::WaitResult::interrupted: throw NecRunError{"nec: interrupted", {}, end.code};
        case posix::WaitResult::timed_out:
            throw NecRunError{"nec: " + exe + " was stopped after " + seconds_text(limit) +
                                  ", the longest a deck of this size may take",
                              {}};
        case posix::WaitResult::signalled:
            throw NecRunError{"nec: " + exe + " was ended by signal " + std::to_string(end.code), {}};
        case posix::WaitResult::exited: break;
    }
    std::ifstream out(out_path, std::ios::binary);
    if (end.code != 0) {
        std::string why = last_line_of(log_path);
        if (why.empty() && out) why = last_line(out);
        throw NecRunError{"nec: " + exe + " failed (exit status " + std::to_string(end.code) + ")", why};
    }
    if (!out) throw NecRunError{"nec: " + exe + " wrote no output file", {}};
    read(out);
}

}  // namespace

std::optional<std::string> find_solver(std::string_view name) {
    const char* path = std::getenv("PATH");
    return posix::find_program(name, path != nullptr ? path : "");
}

void run_nec2c(const std::string& exe, const std::string& deck, std::chrono::milliseconds limit,
               const std::function<void(std::istream&)>& read) {
    // The hold outlives the directory: a signal that comes meanwhile is
    // raised again only once the directory is gone.
    posix::TerminationHold hold;
    std::optional<posix::TempDir> dir;
    try {
        dir.emplace("coaxleak-nec-");
    } catch (const std::system_error& e) {
        throw NecRunError{"nec: cannot make a temporary directory: " + std::string(std::strerror(e.code().value())),
                          {}};
    }
    try {
        run_in(*dir, hold, exe, deck, limit, read);
    } catch (...) {
        // Removed here, so that even an exception nothing catches (the
        // program then ends without unwinding) leaves no directory behind.
        dir->remove();
        throw;
    }
    dir->remove();
}

}  // namespace coaxleak::nec
