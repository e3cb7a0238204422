// SPDX-License-Identifier: GPL-3.0-or-later
// coaxleak-cli: the feedline radiation model for scripts.
#include <atomic>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/app.h"
#include "cli/output_file.h"
#include "cli/terminal_hooks.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    static std::atomic<bool> interrupted{false};
    coaxleak::cli::catch_interrupt(interrupted);
    coaxleak::cli::catch_ending_signals();
    coaxleak::cli::RunControl control;
    control.interrupted = &interrupted;
    control.progress_terminal = coaxleak::cli::stderr_is_terminal();
    coaxleak::cli::Output out(&coaxleak::cli::write_standard_output);
    const int rc = coaxleak::cli::run_cli(args, out, std::cerr, control);
    if (!out.finish()) {
        std::cerr << "coaxleak-cli: error: cannot write the output: " << out.reason() << '\n';
        return 1;
    }
    return rc;
}
