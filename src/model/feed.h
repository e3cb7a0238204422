// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What follows the two conductors' input impedances: the feed-point network
// (the left half-dipole against the right half in parallel with the braid,
// with an optional series load at the braid's top), the SWR on the feedline
// and the notional losses. Pure arithmetic, as the rest of the model.

namespace coaxleak {

struct CaseData;

// An impedance R + jX, ohms.
struct Impedance {
    double R;
    double X;
};

// The interactive program's feedline: 75 - j2 ohms.
inline constexpr Impedance PROGRAM_Z0{75, -2};

// The feed point seen from a feedline of impedance Z0.
struct FeedMatch {
    double Y;    // magnitude of the reflection coefficient
    double SWR;  // standing-wave ratio
};

// \brief The last two steps of CALCULATE, for the feed-point impedance
// R5 + jX5: Y = |Z - Z0| / |Z + Z0| (as sums of squares, one square root) and
// SWR = (Y + 1) / (1 - Y). With the default Z0 these are the program's
// figures bit for bit. A feed impedance with a negative resistance gives
// Y > 1 and a negative SWR; Y = 1 gives +INF.
FeedMatch feed_swr(double R5, double X5, Impedance Z0 = PROGRAM_Z0);

// The feed network of one case: what it needs of the conductors.
struct FeedNetwork {
    Impedance half;   // each half-dipole's input impedance, RIN1 + jXIN1
    Impedance braid;  // the braid's input impedance at its top end, RCOAX + jXCOAX
    // A load in series with the braid at its top end (a common-mode choke).
    // "No load" is -0 + j(-0): adding -0 leaves every value, -0 included,
    // exactly as it was, so the unloaded figures are the model's bit for bit.
    Impedance load{-0.0, -0.0};
    double half_divisor = 1;   // a half-dipole's loss divisor, (RWIRE L / 4) / RRT + 1
    double braid_divisor = 1;  // the braid's loss divisor, (R3 / 2) / RR3 + 1
};

// The network of CD after steps 1 to 34 of CALCULATE, with no load.
FeedNetwork feed_network(const CaseData& cd);

// Every figure that the network decides (steps 35 to 54 of CALCULATE).
struct FeedFigures {
    double R4, X4;      // braid (with its load) || right half-dipole, ohms
    double R5, X5;      // feed point, ohms
    double I1, I2, I3;  // source, right half-dipole and braid currents, A per 1 A source current
    double P1, P2, P3;  // power radiated by each conductor, W per 1 A^2
    double U1, U2, U3;  // each conductor's share of the radiated power, %
    double Y, SWR;      // on the feedline Z0
    double P_LOAD;      // power dissipated in the load, W per 1 A^2 (radiated by nothing)
};

// \brief Solves NET: the source current divides between the right half-dipole
// and the loaded braid Zc' = Zc + Zload as I2 = |Zc'| / |Zc' + Z1| and
// I3 = |Z1| / |Zc' + Z1|; the braid radiates RCOAX I3^2 over its divisor and
// the load's resistance dissipates Rload I3^2. The SWR is against Z0.
FeedFigures solve_feed(const FeedNetwork& net, Impedance Z0 = PROGRAM_Z0);

// Notional losses caused by braid radiation, worked out from the braid's
// share U3 (%) where they are shown and stored nowhere: q = 100 / U3, the
// ratio of the total radiated power to the braid's; transmitting loss
// 4.343 ln q dB, receiving loss 0.721 ln q S-units (the factors as the
// program has always rounded them, not 10 / ln 10).
struct NotionalLosses {
    double tx_db;
    double rx_s;
};

// \brief The two notional losses for U3. U3 = 0 gives +INF for both, a
// negative or NaN U3 gives NaN, +INF gives -INF, above 100 they are negative;
// no division by zero or logarithm of a negative number is ever evaluated.
NotionalLosses notional_losses(double U3);

}  // namespace coaxleak
