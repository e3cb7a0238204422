// SPDX-License-Identifier: GPL-3.0-or-later
// coaxleak in a web page: the page calls coaxleak_run() (asynchronously: it
// waits for keys without blocking the page) once for each run of the
// program, which starts fresh every time.
#include <emscripten.h>

#include "console/Console.h"
#include "model/CaseData.h"
#include "platform/web/WebKeys.h"
#include "platform/web/WebPrinter.h"
#include "program/driver.h"

extern "C" EMSCRIPTEN_KEEPALIVE int coaxleak_run() {
    coaxleak::CaseData cd;
    coaxleak::WebKeys keys(cd);
    coaxleak::Console con(keys);
    coaxleak::WebPrinter printer;
    int code = 0;
    try {
        coaxleak::run_program(con, cd, printer);
    } catch (const coaxleak::ProgramExit& e) {
        code = e.code;
    }
    keys.present(con);
    return code;
}
