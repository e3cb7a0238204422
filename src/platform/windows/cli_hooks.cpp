// SPDX-License-Identifier: GPL-3.0-or-later
// coaxleak-cli's few needs of Windows: Ctrl-C and Ctrl-Break as a request to
// stop, whether stderr is a console, and output with LF line ends.
#include <fcntl.h>
#include <io.h>
#include "platform/windows/windows_api.h"

#include <cstdio>

#include "cmdline/terminal_hooks.h"
#include "platform/windows/output_file.h"

namespace coaxleak::cmdline {

namespace {

std::atomic<bool>* g_flag = nullptr;

BOOL WINAPI on_ctrl(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) {
        // The window closed, the user logging off, the system shutting
        // down: the program is ended after this, its temporary files first.
        if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
            remove_output_temporaries();
        return FALSE;
    }
    // A second one: the run did not stop in time; the system's handler
    // ends the program, its temporary files removed first.
    if (g_flag == nullptr || g_flag->load()) {
        remove_output_temporaries();
        return FALSE;
    }
    g_flag->store(true);
    return TRUE;
}

// CSV, JSON, tables and messages with LF line ends, byte for byte as on
// Linux, whatever the console or a pipe would make of them: the C runtime's
// text mode would write CR LF.
struct LfOutput {
    LfOutput() {
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
    }
} lf_output;

}  // namespace

void catch_interrupt(std::atomic<bool>& flag) {
    g_flag = &flag;
    SetConsoleCtrlHandler(on_ctrl, TRUE);
}

// Windows has no signals to catch beyond the console's events, which the
// handler above takes as soon as Ctrl-C is caught; here it is set alone for a
// program that asks for the ending events only.
void catch_ending_signals() { SetConsoleCtrlHandler(on_ctrl, TRUE); }

bool stderr_is_terminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace coaxleak::cmdline
