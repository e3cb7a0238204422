// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/case_record.h"

#include <cstring>

#include "cli/options.h"
#include "model/feed.h"
#include "model/figures.h"

namespace coaxleak::cli {

Record<CaseRow> case_figures(const Impedance* z0) {
    Record<CaseRow> r;
    for (const FigureInfo& f : all_figures()) {
        if (f.field != nullptr) {
            const bool swr = z0 != nullptr && f.field == &CaseData::SWR;
            r.number(swr ? "SWR_Z0" : f.name, f.unit,
                     swr ? "SWR at the antenna end of a " + z0_line(*z0) + " feedline" : std::string(f.meaning),
                     [field = f.field](const CaseRow& c) { return c.rc.cd.*field; });
        } else if (std::strcmp(f.name, "TX_LOSS_DB") == 0) {
            r.number(f.name, f.unit, f.meaning, [](const CaseRow& c) { return c.losses.tx_db; });
        } else {
            r.number(f.name, f.unit, f.meaning, [](const CaseRow& c) { return c.losses.rx_s; });
        }
    }
    for (const BraidFigureInfo& b : braid_figures()) {
        r.number(b.name, b.unit, b.meaning, [field = b.field](const CaseRow& c) { return c.rc.braid.*field; });
    }
    return r;
}

Record<CaseRow> case_columns(std::initializer_list<const char*> names, const Impedance* z0) {
    Record<CaseRow> all = case_figures(z0);
    Record<CaseRow> r;
    for (const char* n : names) {
        const bool swr = z0 != nullptr && std::strcmp(n, "SWR") == 0;
        const Column<CaseRow>* c = all.find(swr ? "SWR_Z0" : n);
        if (c == nullptr) throw CliError{std::string("internal: no figure ") + n};
        Record<CaseRow> one;
        one.number(c->name, c->unit, c->meaning, c->value, c->label);
        r.add(one);
    }
    return r;
}

Record<CaseRow> junction_columns(const RouteArgs& route) {
    Record<CaseRow> r = junction_key<CaseRow>(route);
    if (!route.junction_given) return r;
    r.number("U3_FIELD", "%",
             "braid share of the power radiated, from the far field of the junction's currents over a perfect "
             "ground",
             [](const CaseRow& c) { return c.rc.U3_FIELD; });
    return r;
}

std::string junction_line(const RouteArgs& route) {
    if (!route.junction_given) return "";
    if (route.junction == Junction::line) return "Junction: line, the line model's (the program's own figures)\n";
    return "Junction: field, the field junction's (U3 is its far-field share U3_FIELD)\n";
}

}  // namespace coaxleak::cli
