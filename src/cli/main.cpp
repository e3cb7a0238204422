// SPDX-License-Identifier: GPL-3.0-or-later
// coaxleak-cli: the feedline radiation model for scripts.
#include <atomic>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/app.h"
#include "cmdline/output_target.h"
#include "cmdline/terminal_hooks.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    static std::atomic<bool> interrupted{false};
    coaxleak::cmdline::catch_interrupt(interrupted);
    coaxleak::cmdline::catch_ending_signals();
    coaxleak::cmdline::RunControl control;
    control.interrupted = &interrupted;
    control.progress_terminal = coaxleak::cmdline::stderr_is_terminal();
    coaxleak::cmdline::Output out(&coaxleak::cmdline::write_standard_output);
    const int rc = coaxleak::cli::run_cli(args, out, std::cerr, control);
    if (!out.finish()) {
        std::cerr << "coaxleak-cli: error: cannot write the output: " << out.reason() << '\n';
        return 1;
    }
    return rc;
}
