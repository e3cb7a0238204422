// SPDX-License-Identifier: GPL-3.0-or-later
// Process helpers: program search, descriptor owner, temporary directory,
// the hold on ending signals, and children waited for until a deadline.
#include "platform/posix/process.h"

#include "platform/posix/ending_signals.h"

#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <spawn.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>

extern char** environ;

namespace coaxleak::posix {

// A name with a slash is checked as a path and never searched for. Otherwise the first directory
// in the list that holds an executable regular file of that name wins.
std::optional<std::string> find_program(std::string_view name, std::string_view path_list) {
    auto usable = [](const std::string& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
    };
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        std::string p(name);
        if (usable(p)) return p;
        return std::nullopt;
    }
    while (true) {
        const std::size_t colon = path_list.find(':');
        const std::string_view dir = path_list.substr(0, colon);
        // Empty and relative entries are skipped, since what they name depends on the current
        // directory: in "/usr/bin:.:bin" only /usr/bin is searched.
        if (!dir.empty() && dir.front() == '/') {
            std::string candidate(dir);
            if (candidate.back() != '/') candidate.push_back('/');
            candidate += name;
            if (usable(candidate)) return candidate;
        }
        if (colon == std::string_view::npos) return std::nullopt;
        path_list.remove_prefix(colon + 1);
    }
}

// ---------------------------------------------------------------- UniqueFd

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

// ----------------------------------------------------------------- TempDir

TempDir::TempDir(std::string_view prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + std::string(prefix) + "XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) throw std::system_error(errno, std::generic_category());
    path_ = buf.data();
}

void TempDir::remove() {
    if (path_.empty()) return;
    // Deepest first; a link is removed itself, never what it names.
    ::nftw(
        path_.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) {
            ::remove(p);
            // Zero keeps the walk going even when an entry could not be removed.
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
    // Marks the directory as dealt with, so a second call does nothing.
    path_.clear();
}

// --------------------------------------------------------- TerminationHold

TerminationHold::TerminationHold() {
    sigemptyset(&set_);
    // SIGINT and every signal sent to end the program; the faults, which
    // the program raises itself, are never held.
    sigaddset(&set_, SIGINT);
    posix_signals::for_each_ending_signal([this](int sig) {
        if (!posix_signals::is_fault(sig)) sigaddset(&set_, sig);
    });
    pthread_sigmask(SIG_BLOCK, &set_, &old_);
    // A signal the caller already held back stays the caller's.
    sigset_t held = set_;
    sigemptyset(&set_);
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sigismember(&held, sig) == 1 && sigismember(&old_, sig) != 1) sigaddset(&set_, sig);
    }
}

TerminationHold::~TerminationHold() {
    // The mask goes back first, so that the signal raised next is not held by this object's own
    // block. Signals that arrived but were never taken are delivered here too.
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    if (taken_ != 0) ::raise(taken_);
}

bool TerminationHold::take(std::chrono::milliseconds timeout) {
    // A negative timeout becomes 0, which only polls. 1500 ms splits into 1 s and 500,000,000 ns.
    const auto ms = std::max<std::chrono::milliseconds::rep>(timeout.count(), 0);
    const timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
    const int sig = ::sigtimedwait(&set_, nullptr, &wait);
    if (sig <= 0) return false;
    // Only the first signal is kept for raising again: after SIGTERM and then SIGINT, the
    // destructor raises SIGTERM.
    if (taken_ == 0) taken_ = sig;
    return true;
}

// ------------------------------------------------------------------- Child

namespace {

// posix_spawn's attribute objects, freed on scope exit.
struct SpawnObjects {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attr{};
    SpawnObjects() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnObjects() {
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnObjects(const SpawnObjects&) = delete;
    SpawnObjects& operator=(const SpawnObjects&) = delete;
};

}  // namespace

std::optional<Child> Child::spawn(const SpawnRequest& request, int& error) {
    SpawnObjects o;
    if (request.stdin_fd >= 0) {
        posix_spawn_file_actions_adddup2(&o.actions, request.stdin_fd, 0);
    } else {
        posix_spawn_file_actions_addopen(&o.actions, 0, "/dev/null", O_RDONLY, 0);
    }
    if (request.output_file.empty()) {
        posix_spawn_file_actions_addopen(&o.actions, 1, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_addopen(&o.actions, 1, request.output_file.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    }
    posix_spawn_file_actions_adddup2(&o.actions, 1, 2);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
    if (!request.dir.empty()) posix_spawn_file_actions_addchdir_np(&o.actions, request.dir.c_str());
#else
    if (!request.dir.empty()) {
        error = ENOSYS;
        return std::nullopt;
    }
#endif
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&o.actions, 3);  // nothing of the terminal's
#endif

    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // A caught signal is back at its default after exec anyway; an ignored
    // one would stay ignored: those this program ignores (SIGXFSZ) or may
    // have been started ignoring (nohup, a shell's background job) go back
    // to their defaults for the child.
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGWINCH, SIGALRM,
                    SIGUSR1, SIGUSR2, SIGXFSZ})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&o.attr, &none);
    posix_spawnattr_setsigdefault(&o.attr, &defaults);
    // A session of its own, so a process group of its own (its id the
    // child's pid) and no controlling terminal: nothing it or its children
    // do can reach the program's terminal through /dev/tty.
