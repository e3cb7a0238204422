#pragma once
// The figures coaxleak-cli reports for one case: every CaseData field with its
// unit and meaning, and the two notional losses of the results panel.
#include <cstddef>
#include <span>
#include <string>

#include "model/CaseData.h"

namespace coaxleak {

// Notional losses caused by braid radiation, from the braid's share U3 (%):
// q = 100 / U3, transmitting loss 4.343 ln q dB, receiving loss 0.721 ln q
// S-units. Not finite when U3 is 0 or negative.
struct NotionalLosses {
    double tx_db;
    double rx_s;
};
NotionalLosses notional_losses(double U3);

// A named figure: a CaseData field or one of the two losses.
struct FigureInfo {
    const char* name;     // "RIN1", "TX_LOSS_DB"
    const char* unit;     // "ohms"
    const char* meaning;  // "half-dipole input resistance, seen from the dipole centre"
    double CaseData::*field;  // null for the losses
};

// L ... SWR in CaseData order, then TX_LOSS_DB and RX_LOSS_S.
std::span<const FigureInfo> all_figures();

// The figure's value in CD (the losses computed from CD.U3).
double figure_value(const FigureInfo& f, const CaseData& cd);

// Looks a figure up by name; null when there is none.
const FigureInfo* find_figure(const char* name);

}  // namespace coaxleak
