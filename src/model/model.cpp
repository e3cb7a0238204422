#include "model/model.h"

#include <cmath>
#include <numbers>

namespace coaxleak {

namespace {
constexpr double TWO_PI = 2.0 * std::numbers::pi;
}

double RADOHMS(double RADIANS) {
    const double n = std::nearbyint(RADIANS);  // default rounding: half to even
    const int STRIPS = static_cast<int>(n) * 6 + 6;
    const double c = std::cos(RADIANS);
    double SUM = 0;
    for (int I = 1; I <= STRIPS - 1; ++I) {
        const double T = static_cast<double>(I) / static_cast<double>(STRIPS);
        double Y = c - std::cos(T * RADIANS);
        Y = (Y * Y) / (1 - T * T);
        if (I % 2 != 0) {
            SUM = SUM + Y * 4;
        } else {
            SUM = SUM + Y * 2;
        }
    }
    SUM = SUM + (c - 1) * (c - 1);
    return (SUM * 20) / STRIPS;
}

void CALCULATE(CaseData& cd) {
    double A1, A3, A, B, C, D, E, J, Y;
    const double L = cd.L, DIA = cd.DIA, H = cd.H, DIA2 = cd.DIA2, RG = cd.RG, F = cd.F;

    cd.OMEGA = F * TWO_PI;                                              // 1
    cd.LAMBDA = 300 / F;                                                // 2
    {
        const double u = (H * 2) / L;
        const double q = std::sqrt(u * u + 1);
        cd.ROT = ((((std::log((H * 4000) / DIA) - 0.3069) - std::log(q + 1)) + q) - u) * 60;  // 3
    }
    cd.RWIRE = (std::sqrt(F) / 12) / DIA;                               // 4
    cd.BT = TWO_PI / cd.LAMBDA;                                         // 5
    {
        const double arg = (cd.BT * L) / 2;
        cd.RRT = RADOHMS(arg);                                          // 6
    }
    cd.RT = cd.RWIRE + (cd.RRT * 4) / L;                                // 7
    cd.AT = (cd.RT / 2) / cd.ROT;                                       // 8
    cd.XOT = ((cd.RT * (-300)) / 2) / cd.OMEGA;                         // 9

    cd.L1 = L / 2;                                                      // 10
    cd.B1 = cd.BT * cd.L1;                                              // 11
    A1 = cd.AT * cd.L1;                                                 // 12
    A = std::exp(A1 * 2) * std::cos(cd.B1 * 2);                         // 13
    B = std::exp(A1 * 2) * std::sin(cd.B1 * 2);                         // 14
    E = ((A * A + B * B) - 1) / ((A - 1) * (A - 1) + B * B);            // 15
    J = (B * (-2)) / ((A - 1) * (A - 1) + B * B);                       // 16
    cd.RIN1 = cd.ROT * E - cd.XOT * J;                                  // 17
    cd.XIN1 = cd.XOT * E + cd.ROT * J;                                  // 18

    cd.RO3 = (std::log((H * 2000) / DIA2) - 1) * 60;                    // 19
    cd.B3 = (H * TWO_PI) / cd.LAMBDA;                                   // 20
    cd.RR3 = RADOHMS(cd.B3);                                            // 21
    cd.R3 = ((H * std::sqrt(F)) / 12) / DIA2;                           // 22
    A3 = ((cd.R3 + cd.RR3 * 2) / 2) / cd.RO3;                           // 23
    cd.XO3 = ((((cd.R3 + cd.RR3 * 2) * (-300)) / H) / 2) / cd.OMEGA;    // 24
    A = std::exp(A3 * 2) * std::cos(cd.B3 * 2);                         // 25
    B = std::exp(A3 * 2) * std::sin(cd.B3 * 2);                         // 26
    Y = (RG + cd.RO3) * (RG + cd.RO3) + cd.XO3 * cd.XO3;                // 27
    C = ((RG * RG - cd.RO3 * cd.RO3) - cd.XO3 * cd.XO3) / Y;            // 28
    D = (((-RG) * cd.XO3) * 2) / Y;                                     // 29
    Y = (A - C) * (A - C) + (B - D) * (B - D);                          // 30
    E = (((A * A - C * C) + B * B) - D * D) / Y;                        // 31
    J = ((A * D - B * C) * 2) / Y;                                      // 32
    cd.RCOAX = cd.RO3 * E - cd.XO3 * J;                                 // 33
    cd.XCOAX = cd.XO3 * E + cd.RO3 * J;                                 // 34

    A = cd.RCOAX * cd.RIN1 - cd.XCOAX * cd.XIN1;                        // 35
    B = cd.RCOAX * cd.XIN1 + cd.RIN1 * cd.XCOAX;                        // 36
    C = cd.RCOAX + cd.RIN1;                                             // 37
    D = cd.XCOAX + cd.XIN1;                                             // 38
    Y = C * C + D * D;                                                  // 39
    cd.R4 = (A * C + B * D) / Y;                                        // 40
    cd.X4 = (B * C - A * D) / Y;                                        // 41
    cd.R5 = cd.RIN1 + cd.R4;                                            // 42
    cd.X5 = cd.XIN1 + cd.X4;                                            // 43

    cd.I1 = 1;                                                          // 44
    cd.I2 = cd.I1 * std::sqrt((cd.RCOAX * cd.RCOAX + cd.XCOAX * cd.XCOAX) / (C * C + D * D));  // 45
    cd.I3 = cd.I1 * std::sqrt((cd.RIN1 * cd.RIN1 + cd.XIN1 * cd.XIN1) / (C * C + D * D));      // 46

    cd.P1 = (cd.RIN1 * (cd.I1 * cd.I1)) / ((((cd.RWIRE * L) / 4) / cd.RRT) + 1);  // 47
    cd.P2 = (cd.RIN1 * (cd.I2 * cd.I2)) / ((((cd.RWIRE * L) / 4) / cd.RRT) + 1);  // 48
    cd.P3 = (cd.RCOAX * (cd.I3 * cd.I3)) / (((cd.R3 / 2) / cd.RR3) + 1);          // 49

    cd.U1 = (cd.P1 * 100) / ((cd.P1 + cd.P2) + cd.P3);                  // 50
    cd.U2 = (cd.P2 * 100) / ((cd.P1 + cd.P2) + cd.P3);                  // 51
    cd.U3 = (cd.P3 * 100) / ((cd.P1 + cd.P2) + cd.P3);                  // 52

    Y = std::sqrt(((cd.R5 - 75) * (cd.R5 - 75) + (cd.X5 + 2) * (cd.X5 + 2)) /
                  ((cd.R5 + 75) * (cd.R5 + 75) + (cd.X5 - 2) * (cd.X5 - 2)));  // 53
    cd.SWR = (Y + 1) / (1 - Y);                                         // 54
}

}  // namespace coaxleak
