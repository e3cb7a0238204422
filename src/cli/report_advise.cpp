// SPDX-License-Identifier: GPL-3.0-or-later
// advise: the coax lengths whose worst braid share (or current) over chosen
// bands is smallest, and the lengths to avoid.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "analysis/advise.h"
#include "cli/reports.h"

namespace coaxleak::cli {

using namespace coaxleak::analysis;

namespace {

// Minima of the worst figure closer than this to a better one are one dip.
constexpr double DEFAULT_FOLD_M = 1;

struct AdviseArgs {
    CaseData cd;
    std::string coax;
    std::vector<std::string> bands{"all"};
    int region = 1;
    std::size_t top = 5;
    bool json = false;
    bool wide = false;
    unsigned threads = 0;
    RouteArgs route;
    AdviseBy by = AdviseBy::U3;
    bool by_given = false;
    double avoid = -1;  // --avoid PCT; negative: not asked
    double fold_m = DEFAULT_FOLD_M;
    bool quiet = false;
    double max_seconds = DEFAULT_MAX_SECONDS;
};

Record<Advice> length_record() {
    Record<Advice> r;
    const auto list = [&](const char* name, const char* meaning, std::vector<double> BandsWorst::*f) {
        r.raw(name, meaning, [f](std::string& o, const Advice& x) { append_json_numbers(o, x.worst.*f); });
    };
    r.number("coax_m", "m", "coax length", [](const Advice& x) { return x.coax_m; });
    r.number("worst_u3", "%", "worst U3 over the bands", [](const Advice& x) { return x.worst.worst_u3; });
    r.number("worst_i3", "A", "worst I3 over the bands", [](const Advice& x) { return x.worst.worst_i3; });
    list("band_worst_u3", "worst U3 in each band, in the bands' order", &BandsWorst::band_u3);
    list("band_worst_i3", "worst I3 in each band", &BandsWorst::band_i3);
    r.flag("high_impedance", "the feed is of high impedance somewhere in the bands",
           [](const Advice& x) { return x.worst.high_impedance; });
    r.number("worst_i3max", "A", "worst I3MAX over the bands", [](const Advice& x) { return x.worst.worst_i3max; });
    list("band_worst_i3max", "worst I3MAX in each band", &BandsWorst::band_i3max);
    r.flag("range_end", "an end of the range, lower than its neighbour: the figure may fall further beyond it",
           [](const Advice& x) { return x.range_end; });
    return r;
}

Record<AvoidInterval> avoid_record() {
    Record<AvoidInterval> r;
    r.number("from_m", "m", "shortest coax length of the run to avoid", [](const AvoidInterval& v) { return v.from; });
    r.number("to_m", "m", "longest", [](const AvoidInterval& v) { return v.to; });
    r.number("worst_pct", "%", "the worst figure inside", [](const AvoidInterval& v) { return v.worst; });
    return r;
}

// One band's lengths to avoid.
struct NamedAvoid {
    Band band;
    BandAvoid avoid;
};

Record<NamedAvoid> band_avoid_record() {
    Record<NamedAvoid> r;
    r.text("band", "the band's name, m", [](const NamedAvoid& a) { return std::string(a.band.name); });
    r.flag("everywhere", "the band exceeds the limit at every length searched",
           [](const NamedAvoid& a) { return a.avoid.everywhere; });
    r.number("worst_pct", "%", "the band's worst figure over the lengths searched",
             [](const NamedAvoid& a) { return a.avoid.worst; });
    r.list(
        "avoid", "the band's runs of lengths over the limit", avoid_record(),
        [](const NamedAvoid& a) -> const auto& { return a.avoid.runs; });
    return r;
}

// The whole answer of a run.
struct AdviseReport {
    std::string note;
    int region;
    bool by_i3;
    std::vector<Band> bands;
    double fold_m;
    double avoid_pct;
    std::vector<Advice> lengths = {};
    AvoidReport avoid = {};
};

Record<AdviseReport> report_record(bool avoid, const RouteArgs& route = RouteArgs{}) {
    Record<AdviseReport> r;
    r.text("note", "what the coax length is", [](const AdviseReport& a) { return a.note; });
    r.number("region", "", "IARU region of the band edges",
             [](const AdviseReport& a) { return static_cast<double>(a.region); });
    r.text("by", "the ranking figure, u3 or i3", [](const AdviseReport& a) { return a.by_i3 ? "i3" : "u3"; });
    r.raw("bands", "the bands' names", [](std::string& o, const AdviseReport& a) {
        append_json_array(o, a.bands, [](std::string& s, const Band& b) { append_json_string(s, b.name); });
    });
    r.list(
        "lengths", "the best coax lengths, best first", length_record(),
        [](const AdviseReport& a) -> const auto& { return a.lengths; });
    if (avoid) {
        r.number("avoid_pct", "%", "the --avoid limit", [](const AdviseReport& a) { return a.avoid_pct; });
        r.list(
            "avoid", "the coax lengths where some band exceeds the limit", avoid_record(),
            [](const AdviseReport& a) -> const auto& { return a.avoid.any; });
    }
    r.number("fold_m", "m", "minima closer than this to a better one are folded into it",
             [](const AdviseReport& a) { return a.fold_m; });
    if (avoid) {
        r.list("avoid_bands", "the lengths to avoid, band by band", band_avoid_record(), [](const AdviseReport& a) {
            std::vector<NamedAvoid> v;
            for (std::size_t i = 0; i < a.bands.size() && i < a.avoid.bands.size(); ++i) {
                v.push_back({a.bands[i], a.avoid.bands[i]});
            }
            return v;
        });
    }
    r.add(junction_key<AdviseReport>(route));
    return r;
}

// One line of the table: a length's worst figures over all the bands, or in
// one of them.
struct Line {
    std::string rank, coax, band;
    double u3, i3, i3max;
};

Record<Line> line_record(bool feet) {
    Record<Line> r;
    r.text("rank", "", [](const Line& l) { return l.rank; }).cell({"", "Rank", 6, true});
    r.text("coax", "", [](const Line& l) { return l.coax; }).cell({"", feet ? "Coax ft" : "Coax m", 10, true});
    r.text("band", "", [](const Line& l) { return l.band; }).cell({"", "Band", 6, true});
    r.number("u3", "%", "", [](const Line& l) { return l.u3; }).cell({"", "Worst U3 %", 12, false, 3});
    r.number("i3", "A", "", [](const Line& l) { return l.i3; }).cell({"", "Worst I3", 12, false, 4});
    r.number("i3max", "A", "", [](const Line& l) { return l.i3max; }).cell({"", "Worst I3MAX", 14, false, 4});
    return r;
}

// A length at an end of the range, not in a dip: said after its row.
void mark_range_end(std::string& o) {
    o.pop_back();
    o += "  range end\n";
}

// One band per line under each length: fits 80 columns.
void write_table(const AdviseReport& rep, bool feet, std::string& o) {
    const Record<Line> lines = line_record(feet);
    lines.grid_header(o);
    for (std::size_t k = 0; k < rep.lengths.size(); ++k) {
        const BandsWorst& w = rep.lengths[k].worst;
        lines.grid_row(o, {std::to_string(k + 1), fixed_fig(length_in(rep.lengths[k].coax_m, feet), 4), "all",
                           w.worst_u3, w.worst_i3, w.worst_i3max});
        if (rep.lengths[k].range_end) mark_range_end(o);
        for (std::size_t b = 0; b < rep.bands.size(); ++b) {
            lines.grid_row(
                o, {"", "", std::string(rep.bands[b].name) + " m", w.band_u3[b], w.band_i3[b], w.band_i3max[b]});
        }
    }
}

// --wide: one line per length, a column per band for the ranking figure and for I3MAX.
void write_wide_table(const AdviseReport& rep, bool feet, std::string& o) {
    const char* what = rep.by_i3 ? "I3" : "U3";
    o += feet ? "Rank  Coax ft     Worst U3 %     Worst I3" : "Rank  Coax m      Worst U3 %     Worst I3";
    for (const Band& b : rep.bands) o += lpad(std::string(b.name) + " m " + what, 11);
    o += "   Worst I3MAX A";
    for (const Band& b : rep.bands) o += lpad(std::string(b.name) + " m", 9);
    o += "\n";
    for (std::size_t k = 0; k < rep.lengths.size(); ++k) {
        const BandsWorst& w = rep.lengths[k].worst;
        o += pad(std::to_string(k + 1), 6) + pad(fixed_fig(length_in(rep.lengths[k].coax_m, feet), 4), 10) +
             lpad(fig(w.worst_u3), 12) + "  " + lpad(fig(w.worst_i3), 11);
        for (const double v : rep.by_i3 ? w.band_i3 : w.band_u3) o += lpad(fixed_fig(v, 3), 11);
        o += lpad(fixed_fig(w.worst_i3max, 4), 17);
        for (const double v : w.band_i3max) o += lpad(fixed_fig(v, 4), 9);
        o += "\n";
        if (rep.lengths[k].range_end) mark_range_end(o);
    }
}

// The lengths to avoid, band by band; a band over the limit at every length
// is named in one line.
void write_avoid(const AdviseReport& rep, bool feet, std::string& o) {
    const std::string limit = shortest_text(rep.avoid_pct);
    o += std::string("\nCoax lengths to avoid, band by band: its worst ") +
         (rep.by_i3 ? "I3 above " + limit + " % of the source current" : "U3 above " + limit + " %") + "\n";
    bool any = false;
    for (std::size_t b = 0; b < rep.bands.size(); ++b) {
        const BandAvoid& v = rep.avoid.bands[b];
        const std::string name = pad(std::string(rep.bands[b].name) + " m", 6);
        if (v.everywhere) {
            o += "  " + name + "at every length searched (worst " + fixed_fig(v.worst, 1) +
                 " %): no length helps this band\n";
            any = true;
            continue;
        }
        for (const AvoidInterval& r : v.runs) {
            o += "  " + name + lpad(fixed_fig(length_in(r.from, feet), 4), 10) + " to " +
                 lpad(fixed_fig(length_in(r.to, feet), 4), 10) + (feet ? " ft  worst " : " m   worst ") +
                 fixed_fig(r.worst, 1) + " %\n";
            any = true;
        }
    }
    if (!any) o += "  none\n";
}

void write_text(const AdviseReport& rep, const AdviseArgs& a, bool feet, std::string& o) {
    std::string head = std::string("Coax lengths with the smallest worst ") +
                       (rep.by_i3 ? "braid current I3 (per 1 A source current)" : "braid share U3 (%)") +
                       " over the chosen bands, IARU region " + std::to_string(rep.region) + ". ";
    std::string note = rep.note;
    note[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0])));
    head += note + ". Minima within " + shortest_text(rep.fold_m) + " m of a better one are folded into it (--fold-m).";
    append_wrapped(o, head, 80);
    o += junction_line(a.route) + '\n';
    if (a.wide) {
        write_wide_table(rep, feet, o);
    } else {
        write_table(rep, feet, o);
    }
    if (rep.lengths.empty()) o += "  none\n";
    if (std::any_of(rep.lengths.begin(), rep.lengths.end(), [](const Advice& x) { return x.worst.high_impedance; })) {
        o += "\n";
        append_wrapped(o,
                       "The feed is of high impedance at some of these lengths (the half-dipole's input resistance "
                       "exceeds 1000 ohms): the shares U3 are only qualitative there; I3 is the surer guide.",
                       80);
    }
    if (rep.avoid_pct >= 0) write_avoid(rep, feet, o);
}

