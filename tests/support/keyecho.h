// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The key-echo loop of the keyecho helper programs (one per edition's
// backend): each key as the program would read it, one numbered line per
// key — "key 3: <code>" for a character, "key 3: 0 <scan>" for a key without
// one — so an end-to-end test can read back what was decoded. "q" ends with
// exit code 0, Ctrl-C with 255. Returns the exit code.
#include <cstdio>

#include "console/Console.h"

namespace coaxleak::testing {

inline int echo_keys(Console& con) {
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
            if (c == 'q') throw ProgramExit{0};
        }
    } catch (const ProgramExit& e) {
        return e.code;
    }
}

}  // namespace coaxleak::testing
