// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The worked examples and the other whole cases the tests, the fuzz targets
// and the benchmarks share: each as the six lines a user types (A to F) and
// as the CaseData inputs they give.
#include <array>
#include <string_view>

#include "model/CaseData.h"

namespace coaxleak::testing {

struct WorkedCase {
    std::string_view name;
    std::array<std::string_view, 6> typed;  // L, DIA, H, DIA2, RG, F as typed
    CaseData inputs;                        // the same six values
};

// 20 m dipole of 2 mm wire, 10 m of coax (H = L / 2), 6.4 mm braid,
// 10 ohms of ground loss, 7.1 MHz.
inline constexpr WorkedCase EXAMPLE_1{
    "example1", {"20", "2", "10", "6.4", "10", "7.1"}, case_inputs(20, 2, 10, 6.4, 10, 7.1)};
// 10.2 m dipole at 10.5 m, the braid close to half a wave at 14.15 MHz.
inline constexpr WorkedCase EXAMPLE_2{
    "example2", {"10.2", "1.65", "10.5", "9.5", "5", "14.15"}, case_inputs(10.2, 1.65, 10.5, 9.5, 5, 14.15)};
// A full-wave dipole at 7.05 MHz.
inline constexpr WorkedCase FULL_WAVE{
    "full_wave", {"40", "2.07", "20.5", "9.5", "3", "7.05"}, case_inputs(40, 2.07, 20.5, 9.5, 3, 7.05)};
// Every input at its minimum.
inline constexpr WorkedCase MINIMA{
    "minima", {"1", "0.1", "1", "1", "0.001", "1"}, case_inputs(MIN_L, MIN_DIA, MIN_H, MIN_DIA2, MIN_RG, MIN_F)};

}  // namespace coaxleak::testing
