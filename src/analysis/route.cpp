// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/route.h"

namespace coaxleak::analysis {

RoutedCase route_case(const CaseData& inputs, const CaseRoute& r, const BraidChoke* choke) {
    RoutedCase rc;
    rc.cd = inputs;
    rc.coax = inputs.H;
    // From here H is the antenna height; the coax length lives on in rc.coax, from which the path
    // is built.
    rc.cd.H = route_height(r, rc.coax);
    const BraidPath path = route_path(r, rc.coax);
    calculate_route(rc.cd, path, choke, rc.braid);
    // U3_FIELD keeps its NaN on this way out.
    if (!r.junction_given) return rc;
    // One cache per thread: the sweeps' workers each keep their own.
    thread_local FieldCache cache;
    if (r.junction == Junction::field) {
        FieldFigures ff;
        calculate_field(rc.cd, path, choke, ff, &cache);
        apply_field(rc.cd, rc.braid, ff);
        rc.U3_FIELD = ff.U3_FIELD;
    } else {
        // Takes the braid figures calculate_route left in rc.braid, so it has to follow that call.
        rc.U3_FIELD = line_field_share(rc.cd, path, rc.braid, &cache);
    }
    return rc;
}

}  // namespace coaxleak::analysis