#ifdef POSIX_SPAWN_SETSID
    posix_spawnattr_setflags(&o.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
#else
    posix_spawnattr_setpgroup(&o.attr, 0);
    posix_spawnattr_setflags(&o.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
#endif

    std::vector<std::string> args = request.argv;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, request.program.c_str(), &o.actions, &o.attr, argv.data(), environ);
    if (rc != 0) {
        error = rc;
        return std::nullopt;
    }
    return Child(pid);
}

namespace {

std::atomic<bool> no_pidfd{false};

// A descriptor that becomes readable when PID (a child of ours, not yet
// reaped) ends, or -1 where the kernel has none.
int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    if (!no_pidfd.load()) return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#endif
    (void)pid;
    return -1;
}

volatile sig_atomic_t chld_pipe_in = -1;

extern "C" void note_child_end(int) {
    const int saved = errno;
    const int fd = chld_pipe_in;
    if (fd >= 0) (void)!::write(fd, "c", 1);
    errno = saved;
}

// While it lives, SIGCHLD writes a byte to a pipe whose other end out()
// gives; the previous action comes back when it goes.
class ChildEndPipe {
public:
    ChildEndPipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
        out_.reset(fds[0]);
        in_.reset(fds[1]);
        chld_pipe_in = in_.get();
        struct sigaction sa {};
        sa.sa_handler = note_child_end;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
        set_ = ::sigaction(SIGCHLD, &sa, &old_) == 0;
        if (!set_) {
            chld_pipe_in = -1;
            out_.reset();
        }
    }
    ~ChildEndPipe() {
        if (set_) ::sigaction(SIGCHLD, &old_, nullptr);
        chld_pipe_in = -1;
    }
    ChildEndPipe(const ChildEndPipe&) = delete;
    ChildEndPipe& operator=(const ChildEndPipe&) = delete;

    int out() const { return out_.get(); }
    void drain() const {
        char buf[64];
        while (::read(out_.get(), buf, sizeof buf) > 0) {}
    }

private:
    UniqueFd out_, in_;
    struct sigaction old_ {};
    bool set_ = false;
};

}  // namespace

void Child::wait_without_pidfd(bool on) { no_pidfd.store(on); }

WaitResult Child::wait_until(Clock::time_point deadline, TerminationHold* hold) {
    // What wakes the wait: the child's end (its pidfd, or else the SIGCHLD
    // pipe, set before the first look so that no end is missed) and a held
    // signal. Where neither descriptor can be had, it looks again every 5 ms.
    UniqueFd pidfd(open_pidfd(pid_));
    std::optional<ChildEndPipe> pipe;
    if (!pidfd.valid()) pipe.emplace();
    const int child_fd = pidfd.valid() ? pidfd.get() : pipe->out();
    UniqueFd sigfd;
    if (hold != nullptr) sigfd.reset(::signalfd(-1, &hold->signals(), SFD_CLOEXEC | SFD_NONBLOCK));
    const bool blind = child_fd < 0 || (hold != nullptr && !sigfd.valid());
    for (;;) {
        // The child's end is seen without reaping it: while it is a zombie
        // its pid, which is its group's id, cannot be anyone else's, so what
        // it left running in its group is ended safely before it is reaped.
        siginfo_t info{};
        const int r = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
        if (r == 0 && info.si_pid == pid_) {
            const bool by_signal = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
            const int code = info.si_status;
            // What is left of its group (the child itself is done), then
            // the reaping.
            ::kill(-pid_, SIGKILL);
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
            pid_ = -1;
            if (by_signal) return {WaitResult::signalled, code};
            return {WaitResult::exited, code};
        }
        if (r < 0 && errno != EINTR) {
            // Reaped elsewhere (SIGCHLD ignored): nothing left to wait for.
            pid_ = -1;
            return {WaitResult::exited, 0};
        }
        if (hold != nullptr && hold->take(std::chrono::milliseconds(0))) {
            kill();
            return {WaitResult::interrupted, hold->taken()};
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            kill();
            return {WaitResult::timed_out, 0};
        }
        auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now);
        if (blind) left = std::min<std::chrono::nanoseconds>(left, std::chrono::milliseconds(5));
        const timespec wait{static_cast<time_t>(left.count() / 1'000'000'000),
                            static_cast<long>(left.count() % 1'000'000'000)};
        pollfd fds[2] = {{child_fd, POLLIN, 0}, {sigfd.get(), POLLIN, 0}};
        ::ppoll(fds, 2, &wait, nullptr);  // a negative descriptor is left out
        if (pipe && (fds[0].revents & POLLIN) != 0) pipe->drain();
    }
}

void Child::kill() {
    if (pid_ <= 0) return;
    // Not yet reaped: the group's id is still the child's alone.
    ::kill(-pid_, SIGKILL);  // its own group, made at spawn
    ::kill(pid_, SIGKILL);   // (in case it has left the group)
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    pid_ = -1;
}

}  // namespace coaxleak::posix
