// SPDX-License-Identifier: GPL-3.0-or-later
#include "nec/braid_wires.h"

#include <algorithm>
#include <cmath>

namespace coaxleak::nec {

namespace {

// Turns a coax route into a short chain of straight wires cut into segments, and maps between
// distance down the braid and a segment on that chain. The builder appends wires from the feed
// point downwards, and the lookups add up lengths in that same order, so reordering wires would
// shift every distance.
NecWire wire(double x1, double y1, double z1, double x2, double y2, double z2, double length, double target,
             int min_segments) {
    NecWire w{x1, y1, z1, x2, y2, z2, length, 0};
    const double n = segments_needed(length, target, min_segments);
    // Beyond an int: the caller's segment limit refuses the structure anyway.
    w.segments = n < 1e9 ? static_cast<int>(n) : 1'000'000'000;
    return w;
}

}  // namespace

double segments_needed(double length, double target_m, int min_segments) {
    // The 1e-9 absorbs rounding in the division: a quotient of 10.0000000001 gives 10 segments,
    // not 11.
    return std::max(static_cast<double>(min_segments), std::ceil(length / target_m - 1e-9));
}

int BraidWires::total_segments() const {
    long n = 0;
    for (std::size_t i = 0; i < count; ++i) n += wire[i].segments;
    return n > 2'000'000'000L ? 2'000'000'000 : static_cast<int>(n);
}

double BraidWires::length() const {
    double s = 0;
    for (std::size_t i = 0; i < count; ++i) s += wire[i].length;
    return s;
}

BraidWires::Place BraidWires::place_of(double s) const {
    double start = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const NecWire& w = wire[i];
        // A distance exactly on a joint belongs to the wire above it, and the last wire takes
        // whatever lies beyond the end.
        if (s <= start + w.length || i + 1 == count) {
            const double seg = w.length / w.segments;
            // With 0.5 m segments, 1.2 m down the first wire gives floor(2.4) + 1 = 3, whose
            // centre is at 1.25 m.
            const double k = std::floor((s - start) / seg) + 1;
            // The negated test also sends NaN to segment 1; a wire's exact end computes one
            // segment too many and is pulled back.
            const int n = !(k >= 1) ? 1 : (k > w.segments ? w.segments : static_cast<int>(k));
            return {i, n};
        }
        start += w.length;
    }
    return {0, 1};
}

double BraidWires::centre_of(std::size_t w, int segment) const {
    double start = 0;
    for (std::size_t i = 0; i < w && i < count; ++i) start += wire[i].length;
    const double seg = wire[w].length / wire[w].segments;
    return start + (segment - 0.5) * seg;
}

BraidWires braid_wires(const BraidPath& path, double H, double target_m, int min_segments) {
    BraidWires b;
    const double C = braid_length(path, H);
    switch (path.route) {
        case BraidRoute::down: b.wire[b.count++] = wire(0, 0, H, 0, 0, 0, H, target_m, min_segments); break;
        case BraidRoute::slope: {
            // Clamped at zero because rounding can leave C * C a shade below H * H when the braid
            // is about as long as the height.
            const double g = std::sqrt(std::max(0.0, C * C - H * H));
            b.wire[b.count++] = wire(0, 0, H, 0, g, 0, C, target_m, min_segments);
            break;
        }
        case BraidRoute::ground: {
            const double run = C - H;
            // With no coax left over for a run, the braid is a plain vertical of length H.
            if (!(run > 0)) {
                b.wire[b.count++] = wire(0, 0, H, 0, 0, 0, H, target_m, min_segments);
                break;
            }
            const double h0 = path.run_height_m;
            // The three lengths add up to C: H = 10, h0 = 1 and C = 25 give 9 + 15 + 1.
            if (H - h0 > 0) b.wire[b.count++] = wire(0, 0, H, 0, 0, h0, H - h0, target_m, min_segments);
            b.wire[b.count++] = wire(0, 0, h0, 0, run, h0, run, target_m, min_segments);
            b.wire[b.count++] = wire(0, run, h0, 0, run, 0, h0, target_m, min_segments);
            break;
        }
    }
    return b;
}

}  // namespace coaxleak::nec