void run_advise(AdviseArgs& a, RunContext& ctx) {
    const Range coax = parse_range("--coax-m", a.coax);
    const std::vector<Band> bands = chosen_bands(a.bands, a.region);
    if (coax.count > 100'000) throw CliError{"advise: --coax-m has more than 100000 points"};
    refuse_below_minimum(coax, MIN_H, "--coax-m");
    a.cd.F = MIN_F;
    a.cd.H = MIN_H;
    apply_minima(a.cd, ctx.notices);
    const RunCost cost = advise_cost(a.cd, bands, coax, a.top, a.route, a.avoid >= 0);
    check_route(a.route, std::max(coax.lowest(), MIN_H), std::max(coax.highest(), MIN_H), a.cd.DIA2, ctx.notices);
    refuse_if_too_long("advise", cost, a.threads, a.max_seconds);
    const bool off_down = a.route.height_given() && a.route.route != BraidRoute::down;
    if (off_down && !a.by_given) {
        a.by = AdviseBy::I3;
        note(ctx.notices, std::string("ranked by the braid current I3 (--by u3 for the share U3): on route ") +
                              route_name(a.route.route) +
                              " U3 can be far off, the braid currents hold (docs/validation.md)");
    } else if (a.by == AdviseBy::U3) {
        caution_slope_u3(a.route, ctx.notices);
    }
    Progress progress(ctx.live, ctx.control.progress_terminal && !a.quiet, cost.seconds(a.threads),
                      static_cast<double>(coax.count) * (a.avoid >= 0 ? 2 : 1), "coax lengths");
    SharedProgress ticks(progress, ctx.control);
    const auto tick = [&] { return ticks.tick(); };
    AdviseReport rep{"in this model the coax length is also the antenna height",
                     a.region,
                     a.by == AdviseBy::I3,
                     bands,
                     a.fold_m,
                     a.avoid};
    rep.lengths = advise(a.cd, bands, coax, a.top, a.threads, a.by, a.route, tick, a.fold_m);
    if (a.avoid >= 0 && !ctx.control.stop_requested()) {
        rep.avoid = avoid_report(a.cd, bands, coax, a.avoid, a.threads, a.by, a.route, tick);
    }
    if (stopped(ctx, progress)) return;
    if (rep.lengths.size() < a.top) {
        const std::size_t m = rep.lengths.size();
        note(ctx.notices, "the range has " + std::to_string(m) + (m == 1 ? " distinct minimum" : " distinct minima") +
                              " of the worst " + (a.by == AdviseBy::I3 ? "I3" : "U3") + " (--fold-m " +
                              shortest_text(a.fold_m) + "), fewer than --top " + std::to_string(a.top));
    }
    if (a.route.height_given()) {
        // The table's note in feet with --units ft; the JSON's keeps metres.
        rep.note = "the antenna at " + length_text(a.route.height, ctx.feet && !a.json) + ", the coax along route " +
                   route_name(a.route.route);
    }
    if (a.json) return write_json(ctx, report_record(a.avoid >= 0, a.route), rep);
    write_text(rep, a, ctx.feet, ctx.out.text());
}

}  // namespace

