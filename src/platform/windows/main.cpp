// coaxleak.exe: how much of a dipole's radiation comes from its coax braid,
// in the Windows console.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"
#include "model/CaseData.h"
#include "platform/windows/WinConsole.h"
#include "platform/windows/WinPrinter.h"
#include "program/arguments.h"
#include "program/driver.h"

int main(int argc, char** argv) {
    // --help and --version are answered before the console is touched.
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const coaxleak::ArgumentsAnswer answer = coaxleak::read_arguments(args, COAXLEAK_VERSION);
    if (!answer.start) {
        std::fputs(answer.out.c_str(), stdout);
        std::fputs(answer.err.c_str(), stderr);
        if (std::fflush(stdout) != 0) return 1;
        return answer.exit_code;
    }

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
