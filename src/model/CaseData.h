// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program-wide record: the six inputs, every figure the model derives from
// them, and the last menu or command key. One instance lives as long as the
// program; nothing in it is ever cleared.

namespace coaxleak {

struct CaseData {
    // The unit and meaning of every field are in one table, model/figures.cpp
    // (the minima of the inputs are the MIN_ constants below).

    // Inputs A to F.
    double L = 0;
    double DIA = 0;
    double H = 0;
    double DIA2 = 0;
    double RG = 0;
    double F = 0;

    // Derived by CALCULATE, all written on every call, in step order.
    double OMEGA = 0;
    double LAMBDA = 0;
    double ROT = 0;
    double RWIRE = 0;
    double BT = 0;
    double RRT = 0;
    double RT = 0;
    double AT = 0;
    double XOT = 0;
    double L1 = 0;
    double B1 = 0;
    double RIN1 = 0;
    double XIN1 = 0;
    double RO3 = 0;
    double B3 = 0;
    double RR3 = 0;
    double R3 = 0;
    double XO3 = 0;
    double RCOAX = 0;
    double XCOAX = 0;
    double R4 = 0;
    double X4 = 0;
    double R5 = 0;
    double X5 = 0;
    double I1 = 0;
    double I2 = 0;
    double I3 = 0;
    double P1 = 0;
    double P2 = 0;
    double P3 = 0;
    double U1 = 0;
    double U2 = 0;
    double U3 = 0;
    double SWR = 0;

    // Last key read on the introduction, the notes screen or in the command
    // loop, upper-cased.
    char CHOICE = ' ';
};

// A record holding the six inputs A to F and nothing computed yet.
constexpr CaseData case_inputs(double L, double DIA, double H, double DIA2, double RG, double F) {
    CaseData cd;
    cd.L = L;
    cd.DIA = DIA;
    cd.H = H;
    cd.DIA2 = DIA2;
    cd.RG = RG;
    cd.F = F;
    return cd;
}

// Lower limits of the six inputs.
inline constexpr double MIN_L = 1;
inline constexpr double MIN_DIA = 0.1;
inline constexpr double MIN_H = 1;
inline constexpr double MIN_DIA2 = 1;
inline constexpr double MIN_RG = 0.001;
inline constexpr double MIN_F = 1;

}  // namespace coaxleak
