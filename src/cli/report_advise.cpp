// advise: the coax lengths whose worst braid share over chosen bands is smallest.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "analysis/advise.h"
#include "cli/format.h"
#include "cli/options.h"
#include "cli/reports.h"
#include "cli/route.h"

namespace coaxleak {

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
};

void run_advise(AdviseArgs& a, RunContext& ctx) {
    const Range coax = parse_range("--coax-m", a.coax);
    const std::vector<Band> bands = chosen_bands(a.bands, a.region);
    if (coax.count > 100'000) throw CliError{"advise: --coax-m has more than 100000 points"};
    a.cd.F = MIN_F;
    a.cd.H = MIN_H;
    apply_minima(a.cd, ctx.notices);
    if (coax.lowest() < MIN_H) {
        std::string m = "--coax-m points below the minimum ";
        append_short(m, MIN_H);
        m += " are raised to it";
        note(ctx.notices, m);
    }
    check_route(a.route, std::max(coax.lowest(), MIN_H), std::max(coax.highest(), MIN_H), a.cd.DIA2, ctx.notices);
    caution_slope_u3(a.route, ctx.notices);
    const std::vector<Advice> adv = advise(a.cd, bands, coax, a.top, a.threads, AdviseBy::U3, a.route);
    const bool at_height = a.route.height_given();
    std::string height_note = "in this model the coax length is also the antenna height";
    if (at_height) {
        height_note = "the antenna at ";
        append_short(height_note, a.route.height);
        height_note += " m, the coax along route ";
        height_note += route_name(a.route.route);
    }
    std::string& o = ctx.out.text();
    if (a.json) {
        o += "{\"note\":\"" + height_note + "\",\"region\":" + std::to_string(a.region) + ",\"bands\":[";
        for (std::size_t i = 0; i < bands.size(); ++i) {
            o += i != 0 ? ",\"" : "\"";
            o += bands[i].name;
            o += '"';
        }
        o += "],\"lengths\":[";
        for (std::size_t k = 0; k < adv.size(); ++k) {
            if (k != 0) o += ',';
            JsonObject l(o);
            l.number_full("coax_m", adv[k].coax_m);
            l.number_full("worst_u3", adv[k].worst.worst_u3);
            std::string& list = l.key("band_worst_u3");
            list += '[';
            for (std::size_t i = 0; i < adv[k].worst.band_u3.size(); ++i) {
                if (i != 0) o += ',';
                append_json_full(o, adv[k].worst.band_u3[i]);
            }
            o += ']';
            l.number_full("worst_i3max", adv[k].worst.worst_i3max);
            std::string& list2 = l.key("band_worst_i3max");
            list2 += '[';
            for (std::size_t i = 0; i < adv[k].worst.band_i3max.size(); ++i) {
                if (i != 0) o += ',';
                append_json_full(o, adv[k].worst.band_i3max[i]);
            }
            o += ']';
            l.close();
        }
        o += "]}\n";
        return;
    }
    o += "Coax lengths with the smallest worst braid share U3 (%) over the chosen bands, IARU region " +
         std::to_string(a.region) + ".\n";
    height_note[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(height_note[0])));
    o += height_note + ".\n\n";
    o += "Rank  Coax m      Worst U3 %";
    for (const Band& b : bands) o += lpad(std::string(b.name) + " m", 11);
    o += "   Worst I3MAX A";
    for (const Band& b : bands) o += lpad(std::string(b.name) + " m", 9);
    o += "\n";
    for (std::size_t k = 0; k < adv.size(); ++k) {
        std::string h;
        append_printf(h, "%.4f", adv[k].coax_m);
        o += pad(std::to_string(k + 1), 6) + pad(h, 10) + lpad(fig(adv[k].worst.worst_u3), 12);
        for (const double w : adv[k].worst.band_u3) {
            std::string c;
            if (std::isfinite(w)) {
                append_printf(c, "%.3f", w);
            } else {
                c = "n/a";
            }
            o += lpad(c, 11);
        }
        std::string m;
        append_printf(m, "%.4f", adv[k].worst.worst_i3max);
        o += lpad(m, 17);
        for (const double w : adv[k].worst.band_i3max) {
            std::string c;
            if (std::isfinite(w)) {
                append_printf(c, "%.4f", w);
            } else {
                c = "n/a";
            }
            o += lpad(c, 9);
        }
        o += "\n";
    }
    if (adv.empty()) o += "  none\n";
}

}  // namespace

void add_advise_command(CLI::App& app, RunContext& ctx) {
    auto args = std::make_shared<AdviseArgs>();
    AdviseArgs& ad = *args;
    CLI::App* v = app.add_subcommand("advise", "The coax lengths that keep the worst U3 over chosen bands smallest");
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
    add_threads_option(v, ad.threads);
    add_route_options(*v, ad.route);
    v->footer("\nExample:\n  coaxleak-cli advise --length-m 20 --wire-mm 2 --braid-mm 6.4 --ground-ohm 10 "
              "--coax-m 5:30:0.1 --bands 40,20\n"
              "\nIn this model the coax length is also the antenna height, unless --height-m sets the height apart:\n"
              "  coaxleak-cli advise --length-m 20 --wire-mm 2 --braid-mm 6.4 --ground-ohm 10 --height-m 8 --route ground "
              "--coax-m 8:40:0.1 --bands 40,20\n"
              "searches coax lengths for an antenna 8 m up.\n");
    v->callback([args, &ctx] { run_advise(*args, ctx); });
}

}  // namespace coaxleak
