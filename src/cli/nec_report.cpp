// SPDX-License-Identifier: GPL-3.0-or-later
// The report of `nec --run`.
#include "cli/nec_report.h"

#include <cstdio>

#include "cli/format.h"
#include "cli/options.h"

namespace coaxleak::cli {

using namespace coaxleak::nec;

std::string format_comparison(const std::vector<NecComparison>& rows, const NecLayout& lay, bool csv,
                              const Impedance* z0) {
    std::string o;
    if (csv) {
        o += z0 != nullptr ? "F,MODEL_R5,MODEL_X5,NEC_R,NEC_X,MODEL_SWR_Z0,NEC_SWR_Z0,MODEL_I2,"
                           : "F,MODEL_R5,MODEL_X5,NEC_R,NEC_X,MODEL_SWR,NEC_SWR,MODEL_I2,";
        o += "NEC_I2,MODEL_I3,NEC_I3,NEC_I3_FOOT,"
             "MODEL_I3MAX,NEC_I3MAX,MODEL_S_I3MAX,NEC_S_I3MAX,MODEL_I_SHACK,NEC_I_SHACK\n";
        for (const NecComparison& c : rows) {
            const double v[] = {c.model.F,
                                c.model.R5,
                                c.model.X5,
                                c.nec.z_feed.real(),
                                c.nec.z_feed.imag(),
                                c.model.SWR,
                                c.nec_swr,
                                c.model.I2,
                                c.nec_i2,
                                c.model.I3,
                                c.nec_i3,
                                c.nec_i3_foot,
                                c.braid.I3MAX,
                                c.nec_i3max,
                                c.braid.S_I3MAX,
                                c.nec_s_i3max,
                                c.braid.I_SHACK,
                                c.nec_i3_foot};
            for (std::size_t k = 0; k < std::size(v); ++k) {
                if (k != 0) o += ',';
                append_short(o, v[k]);
            }
            o += '\n';
        }
        return o;
    }
    char buf[256];
    std::snprintf(
        buf, sizeof buf,
        "NEC-2 cross-check: %d segments (%d per half-dipole, %d on the braid), perfect ground, copper wires\n",
        lay.total_segments(), lay.seg_half, lay.seg_braid);
    o += buf;
    const std::string line = z0 != nullptr ? z0_text(*z0) : std::string("75 - j2 ohms");
    o += "Feed impedance in ohms; SWR on the " + line.substr(0, line.size() - 5) +
         " ohm line; currents relative to the source current.\n";
    o += "                 feed impedance                    SWR             I2 (right)       I3 (braid)    I3 foot\n";
    o += "   F MHz      model R + jX         NEC R + jX      model    NEC     model   NEC     model   NEC     NEC\n";
    for (const NecComparison& c : rows) {
        std::snprintf(buf, sizeof buf,
                      "%8.4f %9.2f %+9.2fj %9.2f %+9.2fj %7.3f %7.3f  %6.4f %6.4f  %6.4f %6.4f  %6.4f\n", c.model.F,
                      c.model.R5, c.model.X5, c.nec.z_feed.real(), c.nec.z_feed.imag(), c.model.SWR, c.nec_swr,
                      c.model.I2, c.nec_i2, c.model.I3, c.nec_i3, c.nec_i3_foot);
        o += buf;
    }
    o += "\nBraid currents along the coax, relative to the source current: the largest (NEC: its largest segment\n";
    o += "current), where it flows in metres down the braid from the feed point, and the current at the ground.\n";
    o += "   F MHz     I3MAX model   NEC     at m model    NEC     I shack model   NEC\n";
    for (const NecComparison& c : rows) {
        std::snprintf(buf, sizeof buf, "%8.4f        %6.4f  %6.4f    %9.2f  %9.2f         %6.4f  %6.4f\n", c.model.F,
                      c.braid.I3MAX, c.nec_i3max, c.braid.S_I3MAX, c.nec_s_i3max, c.braid.I_SHACK, c.nec_i3_foot);
        o += buf;
    }
    return o;
}

}  // namespace coaxleak::cli
