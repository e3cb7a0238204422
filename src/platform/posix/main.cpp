// SPDX-License-Identifier: GPL-3.0-or-later
// coaxleak: how much of a dipole's radiation comes from its coax braid.
#include <cstdio>
#include <string>

#include "model/CaseData.h"
#include "platform/posix/Terminal.h"
#include "platform/posix/spooler.h"
#include "program/arguments.h"
#include "program/driver.h"
#include "text/escape.h"

int main(int argc, char** argv) {
    // --help and --version are answered before the terminal is touched.
    int code = 0;
    if (!coaxleak::start_from_arguments(argc, argv, COAXLEAK_VERSION, code)) return code;

    coaxleak::Terminal term;
    std::string error;
    if (!term.start(error)) {
        // The message may hold text from outside (TERM names any bytes):
        // escaped and cut as coaxleak-cli's messages are.
        std::fprintf(stderr, "coaxleak: %s\n", coaxleak::text::escape_text(error, 400, false).c_str());
        return 1;
    }
    coaxleak::CaseData cd;
    coaxleak::SpoolerPrinter printer;
    printer.after_each_print([&term] { term.repaint_all(); });
    return coaxleak::run_edition(term, cd, printer);
}
