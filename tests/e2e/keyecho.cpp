// SPDX-License-Identifier: GPL-3.0-or-later
// keyecho: the real terminal backend and console, showing each key as the
// program would read it, so an end-to-end test can read back what was
// decoded. One numbered line per key: "key 3: <code>" for a character,
// "key 3: 0 <scan>" for a key without one. "q" ends with exit code 0, Ctrl-C with 255.
#include <cstdio>
#include <string>

#include "console/Console.h"
#include "platform/posix/Terminal.h"
#include "support/keyecho.h"

int main() {
    coaxleak::Terminal term;
    std::string error;
    if (!term.start(error)) {
        std::fprintf(stderr, "keyecho: %s\n", error.c_str());
        return 1;
    }
    coaxleak::Console con(term);
    const int code = coaxleak::testing::echo_keys(con);
    term.finish(con);
    return code;
}
