// Stand-in flow until the full program lands: the working screen's bands in
// their colours, then wait for Q.
#include "control/driver.h"

#include "console/regions.h"

namespace coaxleak {

void run_program(Console& con, CaseData& cd, PrintService&) {
    W3(con);
    con.TEXTCOLOR(LIGHTGRAY);
    con.CLRSCR();
    W4(con);
    con.CLRSCR();
    W23(con);
    W24(con);
    W25(con);
    con.write(" Press Q to quit.");
    for (;;) {
        cd.CHOICE = upcase(con.READKEY());
        if (cd.CHOICE == 'Q') QUITPROGRAM(con);
    }
}

}  // namespace coaxleak
