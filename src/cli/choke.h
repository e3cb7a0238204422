#pragma once
// A common-mode choke in series with the braid at its top end.
#include "model/CaseData.h"

namespace coaxleak {

// The figures that the choke changes. With Zc' = (RCOAX + Rch) + j(XCOAX + Xch)
// in place of the braid's input impedance, the source current divides between
// the right half-dipole and the braid as I2 = |Zc'|/|Zc'+Z1|, I3 = |Z1|/|Zc'+Z1|.
// The braid still radiates RCOAX I3^2 over its loss divisor: the choke's
// resistance dissipates Rch I3^2 and radiates nothing.
struct ChokeFigures {
    double R4, X4, R5, X5;
    double I1, I2, I3;
    double P1, P2, P3;
    double U1, U2, U3;
    double SWR;
    double P_CHOKE;  // power dissipated in the choke, W per 1 A source current
};

// CD must have been through CALCULATE. With RCH = XCH = 0 every figure equals
// the one CALCULATE stored, bit for bit.
ChokeFigures apply_choke(const CaseData& cd, double RCH, double XCH);

// The least choke resistance (ohms, reactance XCH) that brings U3 down to
// TARGET_U3 (%) or below; 0 when U3 is there already; not finite when even
// 1e12 ohms does not reach it. U3 falls as the resistance grows, so this
// bisects on it.
double least_choke_r(const CaseData& cd, double XCH, double TARGET_U3);

}  // namespace coaxleak
