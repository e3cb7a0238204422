// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The columns of a case's figures, made from the model's one table of them
// (model/figures.h): every report that shows a case's figures picks its
// columns from here by name, so a figure has one name, unit and meaning in
// calc, sweep and choke alike.
#include <initializer_list>

#include "analysis/route.h"
#include "cli/route.h"
#include "text/record.h"
#include "model/feed.h"

namespace coaxleak::cli {

// A case along its route and what its figures derive from it, worked out
// once (the notional losses): the row of the case's columns.
struct CaseRow {
    explicit CaseRow(const analysis::RoutedCase& c) : rc(c), losses(notional_losses(c.cd.U3)) {}
    const analysis::RoutedCase& rc;
    NotionalLosses losses;
};

// The figures L ... SWR, TX_LOSS_DB, RX_LOSS_S, I3MAX, S_I3MAX, I_SHACK of a
// case along its route. With Z0 (null: the program's feedline) the SWR
// column is SWR_Z0, the SWR against that feedline.
Record<CaseRow> case_figures(const Impedance* z0 = nullptr);

// The figures named NAMES (SWR for SWR_Z0 too), in that order, as
// case_figures has them.
Record<CaseRow> case_columns(std::initializer_list<const char*> names, const Impedance* z0 = nullptr);

// JUNCTION, the name of the junction asked for (none when none was).
template <class Row>
Record<Row> junction_key(const RouteArgs& route) {
    Record<Row> r;
    if (!route.junction_given) return r;
    const std::string name = junction_name(route.junction);
    r.text("JUNCTION", "how the feed point's current divides: line (the line model) or field (the field junction)",
           [name](const Row&) { return name; });
    return r;
}

// The columns a junction asked for adds after I_SHACK: JUNCTION (its name)
// and U3_FIELD; none when no junction was asked for.
Record<CaseRow> junction_columns(const RouteArgs& route);

// The line a table names the junction asked for in, "Junction: field, ..."
// (empty when none was).
std::string junction_line(const RouteArgs& route);

}  // namespace coaxleak::cli
