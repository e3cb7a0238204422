// SPDX-License-Identifier: GPL-3.0-or-later
// The NEC-2 card deck of a case.
#include "nec/deck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace coaxleak::nec {

namespace {

// Divided by a frequency in MHz this gives the wavelength in metres: 300 / 30 is 10 m.
constexpr double WAVE_SPEED = 300;  // m/us, as in the model

// Segments of at most TARGET on LENGTH, at least NEC_MIN_SEGMENTS; as a
// double, since a structure far beyond the limit needs more than an int holds.
double segments_for(double length, double target) { return segments_needed(length, target, NEC_MIN_SEGMENTS); }

// A count of segments as a whole number, or with an exponent past 10^15.
std::string count_text(double n) {
    // Below 10^15 the text has at most 16 digits, so the buffer has room to spare; "%.3g" keeps
    // larger counts short.
    char buf[64];
    std::snprintf(buf, sizeof buf, n < 1e15 ? "%.0f" : "%.3g", n);
    return buf;
}

}  // namespace

// Ten significant digits without trailing zeros: 5.8e7 comes out as 58000000 and 0.5 as 0.5. A
// failed format gives an empty string, since a negative count must not become a length.
std::string card_number(double v) {
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%.10g", v);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// An empty BraidPath and the default limit NEC_MAX_SEGMENTS go to the full version below.
NecLayout nec_layout(const CaseData& cd, double highest_mhz) { return nec_layout(cd, highest_mhz, BraidPath{}); }

// Starts from height over the segment count, which is also the result when the layout lists no
// braid wires, and then takes the least over each wire's own segment length.
double NecLayout::braid_segment_length() const {
    double shortest = height / seg_braid;
    for (std::size_t k = 0; k < braid.count; ++k) {
        shortest = std::min(shortest, braid.wire[k].length / braid.wire[k].segments);
    }
    return shortest;
}

// Walks down the wires, taking each one's segments off N until N falls inside one. With seg_half
// 50 and braid wires of 10 and 20 segments, segment 115 gives n = 15, passes the first wire and
// becomes segment 5 of the second. A number past the foot gives the full braid length.
double NecLayout::braid_distance(int seg) const {
    int n = seg - braid_top_segment() + 1;  // 1-based among the braid's segments
    for (std::size_t k = 0; k < braid.count; ++k) {
        if (n <= braid.wire[k].segments) return braid.centre_of(k, n);
        n -= braid.wire[k].segments;
    }
    return braid.length();
}

// Counts segments as doubles, tests the total, and only then narrows to int, because converting a
// double that an int cannot hold is undefined. HIGHEST_MHZ is a divisor and must be above zero.
NecLayout nec_layout(const CaseData& cd, double highest_mhz, const BraidPath& path, int max_segments) {
    NecLayout lay;
    lay.half = cd.L / 2;
    lay.height = cd.H;
    // A diameter in millimetres to a radius in metres: 2 mm gives 0.001 m.
    lay.wire_radius = cd.DIA / 2000;
    lay.braid_radius = cd.DIA2 / 2000;
    // At 30 MHz this is 300 / 30 / 160 = 0.0625 m, so a half-dipole of 5 m takes 80 segments.
    const double target = WAVE_SPEED / highest_mhz / NEC_SEGMENTS_PER_WAVELENGTH;
    const double seg_half = segments_for(lay.half, target);
    lay.braid = braid_wires(path, cd.H, target, NEC_MIN_SEGMENTS);
    double seg_braid = 0;
    // Each wire is rounded and held to the minimum separately, so three short braid wires still
    // count 15 segments, not 5.
    for (std::size_t k = 0; k < lay.braid.count; ++k) {
        seg_braid += segments_for(lay.braid.wire[k].length, target);
    }
    const double total = 2 * seg_half + seg_braid;
    // Written as a negation so that a NaN total is refused too.
    if (!(total <= max_segments)) {
        throw NecInputError{"nec: the structure needs " + count_text(total) + " segments at " +
                            card_number(highest_mhz) + " MHz, more than the " + std::to_string(max_segments) +
                            (max_segments == NEC_MAX_SEGMENTS ? " a run may have" : " a deck may have")};
    }
    // Both counts are now within MAX_SEGMENTS, itself an int, so the casts cannot overflow.
    lay.seg_half = static_cast<int>(seg_half);
    lay.seg_braid = static_cast<int>(seg_braid);
    return lay;
}

// Each length is set against its own radius, as dipole and braid may differ in both; the thinner
// margin decides. A 0.0625 m segment on a 0.001 m radius gives 62.5.
double nec_thinness(const NecLayout& lay) {
    return std::min(lay.half_segment_length() / lay.wire_radius, lay.braid_segment_length() / lay.braid_radius);
}

std::vector<double> nec_frequencies(const analysis::Range& freq) {
    // A spot list, when present, takes precedence over the sweep fields. The count is tested
    // before any point is computed or stored.
    const std::size_t count = freq.list.empty() ? freq.count : freq.list.size();
    if (count > NEC_MAX_FREQUENCIES) {
        throw NecInputError{"--freq-mhz: " + std::to_string(count) + " frequencies, more than the " +
                            std::to_string(NEC_MAX_FREQUENCIES) + " a run may have"};
    }
    if (!freq.list.empty()) {
        if (*std::min_element(freq.list.begin(), freq.list.end()) < MIN_F) {
            throw NecInputError{"--freq-mhz: a list must stay at or above " + card_number(MIN_F) + " MHz"};
        }
        return freq.list;
    }
    // The points are evenly spaced, so the two ends bound them all, whichever sign the step has. A
    // single value is exempt and is raised to MIN_F below.
    if (freq.count > 1 && std::min(freq.start, freq.at(freq.count - 1)) < MIN_F) {
        throw NecInputError{"--freq-mhz: a sweep must stay at or above " + card_number(MIN_F) + " MHz"};
    }
    std::vector<double> f(freq.count);
    for (std::size_t i = 0; i < freq.count; ++i) f[i] = std::max(freq.at(i), MIN_F);
    return f;
}

std::string nec_deck(const CaseData& cd, const NecLayout& lay, const analysis::Range& freq) {
    return nec_deck(cd, lay, freq, nullptr);
}

// The frequencies are checked first, so a refused range throws before any card is written. Card
// order matters to the solver: comments up to CE, geometry up to GE, then ground, loads and
// source, which must be in place before XQ starts the solution.
std::string nec_deck(const CaseData& cd, const NecLayout& lay, const analysis::Range& freq, const BraidChoke* choke) {
    const std::vector<double> f = nec_frequencies(freq);
    const double h = lay.height;
    // One wire alone is not enough: a single wire whose lower end lies off the axis slopes, and
    // needs the other wording.
    const bool straight = lay.braid.count == 1 && lay.braid.wire[0].y2 == 0;
    // Needs at least one braid wire, since the count is unsigned and zero would wrap.
    const std::size_t last = lay.braid.count - 1;
    const int foot_tag = lay.braid_tag(last);
    // Cards number segments within a tag, so this is the last wire's own count, unlike the
    // absolute braid_foot_segment().
    const int foot_seg = lay.braid.wire[last].segments;
    std::string d;
    d += "CM coaxleak: centre-fed horizontal dipole over perfect ground, with the coax braid\n";
    if (straight) {
        d += "CM as a third wire from the feed point down to the station ground.\n";
    } else {
        d += "CM as wires from the feed point along the feedline's route to the station ground.\n";
    }
    d += "CM inputs: L " + card_number(cd.L) + " m, DIA " + card_number(cd.DIA) + " mm, H " + card_number(cd.H) +
         " m, DIA2 " + card_number(cd.DIA2) + " mm, RG " + card_number(cd.RG) + " ohm";
    if (!straight) d += ", coax " + card_number(lay.braid.length()) + " m";
    d += "\n";
    d += "CM wire 1: left half-dipole, outer end to centre; 1 V source on its last segment " +
         std::to_string(lay.seg_half) + ", next to the junction\n";
    d += "CM wire 2: right half-dipole, centre to outer end\n";
    if (straight) {
        d += "CM wire 3: braid, centre straight down to ground; ground loss RG in series on its last segment " +
             std::to_string(lay.seg_braid) + "\n";
    } else if (lay.braid.count == 1) {
        d += "CM wire 3: braid, centre sloping straight to a ground point broadside to the dipole; ground loss RG "
             "in series on its last segment " +
             std::to_string(foot_seg) + "\n";
    } else {
        const char* what[] = {"down from the centre to the run height",
                              ("along the ground at the run height, "
                               "broadside to the dipole"),
                              "down to ground"};
        // A two-wire braid has no drop from the centre, so its descriptions start at the second
        // entry: wire 3 runs along the ground and wire 4 goes down.
        const std::size_t first = lay.braid.count == 3 ? 0 : 1;
        for (std::size_t k = 0; k < lay.braid.count; ++k) {
            d += "CM wire " + std::to_string(lay.braid_tag(k)) + ": braid, " + what[first + k];
            if (k == last) d += "; ground loss RG in series on its last segment " + std::to_string(foot_seg);
            d += "\n";
        }
    }
    BraidWires::Place at{};
    if (choke != nullptr) {
        // Found once and used for both the comment card and the LD 4 card, so the two name the
        // same segment.
        at = lay.braid.place_of(choke->at_m);
        // The sign is written apart from the magnitude: X = -50 reads "- j50".
        d += "CM choke " + card_number(choke->R) + (choke->X < 0 ? " - j" : " + j") + card_number(std::abs(choke->X)) +
             " ohm, " + card_number(choke->at_m) + " m down the braid: fixed impedance on wire " +
             std::to_string(lay.braid_tag(at.wire)) + " segment " + std::to_string(at.segment) + "\n";
    }
    d += "CM all wires copper, " + card_number(NEC_COPPER_S_PER_M) + " S/m\n";
    d += "CE\n";
    // Running from -half to 0 puts the highest-numbered segment at the centre, where the source
    // card expects it. The solver joins wires whose ends coincide, so the three wires must give
    // the same centre point.
    d += "GW " + std::to_string(NEC_TAG_LEFT) + " " + std::to_string(lay.seg_half) + " " + card_number(-lay.half) +
         " 0 " + card_number(h) + " 0 0 " + card_number(h) + " " + card_number(lay.wire_radius) + "\n";
    d += "GW " + std::to_string(NEC_TAG_RIGHT) + " " + std::to_string(lay.seg_half) + " 0 0 " + card_number(h) + " " +
         card_number(lay.half) + " 0 " + card_number(h) + " " + card_number(lay.wire_radius) + "\n";
    if (straight) {
        d += "GW " + std::to_string(NEC_TAG_BRAID) + " " + std::to_string(lay.seg_braid) + " 0 0 " + card_number(h) +
             " 0 0 0 " + card_number(lay.braid_radius) + "\n";
    } else {
        for (std::size_t k = 0; k < lay.braid.count; ++k) {
            const NecWire& w = lay.braid.wire[k];
            d += "GW " + std::to_string(lay.braid_tag(k)) + " " + std::to_string(w.segments) + " " + card_number(w.x1) +
                 " " + card_number(w.y1) + " " + card_number(w.z1) + " " + card_number(w.x2) + " " + card_number(w.y2) +
                 " " + card_number(w.z2) + " " + card_number(lay.braid_radius) + "\n";
        }
    }
    // The flag on GE tells the solver that a ground plane is present, so the wire end at z = 0
    // connects to its image; GN 1 makes that ground perfect.
    d += "GE 1\n";
    d += "GN 1\n";
    d += "LD 5 0 0 0 " + card_number(NEC_COPPER_S_PER_M) + "\n";
    // First and last segment are the same, which confines RG to the foot; the two zeros leave out
    // inductance and capacitance.
    d += "LD 0 " + std::to_string(foot_tag) + " " + std::to_string(foot_seg) + " " + std::to_string(foot_seg) + " " +
         card_number(cd.RG) + " 0 0\n";
    if (choke != nullptr) {
        const std::string seg = std::to_string(at.segment);
        // Type 4 takes resistance and reactance directly, so X stays the same at every frequency
        // of a sweep.
        d += "LD 4 " + std::to_string(lay.braid_tag(at.wire)) + " " + seg + " " + seg + " " + card_number(choke->R) +
             " " + card_number(choke->X) + "\n";
    }
    d += "EX 0 " + std::to_string(NEC_TAG_LEFT) + " " + std::to_string(lay.seg_half) + " 0 1 0\n";
    if (freq.list.empty()) {
        // The start comes from the raised points but the step from the range: three points from 14
        // by 0.1 give "FR 0 3 0 0 14 0.1". A single point gets step 0.
        const double step = f.size() > 1 ? freq.step : 0;
        d += "FR 0 " + std::to_string(f.size()) + " 0 0 " + card_number(f.front()) + " " + card_number(step) + "\n";
        d += "XQ\n";
    } else {
        // A spot list: the solver solves each FR card at its XQ, in turn.
        for (const double fi : f) d += "FR 0 1 0 0 " + card_number(fi) + " 0\nXQ\n";
    }
    d += "EN\n";
    return d;
}

// Rounded up once, over the whole run: 2400 segments at 10 frequencies give 4 * 5.76 * 3.4 * 10 =
// 783.36, so 784 + 30 = 814 s.
std::chrono::seconds nec_time_limit(const NecLayout& lay, std::size_t frequencies) {
    const double n = lay.total_segments() / 1000.0;
    const double per_frequency = 4 * n * n * (1 + n);
    return std::chrono::seconds(30 +
                                static_cast<long long>(std::ceil(per_frequency * static_cast<double>(frequencies))));
}

}  // namespace coaxleak::nec
