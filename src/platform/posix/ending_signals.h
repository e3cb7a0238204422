// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The signals whose default action ends the process, for the handlers of
// both programs that clean up before they let it happen. SIGINT, which each
// program answers in its own way, is not among them; neither is SIGXFSZ,
// which both ignore so that a write past the file-size limit fails with
// EFBIG into the program's own error path instead of ending it half done;
// nor SIGKILL and SIGSTOP, which cannot be caught.
#include <signal.h>

#include <array>

namespace coaxleak::posix_signals {

inline constexpr std::array ENDING_SIGNALS{
    // asked to end, or the terminal gone
    SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
    // faults
    SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

// The faults among them: raised by the program's own instruction, never
// held back (a fault held would only come again at once).
inline bool is_fault(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP || sig == SIGSYS;
}

// Calls F for every signal above and every real-time signal (whose default
// also ends the process).
template <class F>
void for_each_ending_signal(F f) {
    for (int s : ENDING_SIGNALS) f(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s);
}

}  // namespace coaxleak::posix_signals