void setup_advise(CLI::App& sub, RunContext& ctx) {
    auto args = std::make_shared<AdviseArgs>();
    AdviseArgs& ad = *args;
    add_case_options(sub, ad.cd, {"--length-m", "--wire-mm", "--braid-mm", "--ground-ohm"});
    sub.add_option("--coax-m", ad.coax, "coax length range to search, m: start:stop:step")
        ->required()
        ->type_name("RANGE");
    add_bands_option(&sub, ad.bands, ad.region);
    add_whole_option(
        &sub, "--top", 1, 1000, [&ad](double n) { ad.top = static_cast<std::size_t>(n); },
        "how many lengths to list (default 5)");
    sub.add_flag("--json", ad.json, "one JSON object instead of the table");
    sub.add_flag("--wide", ad.wide, "the table with one line per length and a column per band (wider than 80 columns)");
    add_not_negative_option(&sub, "--fold-m", ad.fold_m, "m",
                            "minima of the worst figure closer than M to a better one are one dip, listed once "
                            "(default 1; 0 lists every minimum of the grid)")
        ->type_name("M");
    add_choice_option(
        sub, "--by", {"u3", "i3"},
        [&ad](std::size_t k) {
            ad.by = k == 0 ? AdviseBy::U3 : AdviseBy::I3;
            ad.by_given = true;
        },
        "u3 or i3",
        "rank by the worst braid share U3 or the worst braid current I3 (default u3; i3 with --height-m on route "
        "ground or slope, where U3 is far off)");
    add_not_negative_option(&sub, "--avoid", ad.avoid, "%",
                            "also list, band by band, the coax lengths where the band's worst U3 (or I3 with --by "
                            "i3, in % of the source current) exceeds PCT")
        ->type_name("PCT");
    add_cost_options(&sub, ad.quiet, ad.max_seconds);
    add_threads_option(&sub, ad.threads);
    add_route_options(sub, ad.route);
    sub.footer(
        "\nExample:\n  coaxleak-cli advise --length-m 20 --wire-mm 2 --braid-mm 6.4 --ground-ohm 10 "
        "--coax-m 5:30:0.1 --bands 40,20\n"
        "\nIn this model the coax length is also the antenna height, unless --height-m sets the height apart:\n"
        "  coaxleak-cli advise --length-m 20 --wire-mm 2 --braid-mm 6.4 --ground-ohm 10 --height-m 8 --route ground "
        "--coax-m 8:40:0.1 --bands 40,20\n"
        "searches coax lengths for an antenna 8 m up.\n");
    sub.callback([args, &ctx] { run_advise(*args, ctx); });
}

}  // namespace coaxleak::cli
