// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The NEC-2 card deck of the modelled geometry, and what it may ask of the
// solver. Pure functions.
//
// The geometry: a horizontal dipole of length L at height H along the x axis,
// made of two wires that meet at the centre (0, 0, H); a third wire, the
// braid, from the centre straight down to the perfect ground plane at z = 0,
// where it meets its image. Wire 1 (the left half) runs from its outer end in
// to the centre, so its last segment, which carries the source, always lies
// next to the junction; wire 2 (the right half) runs from the centre out;
// wire 3 (the braid) runs from the centre down, so its last segment, which
// carries the ground loss RG, sits on the ground.
//
// Along another route (nec/braid_wires.h) the braid is wires 3, 4 and 5 in
// turn from the feed point to the ground: the segment next to the junction
// is still the first braid segment and the one on the ground, with RG, the
// last segment of the structure. A choke is a fixed impedance on the braid
// segment that holds its distance from the feed point.
#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "analysis/range.h"
#include "model/CaseData.h"
#include "model/braid_line.h"
#include "nec/braid_wires.h"

namespace coaxleak::nec {

inline constexpr int NEC_TAG_LEFT = 1;
inline constexpr int NEC_TAG_RIGHT = 2;
inline constexpr int NEC_TAG_BRAID = 3;

// Segments per wavelength at the highest frequency.
inline constexpr double NEC_SEGMENTS_PER_WAVELENGTH = 160;
// Fewest segments on any wire, so that the source, the junction and the foot
// of the braid never share a segment.
inline constexpr int NEC_MIN_SEGMENTS = 5;
// Most segments of the whole structure: the solver's matrix grows with the
// square of this and its solution with the cube.
inline constexpr int NEC_MAX_SEGMENTS = 2400;
// Most frequencies of one run.
inline constexpr std::size_t NEC_MAX_FREQUENCIES = 1000;
// Copper, S/m.
inline constexpr double NEC_COPPER_S_PER_M = 5.8e7;

// A deck that cannot be written as asked: one line saying why (it names the
// option where one is to blame).
struct NecInputError {
    std::string message;
};

// The wire layout of one case, in metres.
struct NecLayout {
    double half = 0;          // length of each half-dipole, L / 2
    double height = 0;        // dipole height = braid length, H
    double wire_radius = 0;   // DIA / 2000
    double braid_radius = 0;  // DIA2 / 2000
    int seg_half = 0;         // segments on each half-dipole
    int seg_braid = 0;        // segments on the braid, all its wires
    BraidWires braid;         // the braid's wires along its route, feed point first

    int total_segments() const { return 2 * seg_half + seg_braid; }
    // Absolute segment numbers, as the solver numbers them (1-based, wire 1
    // first).
    int source_segment() const { return seg_half; }              // wire 1, last
    int right_junction_segment() const { return seg_half + 1; }  // wire 2, first
    int braid_top_segment() const { return 2 * seg_half + 1; }   // wire 3, first
    int braid_foot_segment() const { return total_segments(); }  // wire 3, last
    double half_segment_length() const { return half / seg_half; }
    // The shortest segment of the braid's wires.
    double braid_segment_length() const;
    // The braid's wire K (0-based) carries tag NEC_TAG_BRAID + K.
    int braid_tag(std::size_t k) const { return NEC_TAG_BRAID + static_cast<int>(k); }
    // Distance from the feed point along the braid of the centre of absolute
    // segment SEG (a braid segment).
    double braid_distance(int seg) const;
};

// The layout of CD's geometry (its six inputs, already at their minima) for
// a run whose highest frequency is HIGHEST_MHZ: segments of about a 160th of
// the wavelength there, at least NEC_MIN_SEGMENTS per wire. More than
// NEC_MAX_SEGMENTS in all is a NecInputError that gives the number the
// structure would need.
NecLayout nec_layout(const CaseData& cd, double highest_mhz);
// The same with the braid along PATH (CD.H the antenna height), refusing
// more than MAX_SEGMENTS (a deck that is only written may be larger than the
// solver's run allows).
NecLayout nec_layout(const CaseData& cd, double highest_mhz, const BraidPath& path,
                     int max_segments = NEC_MAX_SEGMENTS);

// Shortest segment length over its wire radius, for either wire. Below
// NEC_THIN_WIRE_RATIO the solver's thin-wire kernel loses accuracy.
double nec_thinness(const NecLayout& lay);
inline constexpr double NEC_THIN_WIRE_RATIO = 8;

// The frequencies of a run: FREQ's points (--freq-mhz as read: one value,
// start:stop:step or a spot list, the i-th of a sweep computed afresh as
// start + i * step), each raised to the minimum frequency. More than NEC_MAX_FREQUENCIES points, or a sweep or a spot list
// reaching below the minimum, is a NecInputError naming --freq-mhz.
std::vector<double> nec_frequencies(const analysis::Range& freq);

// The card deck: comment cards naming each wire, the three wires, perfect
// ground, copper on every segment, RG in series on the braid's foot segment,
// a 1 V source on the left half's segment next to the junction, one FR card
// (a single frequency or a linear sweep) and an XQ card, or for a spot list an
// FR card of one frequency and an XQ card for each in turn, and the end card.
// FREQ is taken as
// it stands (its points raised to the minimum frequency); CD's inputs name
// the geometry.
std::string nec_deck(const CaseData& cd, const NecLayout& lay, const analysis::Range& freq);
// The same with CHOKE (null: none) as a fixed impedance R + jX on the braid
// segment holding its distance from the feed point (on the foot segment it
// adds to RG).
std::string nec_deck(const CaseData& cd, const NecLayout& lay, const analysis::Range& freq, const BraidChoke* choke);

// V as the deck writes numbers on its cards ("%.10g"); the printout's
// messages name frequencies the same way.
std::string card_number(double v);

// The longest the solver may take on a deck of LAY at FREQUENCIES
// frequencies: half a minute, plus for each frequency 4 s times (N/1000)^2
// times (1 + N/1000) for N segments (its matrix fill grows with N^2, its
// solution with N^3). That is five to ten times what the solver needs (one
// frequency took 0.01 s at 177 segments, 0.7 s at 1152 and 8.2 s at 2400):
// a run that takes longer is taken to be stuck.
std::chrono::seconds nec_time_limit(const NecLayout& lay, std::size_t frequencies);

}  // namespace coaxleak::nec
