// SPDX-License-Identifier: GPL-3.0-or-later
// Running the NEC-2 solver in a private directory, within a time limit.
#include "nec/solver.h"

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

#include "nec/solver_run.h"
#include "platform/posix/process.h"

namespace coaxleak::nec {

const int SIGNAL_INTERRUPT = SIGINT;
const char* const SOLVER_INSTALL_HINT = "install the Debian package nec2c";

namespace {

void run_in(const posix::TempDir& dir, posix::TerminationHold& hold, const std::string& exe, const std::string& deck,
            std::chrono::milliseconds limit, const std::function<void(std::istream&)>& read) {
    const std::string in_path = dir.file("case.nec");
    write_deck(in_path, deck, in_path);

    posix::SpawnRequest request;
    request.program = exe;
    request.argv = {exe, "-icase.nec", "-ocase.out"};
    request.output_file = dir.file("log.txt");
    request.dir = dir.path();
    int error = 0;
    std::optional<posix::Child> child = posix::Child::spawn(request, error);
    if (!child) throw solver_not_started(exe, std::strerror(error));
    const posix::WaitResult end = child->wait_until(posix::Clock::now() + limit, &hold);
    switch (end.kind) {
        case posix::WaitResult::interrupted: throw run_interrupted(end.code);
        case posix::WaitResult::timed_out: throw solver_stopped_at_limit(exe, limit);
        case posix::WaitResult::signalled: throw solver_ended_by_signal(exe, end.code);
        case posix::WaitResult::exited: break;
    }
    read_exited_run(exe, end.code == 0, std::to_string(end.code), dir.file("log.txt"), dir.file("case.out"), read);
}

}  // namespace

std::optional<std::string> find_solver(std::string_view name) {
    // Without PATH the list is empty and a bare name is not found; a name containing a slash is
    // still tried as it stands.
    const char* path = std::getenv("PATH");
    return posix::find_program(name, path != nullptr ? path : "");
}

void run_nec2c(const std::string& exe, const std::string& deck, std::chrono::milliseconds limit,
               const std::function<void(std::istream&)>& read) {
    // The hold outlives the directory: a signal that comes meanwhile is
    // raised again only once the directory is gone.
    posix::TerminationHold hold;
    // Made in a try block of its own, so that only a failure to create the directory gets this
    // message. Exceptions from run_in, including those thrown by `read`, reach the caller
    // unchanged.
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
