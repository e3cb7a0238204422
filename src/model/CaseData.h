#pragma once
// The program-wide record: the six inputs, every figure the model derives from
// them, and the last menu or command key. One instance lives as long as the
// program; nothing in it is ever cleared.

namespace coaxleak {

struct CaseData {
    // Inputs (minimum in brackets; a smaller value is raised to it).
    double L = 0;     // A: overall dipole length, m            [1]
    double DIA = 0;   // B: dipole wire diameter, mm            [0.1]
    double H = 0;     // C: coax line length = antenna height, m [1]
    double DIA2 = 0;  // D: braid diameter, mm                  [1]
    double RG = 0;    // E: ground loss resistance, ohms        [0.001]
    double F = 0;     // F: frequency, MHz                      [1]

    // Derived by CALCULATE, all written on every call, in step order.
    double OMEGA = 0;   // angular frequency, rad/us
    double LAMBDA = 0;  // wavelength, m
    double ROT = 0;     // half-dipole characteristic resistance, ohms
    double RWIRE = 0;   // wire RF resistance, ohms/m
    double BT = 0;      // phase constant, rad/m
    double RRT = 0;     // half-dipole radiation resistance, ohms
    double RT = 0;      // half-dipole series resistance, ohms/m
    double AT = 0;      // half-dipole attenuation constant, Np/m
    double XOT = 0;     // half-dipole characteristic reactance, ohms
    double L1 = 0;      // half-dipole length, m
    double B1 = 0;      // half-dipole electrical length, rad
    double RIN1 = 0;    // half-dipole input resistance, ohms
    double XIN1 = 0;    // half-dipole input reactance, ohms
    double RO3 = 0;     // braid characteristic resistance, ohms
    double B3 = 0;      // braid electrical length, rad
    double RR3 = 0;     // braid radiation resistance, ohms
    double R3 = 0;      // braid RF resistance, ohms
    double XO3 = 0;     // braid characteristic reactance, ohms
    double RCOAX = 0;   // braid input resistance, ohms
    double XCOAX = 0;   // braid input reactance, ohms
    double R4 = 0;      // braid || right half-dipole, resistance, ohms
    double X4 = 0;      // braid || right half-dipole, reactance, ohms
    double R5 = 0;      // feed-point resistance, ohms
    double X5 = 0;      // feed-point reactance, ohms
    double I1 = 0;      // source current (left half-dipole), A
    double I2 = 0;      // right half-dipole current, A
    double I3 = 0;      // braid current, A
    double P1 = 0;      // power radiated by the left half-dipole, W
    double P2 = 0;      // power radiated by the right half-dipole, W
    double P3 = 0;      // power radiated by the braid, W
    double U1 = 0;      // share of the left half-dipole, %
    double U2 = 0;      // share of the right half-dipole, %
    double U3 = 0;      // share of the braid, %
    double SWR = 0;     // SWR on the 75 - j2 ohm feedline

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
