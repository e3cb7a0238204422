// SPDX-License-Identifier: GPL-3.0-or-later
// bands: the worst and mean U3 per amateur band, and the braid resonances near each.

#include "analysis/bands.h"
#include "cli/reports.h"

namespace coaxleak::cli {

using namespace coaxleak::analysis;

namespace {

// Resolves the band names to bands, samples the antenna model over them and prints the result as
// JSON or as text tables followed by a list of resonances. setup_bands binds the options to one
// shared BandsArgs, and its callback hands that to run_bands, which adjusts the case in place
// before computing. What is printed is declared apart from the numbers: Record objects pair a
// column name with a getter, one set for JSON and others for the text. The minima and route checks
// must precede the cost estimate, and the estimate must precede the sampling, so that a run that
// is too long is refused before work starts.
struct BandsArgs {
    CaseData cd;
    std::vector<std::string> bands{"all"};
    int region = 1;
    bool json = false;
    bool wide = false;
    double max_seconds = DEFAULT_MAX_SECONDS;
    bool quiet = false;
    unsigned threads = 0;
    RouteArgs route;
};

Record<Resonance> resonance_record() {
    Record<Resonance> r;
    r.number("f", "MHz", "frequency of the local maximum of U3", [](const Resonance& x) { return x.f; });
    r.number("u3", "%", "U3 there", [](const Resonance& x) { return x.u3; });
    r.flag("in_band", "inside the band's edges (else within 5 % of them)",
           [](const Resonance& x) { return x.in_band; });
    return r;
}

Record<BandReport> band_record() {
    Record<BandReport> r;
    // The member pointer is captured by value because the stored getter outlives this helper's
    // parameter; r is captured by reference and used only while band_record runs.
    const auto stat = [&](const char* name, const char* unit, const char* meaning, double BandStats::*f) {
        r.number(name, unit, meaning, [f](const BandReport& b) { return b.stats.*f; });
    };
    r.text("band", "the band's name, m", [](const BandReport& b) { return std::string(b.band.name); });
    r.number("lo", "MHz", "lower band edge", [](const BandReport& b) { return b.band.lo; });
    r.number("hi", "MHz", "upper band edge", [](const BandReport& b) { return b.band.hi; });
    stat("worst_u3", "%", "largest U3 in the band", &BandStats::worst_u3);
    stat("worst_f", "MHz", "where it occurs", &BandStats::worst_f);
    stat("mean_u3", "%", "mean U3 over the band", &BandStats::mean_u3);
    stat("worst_i3", "A", "largest braid current at the feed point I3", &BandStats::worst_i3);
    stat("worst_i3_f", "MHz", "where it occurs", &BandStats::worst_i3_f);
    // The comparison is strict, so a band whose peak equals the limit is not flagged. The table's
    // star and the footnote in run_bands repeat the same test, and the three must change together.
    r.flag("high_impedance", "the half-dipole's input resistance exceeds 1000 ohms somewhere in the band",
           [](const BandReport& b) { return b.stats.max_rin1 > HIGH_IMPEDANCE_OHMS; });
    // The trailing return type makes the getter return a reference; without it the lambda would
    // return a copy of the vector.
    r.list(
        "resonances", "the braid resonances in the band or within 5 % of its edges", resonance_record(),
        [](const BandReport& b) -> const auto& { return b.res; });
    stat("worst_i3max", "A", "largest braid current anywhere along the coax I3MAX", &BandStats::worst_i3max);
    stat("worst_i3max_f", "MHz", "where it occurs", &BandStats::worst_i3max_f);
    return r;
}

// The table: one line per band.
// The tables: one line per band. Narrow: the shares, then the currents, in
// two tables of 80 columns; wide: all in one.
std::vector<Record<BandReport>> table_records(bool wide) {
    // Sized once, before r is taken: growing the vector later could move its records and leave r
    // dangling.
    std::vector<Record<BandReport>> tables(wide ? 1 : 2);
    Record<BandReport>* r = &tables[0];
    // Writes through r, not into a fixed record, so once r is moved to the second table the same
    // calls fill that one.
    const auto stat = [&](const char* name, double BandStats::*f, Cell cell) {
        r->number(name, "", "", [f](const BandReport& b) { return b.stats.*f; }).cell(std::move(cell));
    };
    // The band column opens both narrow tables, so that a row of the second can be matched to the
    // first. The star points to the footnote that run_bands adds.
    const auto band = [&] {
        r->text("band", "", [](const BandReport& b) {
             return std::string(b.band.name) + (b.stats.max_rin1 > HIGH_IMPEDANCE_OHMS ? " m*" : " m");
         }).cell({"", "Band", 7, true});
    };
    band();
    r->text("edges", "", [](const BandReport& b) {
         return fixed_fig(b.band.lo, 4) + "-" + fixed_fig(b.band.hi, 4);
     }).cell({"", "Edges (MHz)", 19, true});
    stat("worst_u3", &BandStats::worst_u3, {"", "Worst U3 %", 12});
    stat("worst_f", &BandStats::worst_f, {"   ", "at MHz", 11, true});
    stat("mean_u3", &BandStats::mean_u3, {"", "Mean U3 %", 11});
    // Narrow form: from here on r is the second table, and the two I3MAX columns below land there
    // as well. The wide form drops the frequency of the worst I3 and still declares widths of 7 +
    // 19 + 12 + 11 + 11 + 13 + 13 = 86, which is why it passes 80 columns.
    if (!wide) {
        r = &tables[1];
        band();
        stat("worst_i3", &BandStats::worst_i3, {"", "Worst I3", 10, false, 4});
        stat("worst_i3_f", &BandStats::worst_i3_f, {"   ", "at MHz", 11, true});
    } else {
        stat("worst_i3", &BandStats::worst_i3, {"", "Worst I3", 13, false, 4});
    }
    stat("worst_i3max", &BandStats::worst_i3max, {"", "Worst I3MAX", 13, false, 4});
    stat("worst_i3max_f", &BandStats::worst_i3max_f, {"   ", "at MHz", 0, true});
    return tables;
}

// A resonance in the list below the table.
struct BandResonance {
    Band band;
    Resonance res;
};

// The headings are empty because run_bands prints these rows without a header. The words between
// the figures are the leading texts of the cells: "MHz   U3" belongs to the u3 column and the
// percent sign to the last one.
Record<BandResonance> resonance_lines() {
    Record<BandResonance> r;
    r.text("band", "", [](const BandResonance& x) {
         return std::string(x.band.name) + " m";
     }).cell({"  ", "", 7, true});
    r.number("f", "MHz", "", [](const BandResonance& x) { return x.res.f; }).cell({"", "", 14});
    r.number("u3", "%", "", [](const BandResonance& x) { return x.res.u3; }).cell({" MHz   U3 ", "", 14});
    r.text("where", "", [](const BandResonance& x) {
         return x.res.in_band ? "in the band" : "outside, within 5 %";
     }).cell({" %   ", "", 0, true});
    return r;
}

// The whole JSON output: the region and a list of band rows.
struct BandsReport {
    int region;
    std::vector<BandReport> rows;
};

Record<BandsReport> report_record(const RouteArgs& route = RouteArgs{}) {
    Record<BandsReport> r;
    r.number("region", "", "IARU region of the band edges",
             [](const BandsReport& b) { return static_cast<double>(b.region); });
    r.list(
        "bands", "one object per band", band_record(), [](const BandsReport& b) -> const auto& { return b.rows; });
    r.add(junction_key<BandsReport>(route));
    return r;
}

}  // namespace

// Declared outside the unnamed namespaces, so it has external linkage, unlike the helpers around
// it. Unknown names are tested before an empty result, so that a misspelt band is reported by name
// and not as a missing one.
std::vector<Band> chosen_bands(const std::vector<std::string>& names, int region) {
    BandChoice c = select_bands(names, region);
    if (!c.unknown.empty()) {
        throw CliError{"--bands: unknown band " + quote_arg(c.unknown) +
                       " (known: 160 80 60 40 30 20 17 15 12 10 6, all)"};
    }
    if (c.bands.empty()) throw CliError{"--bands: no band given"};
    // c.bands is a member of a local, which a plain return would copy; the explicit move avoids
    // that.
    return std::move(c.bands);
}

namespace {

void run_bands(BandsArgs& a, RunContext& ctx) {
    const std::vector<Band> bands = chosen_bands(a.bands, a.region);
    // No frequency option is bound for this command, so F gets a valid value before apply_minima
    // looks at the case. The route check follows because it takes the height and diameter that
    // apply_minima may have changed.
    a.cd.F = MIN_F;
    apply_minima(a.cd, ctx.notices);
    check_route(a.route, a.cd.H, a.cd.H, a.cd.DIA2, ctx.notices);
    caution_slope_u3(a.route, ctx.notices);
    const CaseRoute& route = a.route;
    const RunCost cost = bands_cost(a.cd, bands, route);
    refuse_if_too_long("bands", cost, a.threads, a.max_seconds);
    Progress progress(ctx.live, ctx.control.progress_terminal && !a.quiet, cost.seconds(a.threads), cost.points,
                      "samples");
    SharedProgress ticks(progress, ctx.control);
    const std::vector<BandReport> rows =
        bands_report(a.cd, bands, route, a.threads, [&](std::size_t n) { return ticks.tick(n); });
    // A stopped run leaves before the output is built, so partial rows are not shown as a full
    // report.
    if (stopped(ctx, progress)) return;
    if (a.json) return write_json(ctx, report_record(a.route), BandsReport{a.region, rows});
    std::string& o = ctx.out.text();
    o += "U3 = braid share of the radiated power (%), IARU region " + std::to_string(a.region) + "\n";
    if (a.wide) {
        o += "I3 = braid current at the feed point, I3MAX = largest braid current along the coax (A per 1 A source)\n";
    } else {
        o += "I3 = braid current at the feed point, I3MAX = largest braid current along the\n"
             "coax (A per 1 A source)\n";
    }
    o += junction_line(a.route);
    std::string high;
    const std::vector<Record<BandReport>> tables = table_records(a.wide);
    for (std::size_t t = 0; t < tables.size(); ++t) {
        if (t != 0) o += '\n';
        tables[t].grid_header(o);
        for (const BandReport& r : rows) tables[t].grid_row(o, r);
    }
    for (const BandReport& r : rows) {
        // Joins the names in row order, with a comma before each but the first, such as "40 m, 20
        // m". The string stays empty when no band is over the limit, and then the footnote is left
        // out.
        if (r.stats.max_rin1 > HIGH_IMPEDANCE_OHMS) high += std::string(high.empty() ? "" : ", ") + r.band.name + " m";
    }
    if (!high.empty() && a.wide) {
        o += "* High-impedance feed in " + high +
             ": the half-dipole's input resistance exceeds 1000 ohms there, so the shares\n"
             "  U3 are only qualitative; the braid current I3 is the surer guide (docs/validation.md).\n";
    } else if (!high.empty()) {
        // The list of bands varies in length, so the narrow form wraps the whole note instead of
        // breaking it at a fixed place as the wide form does.
        append_wrapped(o,
                       "* High-impedance feed in " + high +
                           ": the half-dipole's input resistance exceeds 1000 ohms there, so the shares U3 are only "
                           "qualitative; the braid current I3 is the surer guide (docs/validation.md).",
                       80);
    }
    o += "\nBraid resonances (local maxima of U3) in a band or within 5 % of its edges\n";
    bool any = false;
    const Record<BandResonance> lines = resonance_lines();
    for (const BandReport& row : rows) {
        for (const Resonance& r : row.res) {
            any = true;
            lines.grid_row(o, {row.band, r});
        }
    }
    // Printed when no row held a resonance, so that the heading above does not stand alone.
    if (!any) o += "  none\n";
}

}  // namespace

void setup_bands(CLI::App& sub, RunContext& ctx) {
    // The options are bound to fields of this object and read after setup_bands has returned. The
    // callback's copy of the shared pointer keeps it alive; ctx is held by reference and must
    // outlive the command.
    auto args = std::make_shared<BandsArgs>();
    BandsArgs& bd = *args;
    add_case_options(sub, bd.cd, {"--length-m", "--wire-mm", "--coax-m", "--braid-mm", "--ground-ohm"});
    add_bands_option(&sub, bd.bands, bd.region);
    sub.add_flag("--json", bd.json, "one JSON object instead of the table; non-finite numbers are null");
    sub.add_flag("--wide", bd.wide, "one table of the shares and the currents (wider than 80 columns)");
    add_threads_option(&sub, bd.threads);
    add_route_options(sub, bd.route);
    add_cost_options(&sub, bd.quiet, bd.max_seconds);
    sub.footer(example(sub, " --bands 80,40,20") +
               "\nEach band is sampled every 1 kHz or at 200 points, whichever is finer; resonances are the local\n"
               "maxima of U3 from 5 % below a band's lower edge to 5 % above its upper edge.\n");
    sub.callback([args, &ctx] { run_bands(*args, ctx); });
}

}  // namespace coaxleak::cli
