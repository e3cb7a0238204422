// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the solver's printout back: the segment count, the junctions of
// several wires, and at each frequency the feed figures and the currents of
// the segments next to the junction and on the ground. Pure: the printout
// comes line by line, from a stream or a string, and only the figures used
// are kept, so a printout of any length is read in constant memory.
#include <complex>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "nec/deck.h"

namespace coaxleak::nec {

// What the solver reports at one frequency.
struct NecSolution {
    double freq_mhz = 0;
    std::complex<double> z_feed;        // source segment impedance, ohms
    std::complex<double> i_feed;        // source current, A
    std::complex<double> i_right;       // right half, segment next to the junction
    std::complex<double> i_braid_top;   // braid, segment next to the junction
    std::complex<double> i_braid_foot;  // braid, segment on the ground
    double i_braid_max = 0;             // largest current magnitude on any braid segment, A
    int braid_max_segment = 0;          // the segment that carries it
};

struct NecReport {
    int total_segments = 0;
    // Every multiple-wire junction: signed segment numbers (minus for a
    // segment's first end, plus for its second end).
    std::vector<std::vector<int>> junctions;
    std::vector<NecSolution> solutions;  // in frequency order
};

// Output of the solver that cannot be read: the message says what is missing.
struct NecOutputError {
    std::string message;
};

// Longest line of a printout that is read; the rest of a longer line is
// skipped (the solver's lines are about 130 characters).
inline constexpr std::size_t NEC_MAX_LINE = 4096;

// Reads the solver's printed output for a deck of layout LAY. Throws
// NecOutputError when a section is missing or malformed, when the segment
// count differs from LAY's, or when a frequency lacks its feed or currents.
//
// The junction table is read by its columns: after the junction's number in
// the first 14 columns, each segment number takes 5, so that "-505-1009" is
// the two segments -505 and -1009.
NecReport parse_nec_output(std::istream& printout, const NecLayout& lay);
NecReport parse_nec_output(std::string_view printout, const NecLayout& lay);

// True when REPORT has the one three-wire junction of LAY: the source
// segment's second end with the first ends of the right half and the braid.
bool has_three_wire_junction(const NecReport& report, const NecLayout& lay);

// Reads IN line by line (without the newline, or a carriage return before
// it), each cut to NEC_MAX_LINE characters, calling EACH on every one; a last
// line without a newline counts when it is not empty.
void for_each_line(std::istream& in, const std::function<void(std::string_view)>& each);

}  // namespace coaxleak::nec
