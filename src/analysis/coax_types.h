// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Coax cables by the type a radio amateur knows them by (RG-58, RG-213,
// LMR-400, Aircell 7, ...): the braid diameter the model takes for each
// (input D, the diameter over the outer conductor, not over the jacket),
// with its nominal impedance and jacket for reference and where the figures
// come from.
#include <span>
#include <string>
#include <string_view>

namespace coaxleak::analysis {

struct CoaxType {
    const char* name;     // "RG-58"
    double braid_mm;      // nominal diameter over the braid (the outer conductor)
    double z0_ohm;        // nominal characteristic impedance
    double jacket_mm;     // nominal diameter over the jacket
    const char* aliases;  // other names it goes by, separated by ";" ("" for none)
    const char* source;   // the datasheet family whose nominal figures these are
    // (no comma in either text: they go into CSV as they are)
};

// Every type, thinnest braid first.
std::span<const CoaxType> coax_types();

// NAME matched case-insensitively, with or without its dashes, blanks or a
// trailing "/U" ("rg58", "RG 58", "RG-58/U" are RG-58), against each type's
// name and aliases; null when none matches.
const CoaxType* find_coax_type(std::string_view name);

}  // namespace coaxleak::analysis
