// SPDX-License-Identifier: GPL-3.0-or-later
// coaxleak.exe: how much of a dipole's radiation comes from its coax braid,
// in the Windows console.
#include <cstdio>
#include <string>

#include "model/CaseData.h"
#include "platform/windows/WinConsole.h"
#include "platform/windows/WinPrinter.h"
#include "program/arguments.h"
#include "program/driver.h"

int main(int argc, char** argv) {
    // --help and --version are answered before the console is touched.
    int code = 0;
    if (!coaxleak::start_from_arguments(argc, argv, COAXLEAK_VERSION, code)) return code;

    coaxleak::WinConsole console;
    std::string error;
    if (!console.start(error)) {
        std::fprintf(stderr, "coaxleak: %s\n", error.c_str());
        return 1;
    }
    coaxleak::CaseData cd;
    coaxleak::WinPrinter printer;
    return coaxleak::run_edition(console, cd, printer);
}
