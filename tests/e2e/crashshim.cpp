// SPDX-License-Identifier: GPL-3.0-or-later
// crashshim: loaded into the program with LD_PRELOAD by the start-up crash
// test, it stands in for one ncurses call of the terminal's set-up and makes
// the program crash there, as a corrupted terminal description can:
// COAXLEAK_CRASH_IN=raw crashes just after raw() changed the terminal's
// modes, COAXLEAK_CRASH_IN=start_color inside start_color(). Any other value
// passes the calls through.
#include <dlfcn.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>

namespace {

bool crash_in(const char* name) {
    const char* which = std::getenv("COAXLEAK_CRASH_IN");
    return which != nullptr && std::strcmp(which, name) == 0;
}

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int raw() {
    const int r = next<int (*)()>("raw")();
    if (crash_in("raw")) ::raise(SIGSEGV);
    return r;
}

extern "C" int start_color() {
    if (crash_in("start_color")) ::raise(SIGSEGV);
    return next<int (*)()>("start_color")();
}
