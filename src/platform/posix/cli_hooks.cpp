// SPDX-License-Identifier: GPL-3.0-or-later
// coaxleak-cli's few needs of the system: Ctrl-C as a request to stop, the
// other ending signals, and whether stderr is a terminal.
#include <signal.h>
#include <unistd.h>

#include "cmdline/terminal_hooks.h"
#include "platform/posix/ending_signals.h"
#include "platform/posix/output_file.h"

namespace coaxleak::cmdline {

namespace {

std::atomic<bool>* g_flag = nullptr;

void end_by(int sig) {
    // Only the program's own temporary files go; then the default action,
    // so the caller sees the signal as before (SIGPIPE's quiet end too).
    remove_output_temporaries();
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
}

extern "C" void on_interrupt(int sig) {
    if (g_flag->load()) {
        // A second Ctrl-C: the run did not stop in time; end now.
        end_by(sig);
        return;
    }
    g_flag->store(true);
}

extern "C" void on_ending(int sig) { end_by(sig); }

}  // namespace

void catch_interrupt(std::atomic<bool>& flag) {
    static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");
    g_flag = &flag;
    struct sigaction sa {};
    sa.sa_handler = on_interrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
}

void catch_ending_signals() {
    posix_signals::for_each_ending_signal([](int sig) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
            return;  // ignored by whoever started us (nohup): stays ignored
        }
        struct sigaction sa {};
        sa.sa_handler = on_ending;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER | SA_RESTART);
        sigaction(sig, &sa, nullptr);
    });
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGXFSZ, &ign, nullptr);
}

bool stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace coaxleak::cmdline
