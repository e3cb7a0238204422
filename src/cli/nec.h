#pragma once
// Cross-checking a case with a method-of-moments solver: the card deck of the
// modelled geometry, running the external nec2c program on it, and reading
// its output back. Everything but run_nec2c is a pure function.
//
// The geometry: a horizontal dipole of length L at height H along the x axis,
// made of two wires that meet at the centre (0, 0, H); a third wire, the
// braid, from the centre straight down to the perfect ground plane at z = 0,
// where it meets its image. Wire 1 (the left half) runs from its outer end in
// to the centre, so its last segment, which carries the source, always lies
// next to the junction; wire 2 (the right half) runs from the centre out;
// wire 3 (the braid) runs from the centre down, so its last segment, which
// carries the ground loss RG, sits on the ground.
#include <complex>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "model/CaseData.h"

namespace coaxleak {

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

// The wire layout of one case, in metres.
struct NecLayout {
    double half = 0;          // length of each half-dipole, L / 2
    double height = 0;        // dipole height = braid length, H
    double wire_radius = 0;   // DIA / 2000
    double braid_radius = 0;  // DIA2 / 2000
    int seg_half = 0;         // segments on each half-dipole
    int seg_braid = 0;        // segments on the braid

    int total_segments() const { return 2 * seg_half + seg_braid; }
    // Absolute segment numbers, as the solver numbers them (1-based, wire 1
    // first).
    int source_segment() const { return seg_half; }              // wire 1, last
    int right_junction_segment() const { return seg_half + 1; }  // wire 2, first
    int braid_top_segment() const { return 2 * seg_half + 1; }   // wire 3, first
    int braid_foot_segment() const { return total_segments(); }  // wire 3, last
    double half_segment_length() const { return half / seg_half; }
    double braid_segment_length() const { return height / seg_braid; }
};

// The layout of CD's geometry (its six inputs, already at their minima) for
// a run whose highest frequency is HIGHEST_MHZ: segments of about a 160th of
// the wavelength there, at least NEC_MIN_SEGMENTS per wire. More than
// NEC_MAX_SEGMENTS in all is a CliError.
NecLayout nec_layout(const CaseData& cd, double highest_mhz);

// Shortest segment length over its wire radius, for either wire. Below
// NEC_THIN_WIRE_RATIO the solver's thin-wire kernel loses accuracy.
double nec_thinness(const NecLayout& lay);
inline constexpr double NEC_THIN_WIRE_RATIO = 8;

// The frequencies of a run: FREQ's points, each raised to the minimum
// frequency. More than NEC_MAX_FREQUENCIES points is a CliError.
std::vector<double> nec_frequencies(const Range& freq);

// The card deck: comment cards naming each wire, the three wires, perfect
// ground, copper on every segment, RG in series on the braid's foot segment,
// a 1 V source on the left half's segment next to the junction, one FR card
// (a single frequency or a linear sweep) and the run cards. FREQ is taken as
// it stands (its points raised to the minimum frequency); CD's inputs name
// the geometry.
std::string nec_deck(const CaseData& cd, const NecLayout& lay, const Range& freq);

// What the solver reports at one frequency.
struct NecSolution {
    double freq_mhz = 0;
    std::complex<double> z_feed;        // source segment impedance, ohms
    std::complex<double> i_feed;        // source current, A
    std::complex<double> i_right;       // right half, segment next to the junction
    std::complex<double> i_braid_top;   // braid, segment next to the junction
    std::complex<double> i_braid_foot;  // braid, segment on the ground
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

// Reads the solver's printed output for a deck of layout LAY. Throws
// NecOutputError when a section is missing or malformed, when the segment
// count differs from LAY's, or when a frequency lacks its feed or currents.
NecReport parse_nec_output(std::string_view text, const NecLayout& lay);

// True when REPORT has the one three-wire junction of LAY: the source
// segment's second end with the first ends of the right half and the braid.
bool has_three_wire_junction(const NecReport& report, const NecLayout& lay);

// The solver's figures beside the model's at one frequency.
struct NecComparison {
    CaseData model;  // CALCULATE'd at the solution's frequency
    NecSolution nec;
    double nec_swr = 0;      // the solver's feed impedance through the model's SWR rule
    double nec_i2 = 0;       // |I right half| / |I source|
    double nec_i3 = 0;       // |I braid top| / |I source|
    double nec_i3_foot = 0;  // |I braid foot| / |I source|
};

// Pairs each solution with the model at FREQS[i] (the frequency asked for,
// which the solver prints rounded). The counts must agree (NecOutputError).
std::vector<NecComparison> compare_with_model(const CaseData& inputs, const std::vector<double>& freqs,
                                              const NecReport& report);

// The comparison as an aligned text table, or as CSV with a header line.
std::string format_comparison(const std::vector<NecComparison>& rows, const NecLayout& lay, bool csv);

// The first executable regular file called NAME in the colon-separated
// directory list PATH_LIST, or nothing. Only absolute directories are
// searched (empty and relative entries are skipped). NAME containing '/' is
// checked as it stands.
std::optional<std::string> find_program(std::string_view name, std::string_view path_list);

// The solver could not be run, or it failed: one line saying why.
struct NecRunError {
    std::string message;
};

// Runs the solver EXE (no shell) on DECK in a private temporary directory
// under TMPDIR (or /tmp), with stdin from /dev/null, and returns its printed
// output. The directory and its files are removed before returning. Throws
// NecRunError when the program cannot be started, exits with a nonzero status
// or a signal, or writes no output file.
std::string run_nec2c(const std::string& exe, const std::string& deck);

}  // namespace coaxleak
