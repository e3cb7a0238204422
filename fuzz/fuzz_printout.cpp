// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for reading the NEC-2 solver's printout back: whatever the
// solver (or something in its place) prints, the reader either returns a
// report or throws its own NecOutputError; nothing else escapes it (an
// uncaught exception or a sanitizer report is a finding). A report it
// returns is consistent with the deck it was read for.
//
// Input: the printout's text, read for the deck of the first worked example
// at 7.1 MHz (the seeds are the real solver's printouts of that deck, whole
// and cut). The same text read through a stream and as one string must give
// the same outcome.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "model/CaseData.h"
#include "nec/deck.h"
#include "nec/printout.h"

namespace {

using namespace coaxleak;
using namespace coaxleak::nec;

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "INVARIANT FAILED: %s: %s\n", what, detail.c_str());
    std::abort();
}

const NecLayout& layout() {
    static const NecLayout lay = [] {
        CaseData cd;
        cd.L = 20;
        cd.DIA = 2;
        cd.H = 10;
        cd.DIA2 = 6.4;
        cd.RG = 10;
        cd.F = 7.1;
        return nec_layout(cd, 7.1);
    }();
    return lay;
}

void check(const NecReport& rep, const NecLayout& lay) {
    if (rep.total_segments != lay.total_segments()) {
        fail("segment count",
             std::to_string(rep.total_segments) + " for a deck of " + std::to_string(lay.total_segments()));
    }
    if (rep.solutions.empty()) fail("a report without a solution", "");
    for (const std::vector<int>& j : rep.junctions) {
        if (j.empty()) fail("an empty junction", "");
    }
    for (const NecSolution& s : rep.solutions) {
        const int seg = s.braid_max_segment;
        if (seg != 0 && (seg < lay.braid_top_segment() || seg > lay.braid_foot_segment())) {
            fail("the braid's largest current on a segment off the braid", std::to_string(seg));
        }
        // The largest braid current is at least each braid current kept.
        for (const std::complex<double> i : {s.i_braid_top, s.i_braid_foot}) {
            const double m = std::abs(i);
            if (!std::isnan(m) && m > s.i_braid_max) {
                fail("a braid current above the largest", std::to_string(m) + " > " + std::to_string(s.i_braid_max));
            }
        }
        if (s.i_braid_max < 0) fail("a negative current magnitude", std::to_string(s.i_braid_max));
    }
}

// "ok" or the error's message.
std::string outcome(const std::string& text, bool as_stream) {
    try {
        NecReport rep;
        if (as_stream) {
            std::istringstream in(text);
            rep = parse_nec_output(in, layout());
        } else {
            rep = parse_nec_output(std::string_view(text), layout());
        }
        check(rep, layout());
        return "ok";
    } catch (const NecOutputError& e) {
        if (e.message.empty()) fail("an error without a message", "");
        return e.message;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string a = outcome(text, false);
    const std::string b = outcome(text, true);
    if (a != b) fail("a string and a stream read differently", a + " | " + b);
    return 0;
}
