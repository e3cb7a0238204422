// keyecho.exe: the Windows console backend and the console, showing each key
// as the program would read it, so an end-to-end test can read back what
// was decoded: "key 3: <code>" for a character, "key 3: 0 <scan>" for a key
// without one. "q" ends with exit code 0, Ctrl-C with 255.
#include <cstdio>
#include <string>

#include "console/Console.h"
#include "platform/windows/WinConsole.h"

int main() {
    coaxleak::WinConsole backend;
    std::string error;
    if (!backend.start(error)) {
        std::fprintf(stderr, "keyecho: %s\n", error.c_str());
        return 1;
    }
    coaxleak::Console con(backend);
    int code = 0;
    try {
        con.writeln("keyecho ready");
        for (unsigned n = 1;; ++n) {
            const char c = con.READKEY();
            char line[32];
            if (c == 0) {
                const auto scan = static_cast<unsigned char>(con.READKEY());
                std::snprintf(line, sizeof line, "key %u: 0 %u", n, static_cast<unsigned>(scan));
            } else {
                std::snprintf(line, sizeof line, "key %u: %u", n, static_cast<unsigned>(static_cast<unsigned char>(c)));
            }
            con.writeln(line);
            if (c == 'q') throw coaxleak::ProgramExit{0};
        }
    } catch (const coaxleak::ProgramExit& e) {
        code = e.code;
    }
    backend.finish(con, code);
    return code;
}
