// The solver's figures beside the model's.
#include "nec/compare.h"

#include <string>

#include "model/model.h"

namespace coaxleak {

std::vector<NecComparison> compare_with_model(const CaseData& inputs, const std::vector<double>& freqs,
                                              const NecReport& report) {
    if (freqs.size() != report.solutions.size()) {
        throw NecOutputError{"unexpected solver output: " + std::to_string(report.solutions.size()) +
                             " frequencies solved, " + std::to_string(freqs.size()) + " asked for"};
    }
    std::vector<NecComparison> rows;
    rows.reserve(freqs.size());
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        NecComparison c;
        c.model = inputs;
        c.model.F = freqs[i];
        CALCULATE(c.model);
        c.nec = report.solutions[i];
        c.nec_swr = feed_swr(c.nec.z_feed.real(), c.nec.z_feed.imag()).SWR;
        const double i0 = std::abs(c.nec.i_feed);
        c.nec_i2 = std::abs(c.nec.i_right) / i0;
        c.nec_i3 = std::abs(c.nec.i_braid_top) / i0;
        c.nec_i3_foot = std::abs(c.nec.i_braid_foot) / i0;
        rows.push_back(c);
    }
    return rows;
}

}  // namespace coaxleak
