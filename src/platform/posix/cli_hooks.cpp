// SPDX-License-Identifier: GPL-3.0-or-later
// coaxleak-cli's few needs of the system: Ctrl-C as a request to stop, and
// whether stderr is a terminal.
#include <signal.h>
#include <unistd.h>

#include "cli/terminal_hooks.h"

namespace coaxleak::cli {

namespace {

std::atomic<bool>* g_flag = nullptr;

extern "C" void on_interrupt(int sig) {
    if (g_flag->load()) {
        // A second Ctrl-C: the run did not stop in time; end now.
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    g_flag->store(true);
}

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

bool stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace coaxleak::cli
