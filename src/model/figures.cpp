// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/figures.h"

#include <array>
#include <cmath>
#include <cstring>

#include "model/feed.h"

namespace coaxleak {

namespace {

using C = CaseData;
// Each row gives a name, a unit, a description and a pointer to the CaseData member that holds the
// value. The last two rows have no member: figure_value works them out from U3. The order here is
// the order in which all_figures hands them out. The size must be kept in step with the rows,
// since std::array also accepts fewer rows than its size.
const std::array<FigureInfo, 42> FIGURES{{
    {"L", "m", "overall dipole length (A)", &C::L},
    {"DIA", "mm", "dipole wire diameter (B)", &C::DIA},
    {"H", "m", "coax line length = antenna height (C)", &C::H},
    {"DIA2", "mm", "braid diameter (D)", &C::DIA2},
    {"RG", "ohms", "ground loss resistance (E)", &C::RG},
    {"F", "MHz", "frequency (F)", &C::F},
    {"OMEGA", "rad/us", "angular frequency", &C::OMEGA},
    {"LAMBDA", "m", "free-space wavelength", &C::LAMBDA},
    {"ROT", "ohms", "half-dipole characteristic resistance", &C::ROT},
    {"RWIRE", "ohms/m", "dipole wire RF resistance", &C::RWIRE},
    {"BT", "rad/m", "phase constant", &C::BT},
    {"RRT", "ohms", "half-dipole radiation resistance", &C::RRT},
    {"RT", "ohms/m", "half-dipole series resistance", &C::RT},
    {"AT", "Np/m", "half-dipole attenuation constant", &C::AT},
    {"XOT", "ohms", "half-dipole characteristic reactance", &C::XOT},
    {"L1", "m", "half-dipole length", &C::L1},
    {"B1", "rad", "half-dipole electrical length", &C::B1},
    {"RIN1", "ohms", "half-dipole input resistance, seen from the dipole centre", &C::RIN1},
    {"XIN1", "ohms", "half-dipole input reactance, seen from the dipole centre", &C::XIN1},
    {"RO3", "ohms", "braid characteristic resistance", &C::RO3},
    {"B3", "rad", "braid electrical length", &C::B3},
    {"RR3", "ohms", "braid radiation resistance", &C::RR3},
    {"R3", "ohms", "braid RF resistance", &C::R3},
    {"XO3", "ohms", "braid characteristic reactance", &C::XO3},
    {"RCOAX", "ohms", "braid input resistance, seen at its top end", &C::RCOAX},
    {"XCOAX", "ohms", "braid input reactance, seen at its top end", &C::XCOAX},
    {"R4", "ohms", "braid plus right half-dipole in parallel, resistance", &C::R4},
    {"X4", "ohms", "braid plus right half-dipole in parallel, reactance", &C::X4},
    {"R5", "ohms", "feed-point resistance", &C::R5},
    {"X5", "ohms", "feed-point reactance", &C::X5},
    {"I1", "A", "left half-dipole current (the source current)", &C::I1},
    {"I2", "A", "right half-dipole current, per 1 A source current", &C::I2},
    {"I3", "A", "braid current, per 1 A source current", &C::I3},
    {"P1", "W", "power radiated by the left half-dipole, per 1 A source current", &C::P1},
    {"P2", "W", "power radiated by the right half-dipole, per 1 A source current", &C::P2},
    {"P3", "W", "power radiated by the braid, per 1 A source current", &C::P3},
    {"U1", "%", "left half-dipole share of the radiated power", &C::U1},
    {"U2", "%", "right half-dipole share of the radiated power", &C::U2},
    {"U3", "%", "braid share of the radiated power", &C::U3},
    {"SWR", ":1", "SWR at the antenna end of a 75 - j2 ohm feedline", &C::SWR},
    {"TX_LOSS_DB", "dB", "braid notional transmitting loss, 4.343 ln(100/U3)", nullptr},
    {"RX_LOSS_S", "S-units", "braid notional receiving loss, 0.721 ln(100/U3)", nullptr},
}};

// Kept apart from FIGURES because these pointers lead into BraidFigures, not CaseData. find_figure
// does not search this table: asked for "I3MAX" it returns nullptr.
const std::array<BraidFigureInfo, 3> BRAID_FIGURES{{
    {"I3MAX", "A", "largest braid current along the braid, per 1 A source current", &BraidFigures::I3MAX},
    {"S_I3MAX", "m", "where it flows: distance down the braid from the feed point", &BraidFigures::S_I3MAX},
    {"I_SHACK", "A", "braid current at the shack end (the ground), per 1 A source current", &BraidFigures::I_SHACK},
}};

}  // namespace

// The span refers to the table itself, without a copy, and stays valid as long as the table does.
std::span<const FigureInfo> all_figures() { return FIGURES; }

std::span<const BraidFigureInfo> braid_figures() { return BRAID_FIGURES; }

// A row with a member is read straight from cd; a row without one is a loss derived from the
// braid's share U3, in percent. By the formulas in the table, U3 = 100 gives no loss, and U3 = 50
// gives about 3.01 dB and 0.50 S-units.
double figure_value(const FigureInfo& f, const CaseData& cd) {
    if (f.field != nullptr) return cd.*f.field;
    const NotionalLosses nl = notional_losses(cd.U3);
    // Any row without a member whose name is not TX_LOSS_DB gets the receiving loss, so a further
    // derived figure needs its own case here.
    return std::strcmp(f.name, "TX_LOSS_DB") == 0 ? nl.tx_db : nl.rx_s;
}

// Searches in table order for an exact match, case included: "SWR" is found, "swr" is not. The
// result points into FIGURES, so the caller must not free it, and must check for nullptr when the
// name may be unknown.
const FigureInfo* find_figure(const char* name) {
    for (const FigureInfo& f : FIGURES) {
        if (std::strcmp(f.name, name) == 0) return &f;
    }
    return nullptr;
}

}  // namespace coaxleak
