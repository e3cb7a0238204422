// SPDX-License-Identifier: GPL-3.0-or-later
// bands: the worst and mean U3 per amateur band, and the braid resonances near each.
#include <CLI/CLI.hpp>
#include <atomic>
#include <memory>
#include <mutex>

#include "analysis/bands.h"
#include "analysis/parallel.h"
#include "cli/format.h"
#include "analysis/cost.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/reports.h"
#include "cli/route.h"

namespace coaxleak::cli {

using namespace coaxleak::analysis;

namespace {

struct BandsArgs {
    CaseData cd;
    std::vector<std::string> bands{"all"};
    int region = 1;
    bool json = false;
    double max_seconds = DEFAULT_MAX_SECONDS;
    bool quiet = false;
    unsigned threads = 0;
    RouteArgs route;
};

std::string edges(const Band& b) {
    std::string s;
    append_printf(s, "%.4f", b.lo);
    s += "-";
    append_printf(s, "%.4f", b.hi);
    return s;
}

}  // namespace

std::vector<Band> chosen_bands(const std::vector<std::string>& names, int region) {
    BandChoice c = select_bands(names, region);
    if (!c.unknown.empty()) {
        throw CliError{"--bands: unknown band " + quote_arg(c.unknown) +
                       " (known: 160 80 60 40 30 20 17 15 12 10 6, all)"};
    }
    if (c.bands.empty()) throw CliError{"--bands: no band given"};
    return std::move(c.bands);
}

namespace {

void run_bands(BandsArgs& a, RunContext& ctx) {
    const std::vector<Band> bands = chosen_bands(a.bands, a.region);
    a.cd.F = MIN_F;
    apply_minima(a.cd, ctx.notices);
    check_route(a.route, a.cd.H, a.cd.H, a.cd.DIA2, ctx.notices);
    caution_slope_u3(a.route, ctx.notices);
    const CaseRoute& route = a.route;
    const RunCost cost = bands_cost(a.cd, bands, route);
    refuse_if_too_long("bands", cost, a.threads, a.max_seconds);
    Progress progress(ctx.live, ctx.control.progress_terminal && !a.quiet, cost.seconds(a.threads), cost.points,
                      "samples");
    std::mutex shown;
    std::atomic<std::size_t> done{0};
    const SampleTick tick = [&](std::size_t n) {
        const std::size_t d = done += n;
        if (shown.try_lock()) {
            progress.update(static_cast<double>(d));
            shown.unlock();
        }
        return !ctx.control.stop_requested();
    };
    std::vector<BandStats> stats(bands.size());
    std::vector<std::vector<Resonance>> res(bands.size());
    parallel_tasks(bands.size() * 2, a.threads, [&](std::size_t t) {
        if (ctx.control.stop_requested()) return;
        if (t % 2 == 0) {
            stats[t / 2] = band_stats(a.cd, bands[t / 2], route, tick);
        } else {
            res[t / 2] = band_resonances(a.cd, bands[t / 2], route, tick);
        }
    });
    progress.clear();
    if (ctx.control.stop_requested()) {
        ctx.interrupted = true;
        return;
    }
    std::string& o = ctx.out.text();
    if (a.json) {
        o += "{\"region\":" + std::to_string(a.region) + ",\"bands\":[";
        for (std::size_t i = 0; i < bands.size(); ++i) {
            if (i != 0) o += ',';
            JsonObject b(o);
            b.key("band") += std::string("\"") + bands[i].name + "\"";
            b.number_short("lo", bands[i].lo);
            b.number_short("hi", bands[i].hi);
            b.number_short("worst_u3", stats[i].worst_u3);
            b.number_short("worst_f", stats[i].worst_f);
            b.number_short("mean_u3", stats[i].mean_u3);
            b.number_short("worst_i3", stats[i].worst_i3);
            b.number_short("worst_i3_f", stats[i].worst_i3_f);
            b.key("high_impedance") += stats[i].max_rin1 > HIGH_IMPEDANCE_OHMS ? "true" : "false";
            std::string& r = b.key("resonances");
            r += '[';
            for (std::size_t k = 0; k < res[i].size(); ++k) {
                if (k != 0) o += ',';
                JsonObject e(o);
                e.number_short("f", res[i][k].f);
                e.number_short("u3", res[i][k].u3);
                e.key("in_band") += res[i][k].in_band ? "true" : "false";
                e.close();
            }
            o += ']';
            b.number_short("worst_i3", stats[i].worst_i3);
            b.number_short("worst_i3_f", stats[i].worst_i3_f);
            b.number_short("worst_i3max", stats[i].worst_i3max);
            b.number_short("worst_i3max_f", stats[i].worst_i3max_f);
            b.close();
        }
        o += "]}\n";
        return;
    }
    o += "U3 = braid share of the radiated power (%), IARU region " + std::to_string(a.region) + "\n";
    o += "I3 = braid current at the feed point, I3MAX = largest braid current along the coax (A per 1 A source)\n";
    o += "Band   Edges (MHz)          Worst U3 %   at MHz       Mean U3 %     Worst I3  Worst I3MAX   at MHz\n";
    std::string high;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const bool hi_z = stats[i].max_rin1 > HIGH_IMPEDANCE_OHMS;
        if (hi_z) high += std::string(high.empty() ? "" : ", ") + bands[i].name + " m";
        std::string i3, i3max;
        append_printf(i3, "%.4f", stats[i].worst_i3);
        append_printf(i3max, "%.4f", stats[i].worst_i3max);
        o += pad(std::string(bands[i].name) + (hi_z ? " m*" : " m"), 7) + pad(edges(bands[i]), 19) +
             lpad(fig(stats[i].worst_u3), 12) + "   " + pad(fig(stats[i].worst_f), 11) +
             lpad(fig(stats[i].mean_u3), 11) + lpad(i3, 13) + lpad(i3max, 13) + "   " + fig(stats[i].worst_i3max_f) +
             "\n";
    }
    if (!high.empty()) {
        o += "* High-impedance feed in " + high +
             ": the half-dipole's input resistance exceeds 1000 ohms there, so the shares\n"
             "  U3 are only qualitative; the braid current I3 is the surer guide (docs/validation.md).\n";
    }
    o += "\nBraid resonances (local maxima of U3) in a band or within 5 % of its edges\n";
    bool any = false;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        for (const Resonance& r : res[i]) {
            any = true;
            o += "  " + pad(std::string(bands[i].name) + " m", 7) + lpad(fig(r.f), 14) + " MHz   U3 " +
                 lpad(fig(r.u3), 14) + " %   " + (r.in_band ? "in the band" : "outside, within 5 %") + "\n";
        }
    }
    if (!any) o += "  none\n";
}

}  // namespace

void add_bands_command(CLI::App& app, RunContext& ctx) {
    auto args = std::make_shared<BandsArgs>();
    BandsArgs& bd = *args;
    CLI::App* b = app.add_subcommand("bands", "Worst and mean U3 per amateur band, and braid resonances near each");
    for (const char* o : {"--length-m", "--wire-mm", "--coax-m", "--braid-mm", "--ground-ohm"}) {
        add_case_option(*b, bd.cd, o);
    }
    add_bands_option(b, bd.bands, bd.region);
    b->add_flag("--json", bd.json, "one JSON object instead of the table; non-finite numbers are null");
    add_threads_option(b, bd.threads);
    add_route_options(*b, bd.route);
    add_cost_options(b, bd.quiet, bd.max_seconds);
    b->footer(example("bands", " --bands 80,40,20") +
              "\nEach band is sampled every 1 kHz or at 200 points, whichever is finer; resonances are the local\n"
              "maxima of U3 from 5 % below a band's lower edge to 5 % above its upper edge.\n");
    b->callback([args, &ctx] { run_bands(*args, ctx); });
}

}  // namespace coaxleak::cli
