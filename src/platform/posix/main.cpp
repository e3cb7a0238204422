// coaxleak: how much of a dipole's radiation comes from its coax braid.
#include <cstdio>
#include <string>

#include "console/Console.h"
#include "platform/posix/Terminal.h"
#include "program/driver.h"
#include "platform/posix/spooler.h"
#include "model/CaseData.h"

int main() {
    coaxleak::Terminal term;
    std::string error;
    if (!term.start(error)) {
        std::fprintf(stderr, "coaxleak: %s\n", error.c_str());
        return 1;
    }
    coaxleak::Console con(term);
    coaxleak::CaseData cd;
    coaxleak::SpoolerPrinter printer;
    int code = 0;
    try {
        coaxleak::run_program(con, cd, printer);
    } catch (const coaxleak::ProgramExit& e) {
        code = e.code;
    }
    term.finish(con, code);
    return code;
}
