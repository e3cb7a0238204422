// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/route.h"

namespace coaxleak::analysis {

RoutedCase route_case(const CaseData& inputs, const CaseRoute& r, const BraidChoke* choke) {
    RoutedCase rc;
    rc.cd = inputs;
    rc.coax = inputs.H;
    rc.cd.H = route_height(r, rc.coax);
    calculate_route(rc.cd, route_path(r, rc.coax), choke, rc.braid);
    return rc;
}

}  // namespace coaxleak::analysis
