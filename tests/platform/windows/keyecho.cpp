// SPDX-License-Identifier: GPL-3.0-or-later
// keyecho.exe: the Windows console backend and the console, showing each key
// as the program would read it, so an end-to-end test can read back what
// was decoded: "key 3: <code>" for a character, "key 3: 0 <scan>" for a key
// without one. "q" ends with exit code 0, Ctrl-C with 255.
#include <cstdio>
#include <string>

#include "console/Console.h"
#include "platform/windows/WinConsole.h"
#include "support/keyecho.h"

int main() {
    coaxleak::WinConsole backend;
    std::string error;
    if (!backend.start(error)) {
        std::fprintf(stderr, "keyecho: %s\n", error.c_str());
        return 1;
    }
    coaxleak::Console con(backend);
    const int code = coaxleak::testing::echo_keys(con);
    backend.finish(con);
    return code;
}
