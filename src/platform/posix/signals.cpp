// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/signals.h"

#include "platform/posix/ending_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace coaxleak::term_signals {

namespace {

constexpr std::size_t EXIT_SEQ_MAX = 256;

// State shared with the handlers: written while they cannot run into it,
// read by them; the flags are the only thing they write.
struct Shared {
    termios saved{};  // the terminal's modes as we found them
    volatile sig_atomic_t have_saved = 0;
    char exit_seq[EXIT_SEQ_MAX]{};  // sgr0, cnorm, rmkx, rmcup
    volatile sig_atomic_t exit_len = 0;
    int wake_read = -1, wake_write = -1;  // self-pipe that ends the key wait
    volatile sig_atomic_t brk = 0;        // SIGINT
    volatile sig_atomic_t stop = 0;       // SIGTSTP from outside
    volatile sig_atomic_t cont = 0;       // SIGCONT
    volatile sig_atomic_t winch = 0;      // SIGWINCH
};
Shared g_sig;

void wake() {
    if (g_sig.wake_write >= 0) {
        const char b = 0;
        const ssize_t n = ::write(g_sig.wake_write, &b, 1);
        (void)n;  // a full pipe already wakes the wait
    }
}

// Async-signal-safe and never blocking: a terminal that has stopped reading
// (its output buffer full) gets what it takes at once, and its modes back.
void give_back_tty_raw() {
    const auto len = static_cast<std::size_t>(g_sig.exit_len);
    if (len > 0) {
        const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
        if (flags != -1) ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
        std::size_t off = 0;
        while (off < len) {
            const ssize_t n = ::write(STDOUT_FILENO, g_sig.exit_seq + off, len - off);
            if (n > 0)
                off += static_cast<std::size_t>(n);
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;  // full (EAGAIN), gone or failing: nothing more is sent
        }
        // The file description is shared with the shell: its flags go back.
        if (flags != -1) ::fcntl(STDOUT_FILENO, F_SETFL, flags);
    }
    if (g_sig.have_saved) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_sig.saved);
}

void reraise(int sig) {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
}

extern "C" void on_fatal(int sig) {
    const int saved_errno = errno;
    give_back_tty_raw();
    reraise(sig);
    errno = saved_errno;  // only reached for signals whose default is to ignore
}

extern "C" void on_interrupt(int) {
    const int saved_errno = errno;
    if (g_sig.brk) {
        // A second interrupt while the first is still unanswered: the
        // program is not reading keys or writing, so end it here.
        give_back_tty_raw();
        ::_exit(255);
    }
    g_sig.brk = 1;
    wake();
    errno = saved_errno;
}

extern "C" void on_flag(int sig) {
    const int saved_errno = errno;
    if (sig == SIGTSTP) g_sig.stop = 1;
    if (sig == SIGCONT) g_sig.cont = 1;
    if (sig == SIGWINCH) g_sig.winch = 1;
    wake();
    errno = saved_errno;
}

constexpr std::array FLAG_SIGNALS{SIGTSTP, SIGCONT, SIGWINCH};

void set_handler(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    ::sigaction(sig, &sa, nullptr);
}

}  // namespace

void keep_modes(const termios& modes) {
    g_sig.have_saved = 0;
    g_sig.saved = modes;
    g_sig.have_saved = 1;
}

void forget_modes() { g_sig.have_saved = 0; }

void set_exit_strings(std::string_view seq) {
    g_sig.exit_len = 0;
    const std::size_t n = seq.size() < EXIT_SEQ_MAX ? seq.size() : EXIT_SEQ_MAX - 1;
    if (n > 0) std::memcpy(g_sig.exit_seq, seq.data(), n);
    g_sig.exit_len = static_cast<sig_atomic_t>(n);
}

void set_wake_pipe(int read_fd, int write_fd) {
    g_sig.wake_write = -1;
    g_sig.wake_read = read_fd;
    g_sig.wake_write = write_fd;
}

void restore_modes() {
    if (g_sig.have_saved) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_sig.saved);
}

void install() {
    // Every signal whose default ends the program gives the terminal back
    // first. SA_RESETHAND: a fault inside the handler itself ends the
    // program at once.
    posix_signals::for_each_ending_signal(
        [](int s) { set_handler(s, on_fatal, static_cast<int>(SA_NODEFER | SA_RESETHAND)); });
    // A write past the file-size limit fails (EFBIG) into the printer's
    // whole-or-nothing path instead of ending the program half done.
    set_handler(SIGXFSZ, SIG_IGN, 0);
    // SA_RESTART keeps ncurses' own writes going; the key wait uses poll(),
    // which a signal always interrupts.
    for (int s : FLAG_SIGNALS) set_handler(s, on_flag, SA_RESTART);
    set_handler(SIGINT, on_interrupt, SA_RESTART);
}

void remove() {
    posix_signals::for_each_ending_signal([](int s) { set_handler(s, SIG_DFL, 0); });
    set_handler(SIGXFSZ, SIG_DFL, 0);
    for (int s : FLAG_SIGNALS) set_handler(s, SIG_DFL, 0);
    set_handler(SIGINT, SIG_DFL, 0);
    g_sig.brk = 0;
    g_sig.stop = 0;
    g_sig.cont = 0;
    g_sig.winch = 0;
}

bool break_pending() { return g_sig.brk != 0; }
void clear_break() { g_sig.brk = 0; }

bool take_stop() {
    if (g_sig.stop == 0) return false;
    g_sig.stop = 0;
    return true;
}

bool take_resize() {
    if (g_sig.winch == 0 && g_sig.cont == 0) return false;
    g_sig.winch = 0;
    g_sig.cont = 0;
    return true;
}

int wake_fd() { return g_sig.wake_read; }

void drain_wake() {
    char buf[64];
    while (g_sig.wake_read >= 0 && ::read(g_sig.wake_read, buf, sizeof buf) > 0) {}
}

void stop_self() {
    set_handler(SIGTSTP, SIG_DFL, 0);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(SIGTSTP);  // stops here until SIGCONT (not at all when orphaned)
    set_handler(SIGTSTP, on_flag, SA_RESTART);
    g_sig.stop = 0;
    g_sig.cont = 0;
}

}  // namespace coaxleak::term_signals
