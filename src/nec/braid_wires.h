// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The braid's wires in a NEC-2 deck, along the feedline's route, and where a
// choke on it sits. Pure.
//
// The dipole lies along the x axis at height H, fed at (0, 0, H). The braid
// leaves the feed point
//   down    as one wire straight down to the ground;
//   slope   as one wire to the ground point sqrt(C^2 - H^2) away along y,
//           broadside to the dipole;
//   ground  as a vertical down to the run height h0, a run of C - H at h0
//           along y (broadside to the dipole), and a drop of h0 to the ground.
// Its wires run from the feed point towards the ground, so that the first
// segment of the first wire is the braid's top and the last segment of the
// last wire sits on the ground.
#include <array>
#include <cstddef>

#include "model/braid_line.h"

namespace coaxleak::nec {

struct NecWire {
    double x1 = 0, y1 = 0, z1 = 0;  // first end, m
    double x2 = 0, y2 = 0, z2 = 0;  // second end, m
    double length = 0;              // m
    int segments = 0;
};

inline constexpr std::size_t MAX_BRAID_WIRES = 3;

struct BraidWires {
    std::array<NecWire, MAX_BRAID_WIRES> wire{};
    std::size_t count = 0;
    int total_segments() const;
    // The wire (0-based among the braid's) and segment on it (1-based) that
    // hold distance S down the braid from the feed point (S clamped to the
    // braid), and the distance of a segment's centre from the feed point.
    struct Place {
        std::size_t wire;
        int segment;
    };
    Place place_of(double s) const;
    double centre_of(std::size_t w, int segment) const;
    double length() const;
};

// The braid's wires for PATH with antenna height H (the length C as
// braid_length gives it), each cut into segments of at most TARGET_M (and
// at least MIN_SEGMENTS). A wire of no length is left out.
BraidWires braid_wires(const BraidPath& path, double H, double target_m, int min_segments);

// Segments that N segments of at most TARGET_M on LENGTH need, at least
// MIN_SEGMENTS; as a double, since a structure far beyond any limit needs
// more than an int holds.
double segments_needed(double length, double target_m, int min_segments);

}  // namespace coaxleak::nec
