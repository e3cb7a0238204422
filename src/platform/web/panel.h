// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The feedline panel beside the screen: the screen's case along the route,
// height and choke the panel sets, worked out by the same code as
// coaxleak-cli calc (its figures, by the names of calc --json) and profile
// (the picture of the current along the braid). The page calls it between
// keys; it reads no key.
#include <string>
#include <vector>

#include "analysis/profile.h"
#include "model/CaseData.h"
#include "model/feed.h"

namespace coaxleak::web {

// What the panel sets beside the screen's six inputs.
struct PanelSettings {
    analysis::CaseRoute route;  // height NaN: the coax length; its junction as --junction
    bool has_choke = false;
    BraidChoke choke;
    bool z0_given = false;  // false: 75 - j2, as the screen
    Impedance z0 = PROGRAM_Z0;
};

// The panel for INPUTS (H the coax length) and SETTINGS, as one JSON object:
//   {"none":true} while the six inputs are not all in (below their minima),
//   {"refused":"ID","message":"..."} for a setting the panel must refuse (ID
//   the id of its control: height-m, run-height-m, choke-at-m, choke-r,
//   choke-x, z0), or
//   {"names":["NAME",...],"shown":[["NAME","unit","what it means"],...],
//   "cautions":{"NAME":"..."}} with the names of every figure that calc
//   --json gives for the case, in its order (with a junction asked for,
//   U3_FIELD last and "junction":"line|field" before the cautions); VALUES gets their values (the
//   page writes them as calc --json does: the browser build's C library is
//   slow at that).
// SVG gets the picture of the current along the braid (empty when refused).
std::string panel_json(const CaseData& inputs, const PanelSettings& settings, std::string& svg,
                       std::vector<double>& values);

}  // namespace coaxleak::web
