// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Process helpers of this platform, shared by the print spooler and the NEC
// solver runner: the program search on PATH, an owner of a file descriptor,
// a private temporary directory removed with everything in it, a hold on the
// signals that end a program (so that clean-up runs first), and starting a
// program directly (no shell) that is waited for until a deadline and then
// killed with everything it started.
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace coaxleak::posix {

using Clock = std::chrono::steady_clock;

// The first executable regular file called NAME in the colon-separated
// directory list PATH_LIST, or nothing. Only absolute directories are
// searched: an empty or relative entry would run whatever program of that
// name lies in the working directory. NAME containing '/' is checked as it
// stands.
std::optional<std::string> find_program(std::string_view name, std::string_view path_list);

// A file descriptor, closed when its owner goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// A directory of its own (mode 0700) under TMPDIR, or /tmp where TMPDIR is
// unset or empty, named PREFIX followed by six random characters. It is
// removed with everything in it (links are removed, never followed) by
// remove() or when its owner goes.
class TempDir {
public:
    // Throws std::system_error when the directory cannot be made.
    explicit TempDir(std::string_view prefix);
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() { remove(); }

    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
    void remove();

private:
    std::string path_;
};

// Holds back SIGINT and every other signal sent to end the program (SIGTERM,
// SIGHUP, SIGQUIT, SIGUSR1 ... : ending_signals.h, less the faults) for the
// calling thread while it lives, so that a run can kill its child and remove its files
// before the program ends. take() collects one that arrived; when the hold
// ends, a signal taken is raised again, so the program then ends by it as it
// would have (or its handler runs) once everything is cleaned up.
class TerminationHold {
public:
    TerminationHold();
    TerminationHold(const TerminationHold&) = delete;
    TerminationHold& operator=(const TerminationHold&) = delete;
    ~TerminationHold();

    // Waits at most TIMEOUT for one of the signals; true when one came (it
    // is kept and raised again when the hold ends).
    bool take(std::chrono::milliseconds timeout);
    int taken() const { return taken_; }
    // The signals held (those the caller did not already hold back).
    const sigset_t& signals() const { return set_; }

private:
    sigset_t set_{};
    sigset_t old_{};
    int taken_ = 0;
};

// How a started program is wired.
struct SpawnRequest {
    std::string program;            // the file run (absolute path)
    std::vector<std::string> argv;  // argv[0] first
    int stdin_fd = -1;              // its standard input; -1: /dev/null
    std::string output_file;        // its stdout and stderr, made 0600 (truncated); empty: /dev/null
    std::string dir;                // its working directory; empty: this program's
};

// The end of a wait for a child.
struct WaitResult {
    enum Kind { exited, signalled, timed_out, interrupted } kind = exited;
    int code = 0;  // the exit status, the signal that ended it, or the signal taken by the hold
};

// A program started directly (posix_spawn, no shell) in a session and so a
// process group of its own, without a controlling terminal, with an empty
// signal mask, the usual signals at their default actions and no descriptor of this
// program's but 0, 1 and 2. Keys at the terminal never reach it, it cannot
// write to the terminal through /dev/tty, and it is ended with everything it
// started (what is still in its group) on every way its wait ends: its own
// end, the deadline, a held signal. A child still running when its owner goes
// is killed and reaped.
class Child {
public:
    // Starts REQUEST; on failure returns nothing and sets ERROR to the errno.
    static std::optional<Child> spawn(const SpawnRequest& request, int& error);

    Child(Child&& o) noexcept : pid_(o.pid_) { o.pid_ = -1; }
    Child& operator=(Child&&) = delete;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { kill(); }

    pid_t pid() const { return pid_; }

    // Waits until the child ends or DEADLINE passes, or (with HOLD) one of
    // the held signals arrives. Whichever comes, the child's group is killed
    // (when the child ended by itself, what it left running there) and the
    // child reaped before this returns. The wait sleeps until
    // one of these happens (no polling): on a pidfd of the child where the
    // kernel has them, else on a pipe written by a SIGCHLD handler that is
    // set for the wait (the previous action restored after it); a held
    // signal is seen on a signalfd.
    WaitResult wait_until(Clock::time_point deadline, TerminationHold* hold = nullptr);

    // Kills the child's group and the child, and reaps it.
    void kill();

    // For tests: wait through the SIGCHLD pipe even where a pidfd can be had.
    static void wait_without_pidfd(bool on);

private:
    explicit Child(pid_t pid) : pid_(pid) {}
    pid_t pid_ = -1;  // -1 once reaped
};

}  // namespace coaxleak::posix
