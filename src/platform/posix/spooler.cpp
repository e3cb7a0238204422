// SPDX-License-Identifier: GPL-3.0-or-later
// Printing through the system's print spooler, or into a file where there is none.
#include "platform/posix/spooler.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>

#include "platform/posix/process.h"

namespace coaxleak {

namespace {

using posix::Clock;
using posix::UniqueFd;

int millis_until(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// Writes all of `text`, waiting (on a non-blocking descriptor) at most until
// `deadline`. Gives up on any error, a closed pipe included, and when HOLD
// takes a signal (seen within 20 ms while the pipe is full).
bool write_all(int fd, std::string_view text, Clock::time_point deadline, posix::TerminationHold* hold) {
    while (!text.empty()) {
        if (hold != nullptr && (hold->taken() != 0 || hold->take(std::chrono::milliseconds(0)))) return false;
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n > 0) {
            text.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int wait = millis_until(deadline);
            if (wait == 0) return false;
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, hold != nullptr ? std::min(wait, 20) : wait);
        } else {
            return false;
        }
    }
    return true;
}

// Keeps SIGPIPE blocked for this thread while it lives, so that a spooler
// that stops reading cannot end the program; a SIGPIPE raised meanwhile is
// taken off the thread before the old mask comes back.
class SigpipeBlock {
public:
    SigpipeBlock() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;
    ~SigpipeBlock() {
        if (!was_pending_) {
            const timespec none{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {}
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool was_pending_ = false;
};

// Starts `program` with the text on its standard input; false when it could
// not be started. A spooler still running at the deadline is killed with its
// group and reaped.
bool spool(const std::string& program, const char* name, const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    UniqueFd read_end(fds[0]);
    UniqueFd write_end(fds[1]);

    posix::SpawnRequest request;
    request.program = program;
    request.argv = {name};
    request.stdin_fd = read_end.get();
    // A signal that would end the program while the spooler runs waits
    // until the spooler and what it started are gone; then it ends the
    // program as it would have (the hold raises it again).
    posix::TerminationHold hold;
    int error = 0;
    std::optional<posix::Child> child = posix::Child::spawn(request, error);
    if (!child) return false;

    read_end.reset();
    ::fcntl(write_end.get(), F_SETFL, ::fcntl(write_end.get(), F_GETFL) | O_NONBLOCK);
    {
        SigpipeBlock guard;
        write_all(write_end.get(), text, deadline, &hold);
        write_end.reset();
    }
    child->wait_until(deadline, &hold);
    return true;
}

// Appends the copy and its form feed to FILE when FILE is, or can be made, a
// regular file of this user's with no other name; otherwise writes nothing.
// The open never waits (a FIFO without a reader fails at once, one with a
// reader is refused) and never follows a link. The copy goes in whole or not
// at all: after a short write the file is cut back to its size before.
void append_to_file(const std::string& file, const std::string& text) {
    UniqueFd fd(
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
    if (!fd.valid()) return;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid()) return;
    const off_t before = st.st_size;
    const std::string page = text + "\f\n";  // one write: copies never interleave
    std::string_view rest(page);
    while (!rest.empty()) {
        const ssize_t n = ::write(fd.get(), rest.data(), rest.size());
        if (n > 0) {
            rest.remove_prefix(static_cast<std::size_t>(n));
        } else if (!(n < 0 && errno == EINTR)) {
            while (::ftruncate(fd.get(), before) != 0 && errno == EINTR) {}
            return;
        }
    }
}

}  // namespace

void SpoolerPrinter::print(const std::string& text) {
    struct After {
        const std::function<void()>& f;
        ~After() {
            if (f) f();
        }
    } after{after_};
    std::string path;
    if (options_.search_path) {
        path = *options_.search_path;
    } else if (const char* env = std::getenv("PATH")) {
        path = env;
    }
    for (const char* name : {"lp", "lpr"}) {
        const std::optional<std::string> program = posix::find_program(name, path);
        if (!program) continue;
        if (spool(*program, name, text, options_.timeout)) return;
    }
    // No spooler that could be started: the file keeps the copy.
    append_to_file(options_.fallback_file, text);
}

}  // namespace coaxleak
