// coaxleak.exe: how much of a dipole's radiation comes from its coax braid,
// in the Windows console.
#include <cstdio>
#include <string>

#include "console/Console.h"
#include "model/CaseData.h"
#include "platform/windows/WinConsole.h"
#include "platform/windows/WinPrinter.h"
#include "program/driver.h"

int main() {
    coaxleak::WinConsole console;
    std::string error;
    if (!console.start(error)) {
        std::fprintf(stderr, "coaxleak: %s\n", error.c_str());
        return 1;
    }
    coaxleak::Console con(console);
    coaxleak::CaseData cd;
    coaxleak::WinPrinter printer;
    int code = 0;
    try {
        coaxleak::run_program(con, cd, printer);
    } catch (const coaxleak::ProgramExit& e) {
        code = e.code;
    }
    console.finish(con, code);
    return code;
}
