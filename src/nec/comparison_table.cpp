// SPDX-License-Identifier: GPL-3.0-or-later
#include "nec/comparison_table.h"

#include <cstdio>

#include "text/record.h"

namespace coaxleak::nec {

// Prints comparison rows as fixed-width text: feed impedance and SWR, currents at the junction,
// currents along the braid and, on request, the braid's share of the radiated power. Each block
// walks the same rows in the same order, so a frequency keeps its place throughout. Nothing is
// computed or converted here: the line name and the unit flag change only the wording, so the rows
// must already hold matching SWRs and distances.
std::string comparison_table(const std::vector<NecComparison>& rows, const NecLayout& lay, const std::string& line,
                             bool feet, const char* junction) {
    std::string o;
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "NEC-2 cross-check: %d segments (%d per half-dipole, %d on the braid), perfect ground, copper wires",
                  lay.total_segments(), lay.seg_half, lay.seg_braid);
    // Wrapped after formatting because the width of the segment counts varies.
    append_wrapped(o, buf, 80);
    o += "Feed impedance in ohms; SWR on the " + line + " line.\n";
    o += "                 feed impedance                    SWR\n";
    o += "   F MHz      model R + jX         NEC R + jX      model    NEC\n";
    for (const NecComparison& c : rows) {
        // The plus flag makes the sign of the reactance serve as the operator in R + jX: 73.1 and
        // -4.25 print as 73.10 and -4.25j. Widths are minimums, so a larger figure pushes its row
        // out of line but is not cut.
        std::snprintf(buf, sizeof buf, "%8.4f %9.2f %+9.2fj %9.2f %+9.2fj %7.3f %7.3f\n", c.model.F, c.model.R5,
                      c.model.X5, c.nec.z_feed.real(), c.nec.z_feed.imag(), c.model.SWR, c.nec_swr);
        o += buf;
    }
    o += "\nCurrents at the junction relative to the source current (NEC: the segments next\n"
         "to it), and NEC's braid current at its foot.\n";
    o += "           I2 (right)     I3 (braid)   I3 foot\n";
    o += "   F MHz   model    NEC   model    NEC     NEC\n";
    for (const NecComparison& c : rows) {
        // The model's currents are printed undivided beside the solver's ratios, so they must
        // already be relative to the source current.
        std::snprintf(buf, sizeof buf, "%8.4f  %6.4f %6.4f  %6.4f %6.4f  %6.4f\n", c.model.F, c.model.I2, c.nec_i2,
                      c.model.I3, c.nec_i3, c.nec_i3_foot);
        o += buf;
    }
    o += "\nBraid currents along the coax, relative to the source current: the largest (NEC:\n"
         "its largest segment current), where it flows in ";
    o += feet ? "feet" : "metres";
    o += " down the braid from the\nfeed point, and the current at the ground.\n";
    o += feet ? "   F MHz     I3MAX model   NEC    at ft model    NEC     I shack model   NEC\n"
              : "   F MHz     I3MAX model   NEC     at m model    NEC     I shack model   NEC\n";
    for (const NecComparison& c : rows) {
        // The solver's foot current appears a second time, now as the counterpart of the model's
        // I_SHACK.
        std::snprintf(buf, sizeof buf, "%8.4f        %6.4f  %6.4f    %9.2f  %9.2f         %6.4f  %6.4f\n", c.model.F,
                      c.braid.I3MAX, c.nec_i3max, c.braid.S_I3MAX, c.nec_s_i3max, c.braid.I_SHACK, c.nec_i3_foot);
        o += buf;
    }
    // A non-null name only switches this block on; rows compared without a junction would print
    // NaN here.
    if (junction != nullptr) {
        o += "\nThe model's junction: ";
        o += junction;
        o += ". The braid's share of the radiated power from the far field of the model's currents:\n";
        o += "   F MHz   U3_FIELD %\n";
        for (const NecComparison& c : rows) {
            std::snprintf(buf, sizeof buf, "%8.4f   %10.4f\n", c.model.F, c.u3_field);
            o += buf;
        }
    }
    return o;
}

}  // namespace coaxleak::nec
