// SPDX-License-Identifier: GPL-3.0-or-later
// advise: the coax lengths whose worst braid share over chosen bands is smallest.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <atomic>
#include <memory>
#include <mutex>

#include "analysis/advise.h"
#include "text/record.h"
#include "analysis/cost.h"
#include "cli/lengths.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/reports.h"
#include "cli/route.h"

namespace coaxleak::cli {

using namespace coaxleak::analysis;

namespace {

struct AdviseArgs {
    CaseData cd;
    std::string coax;
    std::vector<std::string> bands{"all"};
    int region = 1;
    std::size_t top = 5;
    bool json = false;
    unsigned threads = 0;
    RouteArgs route;
    AdviseBy by = AdviseBy::U3;
    double avoid = -1;  // --avoid PCT; negative: not asked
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
    r.raw("high_impedance", "the feed is of high impedance somewhere in the bands",
          [](std::string& o, const Advice& x) { append_json_flag(o, x.worst.high_impedance); });
    r.number("worst_i3max", "A", "worst I3MAX over the bands", [](const Advice& x) { return x.worst.worst_i3max; });
    list("band_worst_i3max", "worst I3MAX in each band", &BandsWorst::band_i3max);
    return r;
}

Record<AvoidInterval> avoid_record() {
    Record<AvoidInterval> r;
    r.number("from_m", "m", "shortest coax length of the run to avoid", [](const AvoidInterval& v) { return v.from; });
    r.number("to_m", "m", "longest", [](const AvoidInterval& v) { return v.to; });
    r.number("worst_pct", "%", "the worst figure inside", [](const AvoidInterval& v) { return v.worst; });
    return r;
}

// The whole answer of a run.
struct AdviseReport {
    std::string note;
    int region;
    bool by_i3;
    std::vector<Band> bands;
    std::vector<Advice> lengths;
    double avoid_pct;
    std::vector<AvoidInterval> avoid;
};

Record<AdviseReport> report_record(bool avoid) {
    Record<AdviseReport> r;
    r.raw("note", "what the coax length is",
          [](std::string& o, const AdviseReport& a) { append_json_string(o, a.note); });
    r.number("region", "", "IARU region of the band edges",
             [](const AdviseReport& a) { return static_cast<double>(a.region); });
    r.raw("by", "the ranking figure, u3 or i3",
          [](std::string& o, const AdviseReport& a) { append_json_string(o, a.by_i3 ? "i3" : "u3"); });
    r.raw("bands", "the bands' names", [](std::string& o, const AdviseReport& a) {
        o += '[';
        for (std::size_t i = 0; i < a.bands.size(); ++i) {
            if (i != 0) o += ',';
            append_json_string(o, a.bands[i].name);
        }
        o += ']';
    });
    const Record<Advice> len = length_record();
    r.raw(
        "lengths", "the best coax lengths, best first",
        [len](std::string& o, const AdviseReport& a) { append_json_list(o, len, a.lengths); }, len.schema());
    if (avoid) {
        r.number("avoid_pct", "%", "the --avoid limit", [](const AdviseReport& a) { return a.avoid_pct; });
        const Record<AvoidInterval> av = avoid_record();
        r.raw(
            "avoid", "the coax lengths to avoid",
            [av](std::string& o, const AdviseReport& a) { append_json_list(o, av, a.avoid); }, av.schema());
    }
    return r;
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
    caution_slope_u3(a.route, ctx.notices);
    refuse_if_too_long("advise", cost, a.threads, a.max_seconds);
    Progress progress(ctx.live, ctx.control.progress_terminal && !a.quiet, cost.seconds(a.threads),
                      static_cast<double>(coax.count) * (a.avoid >= 0 ? 2 : 1), "coax lengths");
    std::mutex shown;
    std::atomic<std::size_t> done{0};
    const auto tick = [&] {
        const std::size_t d = ++done;
        if (shown.try_lock()) {
            progress.update(static_cast<double>(d));
            shown.unlock();
        }
        return !ctx.control.stop_requested();
    };
    const std::vector<Advice> adv = advise(a.cd, bands, coax, a.top, a.threads, a.by, a.route, tick);
    std::vector<AvoidInterval> avoid;
    if (a.avoid >= 0 && !ctx.control.stop_requested()) {
        avoid = avoid_intervals(a.cd, bands, coax, a.avoid, a.threads, a.by, a.route, tick);
    }
    progress.clear();
    if (ctx.control.stop_requested()) {
        ctx.interrupted = true;
        return;
    }
    const bool by_i3 = a.by == AdviseBy::I3;
    bool high_z = false;
    for (const Advice& x : adv) high_z = high_z || x.worst.high_impedance;
    const char* what = by_i3 ? "I3" : "U3";
    const bool at_height = a.route.height_given();
    std::string height_note = "in this model the coax length is also the antenna height";
    if (at_height) {
        height_note = "the antenna at ";
        append_shortest(height_note, a.route.height);
        height_note += " m, the coax along route ";
        height_note += route_name(a.route.route);
    }
    std::string& o = ctx.out.text();
    if (ctx.feet && at_height) {
        // The table's note in feet; the JSON's keeps metres.
        const std::string in_feet = "the antenna at " + length_text(a.route.height, true) + ", the coax along route " +
                                    route_name(a.route.route);
        if (!a.json) height_note = in_feet;
    }
    if (a.json) {
        report_record(a.avoid >= 0).json_object(o, {height_note, a.region, by_i3, bands, adv, a.avoid, avoid});
        o += '\n';
        return;
    }
    o += std::string("Coax lengths with the smallest worst ") +
         (by_i3 ? "braid current I3 (per 1 A source current)" : "braid share U3 (%)") +
         " over the chosen bands, IARU region " + std::to_string(a.region) + ".\n";
    height_note[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(height_note[0])));
    o += height_note + ".\n\n";
    const bool feet = ctx.feet;
    o += feet ? "Rank  Coax ft     Worst U3 %     Worst I3" : "Rank  Coax m      Worst U3 %     Worst I3";
    for (const Band& b : bands) o += lpad(std::string(b.name) + " m " + what, 11);
    o += "   Worst I3MAX A";
    for (const Band& b : bands) o += lpad(std::string(b.name) + " m", 9);
    o += "\n";
    for (std::size_t k = 0; k < adv.size(); ++k) {
        std::string h;
        append_printf(h, "%.4f", length_in(adv[k].coax_m, feet));
        o += pad(std::to_string(k + 1), 6) + pad(h, 10) + lpad(fig(adv[k].worst.worst_u3), 12) + "  " +
             lpad(fig(adv[k].worst.worst_i3), 11);
        for (const double w : by_i3 ? adv[k].worst.band_i3 : adv[k].worst.band_u3) {
            o += lpad(std::isfinite(w) ? fixed_fig(w, 3) : "n/a", 11);
        }
        o += lpad(fixed_fig(adv[k].worst.worst_i3max, 4), 17);
        for (const double w : adv[k].worst.band_i3max) o += lpad(std::isfinite(w) ? fixed_fig(w, 4) : "n/a", 9);
        o += "\n";
    }
    if (adv.empty()) o += "  none\n";
    if (high_z) {
        o += "\nThe feed is of high impedance at some of these lengths (the half-dipole's input resistance\n"
             "exceeds 1000 ohms): the shares U3 are only qualitative there; I3 is the surer guide.\n";
    }
    if (a.avoid >= 0) {
        std::string limit;
        append_shortest(limit, a.avoid);
        o += std::string("\nCoax lengths to avoid: some band's worst ") +
             (by_i3 ? "I3 above " + limit + " % of the source current" : "U3 above " + limit + " %") + "\n";
        for (const AvoidInterval& v : avoid) {
            std::string from, to;
            append_printf(from, "%.4f", length_in(v.from, feet));
            append_printf(to, "%.4f", length_in(v.to, feet));
            o += "  " + lpad(from, 10) + " to " + lpad(to, 10) + (feet ? " ft  worst " : " m   worst ") + fig(v.worst) +
                 " %\n";
        }
        if (avoid.empty()) o += "  none\n";
    }
}

}  // namespace

