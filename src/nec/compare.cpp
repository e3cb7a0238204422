// SPDX-License-Identifier: GPL-3.0-or-later
// The solver's figures beside the model's.
#include "nec/compare.h"

#include <string>

#include "model/feed.h"
#include "model/model.h"

namespace coaxleak::nec {

namespace {

// Each solution beside the model at FREQS[i], the model's braid along PATH
// with CHOKE on it; with LAY, where the solver's largest braid current flows.
std::vector<NecComparison> compare_rows(const CaseData& inputs, const std::vector<double>& freqs,
                                        const NecReport& report, const NecLayout* lay, const BraidPath& path,
                                        const BraidChoke* choke, const Junction* junction) {
    // Rows are paired by index alone, so a missing solution would set later ones beside the wrong
    // frequency.
    if (freqs.size() != report.solutions.size()) {
        throw NecOutputError{"unexpected solver output: " + std::to_string(report.solutions.size()) +
                             " frequencies solved, " + std::to_string(freqs.size()) + " asked for"};
    }
    std::vector<NecComparison> rows;
    rows.reserve(freqs.size());
    // Declared outside the loop so that both field calls share one cache across all the
    // frequencies.
    FieldCache cache;
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        NecComparison c;
        c.model = inputs;
        // Must precede the model calls, which work at the frequency held in the row; the F that
        // came with the inputs is overwritten.
        c.model.F = freqs[i];
        // Route down without a choke: CALCULATE's figures, bit for bit.
        calculate_route(c.model, path, choke, c.braid);
        // The route's figures come first, since the field junction is applied on top of them. A
        // null junction skips both branches and leaves u3_field NaN.
        if (junction != nullptr && *junction == Junction::field) {
            FieldFigures ff;
            calculate_field(c.model, path, choke, ff, &cache);
            apply_field(c.model, c.braid, ff);
            c.u3_field = ff.U3_FIELD;
        } else if (junction != nullptr) {
            c.u3_field = line_field_share(c.model, path, c.braid, &cache);
        }
        c.nec = report.solutions[i];
        // The solver's impedance goes through the model's own SWR rule, so the two SWRs differ
        // only through the impedances.
        c.nec_swr = feed_swr(c.nec.z_feed.real(), c.nec.z_feed.imag()).SWR;
        // Dividing by the source current makes the solver's currents comparable with the model's
        // whatever the drive: 0.005 A on the braid for 0.02 A at the source gives 0.25.
        const double i0 = std::abs(c.nec.i_feed);
        c.nec_i2 = std::abs(c.nec.i_right) / i0;
        c.nec_i3 = std::abs(c.nec.i_braid_top) / i0;
        c.nec_i3_foot = std::abs(c.nec.i_braid_foot) / i0;
        c.nec_i3max = c.nec.i_braid_max / i0;
        // Segment 0 means that no largest segment was found; the distance then stays 0, as it does
        // without a layout.
        if (lay != nullptr && c.nec.braid_max_segment != 0)
            c.nec_s_i3max = lay->braid_distance(c.nec.braid_max_segment);
        rows.push_back(c);
    }
    return rows;
}

}  // namespace

std::vector<NecComparison> compare_with_model(const CaseData& inputs, const std::vector<double>& freqs,
                                              const NecReport& report) {
    // Without a layout or junction, nec_s_i3max keeps its 0 and u3_field its NaN.
    return compare_rows(inputs, freqs, report, nullptr, BraidPath{}, nullptr, nullptr);
}

std::vector<NecComparison> compare_with_model(const CaseData& inputs, const std::vector<double>& freqs,
                                              const NecReport& report, const NecLayout& lay, const BraidPath& path,
                                              const BraidChoke* choke, const Junction* junction) {
    return compare_rows(inputs, freqs, report, &lay, path, choke, junction);
}

void swr_against(std::vector<NecComparison>& rows, Impedance z0) {
    for (NecComparison& c : rows) {
        // Works from the stored impedances and replaces nothing but the two SWRs, so it can be
        // called again with another z0.
        c.model.SWR = feed_swr(c.model.R5, c.model.X5, z0).SWR;
        c.nec_swr = feed_swr(c.nec.z_feed.real(), c.nec.z_feed.imag(), z0).SWR;
    }
}

}  // namespace coaxleak::nec
