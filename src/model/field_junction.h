// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The field junction: a second way of working out the two impedances that
// the feed point's current divides between, each half-dipole's Z1 and the
// braid's Zc, from the fields of assumed currents over a perfectly
// conducting ground (the induced-EMF, or reaction, method), with the feed
// network of CALCULATE unchanged:
//   I3 = Z1 / (Z1 + Zc'),  Zin = Z1 + Z1 Zc' / (Z1 + Zc')   (Zc' = Zc + a top choke).
//
// With the dipole along x and the braid in the plane x = 0 that split is
// exact when Z1 = ZD / 2, ZD the dipole's own impedance over its image (braid
// removed), and Zc = ZT - ZD / 4, ZT the impedance of the "T" mode, both
// halves driven against the braid. ZD comes from a two-term Galerkin solution
// (model/field_dipole.h); ZT - ZD / 4 from reaction integrals over the
// braid's current shape, which is the braid line along its route with each
// piece's radiation resistance taken from that current's own far field.
// U3_FIELD is the braid's share of the power radiated by the resulting
// currents, from their far field.
//
// CALCULATE and calculate_route stay as they are; this is an alternative to
// their steps 8 to 46 and 53 to 54 for the figures that follow from the split.
// All figures are for a perfectly conducting ground.
#include <array>
#include <cstddef>
#include <vector>

#include "model/CaseData.h"
#include "model/braid_line.h"
#include "model/feed.h"
#include "model/field_dipole.h"

namespace coaxleak {

// Which junction a case is worked out with.
enum class Junction { line, field };

// The field junction's figures of one case. Currents are per 1 A of source
// current (phase 0) unless said otherwise; impedances in ohms.
struct FieldFigures {
    field::Cx ZD;         // the dipole alone over its image
    field::Cx Z1;         // ZD / 2, each half
    field::Cx Zc;         // the braid as the junction sees it, below a top choke
    field::Cx Zc_top;     // Zc', with a top choke in series
    field::Cx Z4;         // Z1 || Zc'
    field::Cx Zin;        // the feed point: R5 + jX5
    field::Cx I3c;        // the braid's current at its top end
    double I2 = 0;        // |1 - I3c|, the right half's
    double I3 = 0;        // |I3c|
    double I3MAX = 0;     // largest braid current, A
    double S_I3MAX = 0;   // its distance from the feed point along the braid, m
    double I_SHACK = 0;   // at the foot, A
    double P_CHOKE = 0;   // dissipated in a choke, W
    double SWR = 0;       // on the program's 75 - j2 ohm feedline
    double U3_FIELD = 0;  // the braid's share of the radiated power, %

    // The working values, for checking and display.
    field::Cx Z_bb, Z_bL, Z_LR, Z_ld;                   // the terms of Zc = Z_bb + Z_ld + 2 Z_bL - Z_LR
    field::Cx Zline;                                    // the braid line's input impedance (final shape)
    field::Cx I_f;                                      // the shape's foot current for 1 A at the top
    field::Cx I_ch;                                     // the shape's current at an inner choke
    double P_B1 = 0;                                    // power the braid radiates for 1 A at its top, W
    double P_L = 0;                                     // power the left half radiates for 1 A at the feed, W
    std::array<BraidPiece, MAX_BRAID_PIECES> pieces{};  // the final pieces, top to bottom
    std::array<double, MAX_BRAID_PIECES> RR{};          // their radiation resistances
    std::size_t piece_count = 0;
    std::size_t braid_nodes = 0;  // far-field points on the braid
    int half_nodes = 0;           // and on a half
    bool top_choke = false, inner_choke = false, foot_choke = false;
};

// What calculate_field keeps between calls: the dipole's parts for the last
// (L, DIA, H, F), worked out again only when one of those changes; the
// kernels of the braid's reaction sums, which depend on the places of the
// wires (the route, its lengths and heights, the dipole's half, the
// frequency and, for the wires' own self terms, the braid's radius) but not
// on their currents; the far-field kernels for the last far-field points;
// and the storage of the far-field sums.
struct FieldCache {
    bool valid = false;
    field::DipoleParts dipole;
    std::vector<field::FarNode> nodes;
    std::vector<double> share;
    std::vector<double> kernels;
    std::vector<std::size_t> node_piece;
    std::vector<std::vector<double>> long_rules;  // far-field rules above GAUSS_TABLED points, by order
    // The reaction kernels and what they were worked out for.
    std::vector<double> route_key, radius_key;
    std::vector<field::PairKernel> pair_kernels;
    std::vector<field::SelfKernel> image_kernels, radius_kernels;
    // The far-field points (places and directions) and k of KERNELS.
    std::vector<field::FarNode> kernel_nodes;
    double kernel_k = 0;
    bool kernels_valid = false;
};

// \brief The field junction for the inputs of CD (L, DIA, H, DIA2, RG, F;
// nothing else of it is read), the braid along PATH and CHOKE (null: none),
// into OUT. CACHE (null: none kept) holds the dipole's parts between calls;
// the figures are the same bit for bit with or without it.
//
// The caller keeps H <= C for slope and ground, 0 < h0 < H on ground and
// 0 <= at_m <= C, as for calculate_route.
void calculate_field(const CaseData& cd, const BraidPath& path, const BraidChoke* choke, FieldFigures& out,
                     FieldCache* cache = nullptr);

// \brief Replaces the junction's figures of CD and BF, as calculate_route
// left them, by those of FF: RIN1 + jXIN1 = Z1, RCOAX + jXCOAX = Zc,
// R4 + jX4 = Z4, R5 + jX5 = Zin, I1 = 1, I2, I3, SWR, U3 = U3_FIELD; P1, P2,
// P3, U1 and U2, which the field junction does not define, become NaN. BF's
// I3MAX, S_I3MAX, I_SHACK, P_CHOKE, the braid's input impedance (ZFEED), its
// top current, the pieces and the line impedance its current starts from
// (LINE_R + jLINE_X, the shape's Zline) become the field junction's.
void apply_field(CaseData& cd, BraidFigures& bf, const FieldFigures& ff);

// \brief The braid's share (%) of the power radiated by the currents of the
// line-model junction: CD and BF as calculate_route left them for PATH, the
// braid current along BF's pieces from its top current I3 and voltage
// (LINE_R + jLINE_X) I3, the right
// half's current 1 - I3, each summed over its far field as U3_FIELD is.
double line_field_share(const CaseData& cd, const BraidPath& path, const BraidFigures& bf, FieldCache* cache = nullptr);

}  // namespace coaxleak