std::vector<OutputForm> advise_outputs() {
    const auto with = [](std::initializer_list<const char*> tail) {
        std::vector<std::string> v = {"--length-m", "20", "--wire-mm", "2", "--braid-mm", "6.4", "--ground-ohm", "10"};
        v.insert(v.end(), tail.begin(), tail.end());
        return v;
    };
    using K = OutputForm::Kind;
    return {
        {K::json, with({"--coax-m", "5:30:0.5", "--bands", "40,20", "--top", "3", "--json"}),
         report_record(false).schema()},
        {K::json, with({"--coax-m", "5:30:0.5", "--bands", "40,20", "--avoid", "5", "--by", "i3", "--json"}),
         report_record(true).schema()},
        {K::json,
         with({"--height-m", "10", "--route", "ground", "--coax-m", "10:45:0.5", "--bands", "40", "--avoid", "100",
               "--json"}),
         report_record(true).schema()},
    };
}

void setup_advise(CLI::App& sub, RunContext& ctx) {
    auto args = std::make_shared<AdviseArgs>();
    AdviseArgs& ad = *args;
    CLI::App* v = &sub;
    for (const char* o : {"--length-m", "--wire-mm", "--braid-mm", "--ground-ohm"}) add_case_option(*v, ad.cd, o);
    v->add_option("--coax-m", ad.coax, "coax length range to search, m: start:stop:step")
        ->required()
        ->type_name("RANGE");
    add_bands_option(v, ad.bands, ad.region);
    v->add_option_function<std::string>(
         "--top",
         [&ad](const std::string& t) {
             const double n = parse_cli_number("--top", t);
             if (!(n >= 1 && n <= 1000 && n == std::floor(n))) {
                 throw CliError{"--top: " + quote_arg(t) + " is not a whole number from 1 to 1000"};
             }
             ad.top = static_cast<std::size_t>(n);
         },
         "how many lengths to list (default 5)")
        ->type_name("N");
    v->add_flag("--json", ad.json, "one JSON object instead of the table");
    v->add_option_function<std::string>(
         "--by",
         [&ad](const std::string& t) {
             if (t == "u3") {
                 ad.by = AdviseBy::U3;
             } else if (t == "i3") {
                 ad.by = AdviseBy::I3;
             } else {
                 throw CliError{"--by: " + quote_arg(t) + " is not u3 or i3"};
             }
         },
         "rank by the worst braid share U3 (default) or the worst braid current I3")
        ->type_name("u3|i3");
    v->add_option_function<std::string>(
         "--avoid",
         [&ad](const std::string& t) {
             const double p = parse_cli_number("--avoid", t);
             if (!(p >= 0)) throw CliError{"--avoid: " + quote_arg(t) + " is below 0 (%)"};
             ad.avoid = p;
         },
         "also list the coax lengths where some band's worst U3 (or I3 with --by i3, in % of the source "
         "current) exceeds PCT")
        ->type_name("PCT");
    add_cost_options(v, ad.quiet, ad.max_seconds);
    add_threads_option(v, ad.threads);
    add_route_options(*v, ad.route);
    v->footer(
        "\nExample:\n  coaxleak-cli advise --length-m 20 --wire-mm 2 --braid-mm 6.4 --ground-ohm 10 "
        "--coax-m 5:30:0.1 --bands 40,20\n"
        "\nIn this model the coax length is also the antenna height, unless --height-m sets the height apart:\n"
        "  coaxleak-cli advise --length-m 20 --wire-mm 2 --braid-mm 6.4 --ground-ohm 10 --height-m 8 --route ground "
        "--coax-m 8:40:0.1 --bands 40,20\n"
        "searches coax lengths for an antenna 8 m up.\n");
    v->callback([args, &ctx] { run_advise(*args, ctx); });
}

}  // namespace coaxleak::cli
