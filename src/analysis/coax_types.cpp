// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/coax_types.h"

#include <cctype>

namespace coaxleak::analysis {

namespace {

// The figures are the nominal ones that the common datasheets of each type
// give, rounded to a tenth of a millimetre: the braid diameter is the one
// over the outer conductor (braid, or foil and braid), which is what the
// model's input D means; a cable of one type from another maker may differ
// by a few tenths. Where a family's datasheets give inches, the millimetres
// are worked from them.
constexpr CoaxType TYPES[] = {
    {"RG-174", 1.9, 50, 2.8, "", "RG-174/U (MIL-C-17)"},
    {"RG-316", 1.9, 50, 2.5, "", "RG-316/U (MIL-C-17; PTFE)"},
    {"RG-58", 3.6, 50, 5.0, "RG-58A;RG-58C", "RG-58/U and RG-58C/U (MIL-C-17)"},
    {"LMR-195", 3.6, 50, 5.0, "", "LMR-195 (0.142 in over the braid)"},
    {"RG-142", 3.9, 50, 5.0, "RG-400", "RG-142/U and RG-400/U (MIL-C-17)"},
    {"H-155", 4.4, 50, 5.4, "", "H-155"},
    {"LMR-240", 4.5, 50, 6.1, "", "LMR-240 (0.178 in over the braid)"},
    {"RG-59", 4.6, 75, 6.1, "", "RG-59/U (MIL-C-17)"},
    {"RG-8X", 4.7, 50, 6.1, "Mini-8;RG-8/X", "RG-8X (Mini-8)"},
    {"RG-6", 5.3, 75, 6.9, "", "RG-6/U (foil and braid)"},
    {"Aircell-7", 6.0, 50, 7.3, "", "Aircell 7"},
    {"RG-11", 8.1, 75, 10.3, "", "RG-11/U (MIL-C-17)"},
    {"LMR-400", 8.1, 50, 10.3, "", "LMR-400 (0.320 in over the braid)"},
    {"H-2000", 8.3, 50, 10.3, "H-2000 Flex", "H-2000 Flex"},
    {"RG-8", 8.5, 50, 10.3, "", "RG-8/U (MIL-C-17)"},
    {"RG-213", 8.5, 50, 10.3, "", "RG-213/U (MIL-C-17)"},
    {"Ecoflex-10", 8.5, 50, 10.2, "", "Ecoflex 10 (foil and braid)"},
    {"RG-214", 9.0, 50, 10.8, "", "RG-214/U (MIL-C-17; double braid)"},
    {"Ecoflex-15", 12.3, 50, 14.6, "", "Ecoflex 15 (foil and braid)"},
    {"LMR-600", 12.4, 50, 15.0, "", "LMR-600"},
};

// NAME in upper case without dashes, blanks, underscores or a trailing /U.
std::string key(std::string_view name) {
    if (name.size() > 2) {
        const std::string_view end = name.substr(name.size() - 2);
        if (end == "/U" || end == "/u") name.remove_suffix(2);
    }
    std::string k;
    for (const char c : name) {
        if (c == '-' || c == ' ' || c == '_') continue;
        k += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return k;
}

}  // namespace

std::span<const CoaxType> coax_types() { return TYPES; }

const CoaxType* find_coax_type(std::string_view name) {
    const std::string want = key(name);
    if (want.empty()) return nullptr;
    for (const CoaxType& t : TYPES) {
        if (key(t.name) == want) return &t;
        std::string_view rest = t.aliases;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(';');
            if (key(rest.substr(0, comma)) == want) return &t;
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    return nullptr;
}

}  // namespace coaxleak::analysis
