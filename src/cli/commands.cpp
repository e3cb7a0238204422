/*
 * Defines the calc, sweep, bands, advise and choke subcommands: their options, their runs and
 * their text, CSV and JSON output. Parsing fills one argument structure per subcommand, and
 * run_cli then calls the run function of the one that was chosen; nec is registered from elsewhere
 * and has no such call here. The run functions raise inputs to their minima before computing, put
 * results in the output and put notices in a separate stream. A CliError or a parse error clears
 * the output, drops the notices and leaves one error line.
 */
#include "cli/commands.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "cli/advise.h"
#include "cli/bands.h"
#include "cli/choke.h"
#include "cli/cmd_nec.h"
#include "model/figures.h"
#include "cli/format.h"
#include "cli/options.h"
#include "cli/parallel.h"
#include "plot/plot.h"
#include "cli/sweep.h"
#include "model/model.h"

#ifndef COAXLEAK_VERSION
#define COAXLEAK_VERSION "unknown"
#endif

namespace coaxleak {

namespace {

const char* const CASE_EXAMPLE =
    "--length-m 20 --wire-mm 2 --coax-m 10 --braid-mm 6.4 --ground-ohm 10";

// REST brings its own leading blank, because nothing is put between the shared case and the extra
// options.
std::string example(const std::string& sub, const std::string& rest) {
    return "\nExample:\n  coaxleak-cli " + sub + " " + CASE_EXAMPLE + rest + "\n";
}

// "%.9g", or "n/a" for a figure that is not a finite number.
std::string fig(double v) {
    // Only a NaN prints as "n/a". An infinity keeps its sign, so it can be told apart from a
    // figure that has no value.
    if (!std::isfinite(v)) return std::isnan(v) ? "n/a" : (v > 0 ? "inf" : "-inf");
    std::string s;
    append_printf(s, "%.9g", v);
    return s;
}

// Text already at or over the width is returned whole, so a long entry shifts its row instead of
// being cut. pad("40 m", 7) adds three blanks on the right.
std::string pad(std::string s, std::size_t w) {
    if (s.size() < w) s.append(w - s.size(), ' ');
    return s;
}
// The right-aligned counterpart, used for numbers: lpad("7.1", 6) puts three blanks in front.
std::string lpad(std::string s, std::size_t w) {
    if (s.size() < w) s.insert(0, w - s.size(), ' ');
    return s;
}

void note(std::ostream& err, const std::string& text) { err << "coaxleak-cli: note: " << text << '\n'; }

// Looks through the whole figure table, so a figure added there is checked with no change here.
bool any_non_finite(const CaseData& cd) {
    for (const FigureInfo& f : all_figures()) {
        if (!std::isfinite(figure_value(f, cd))) return true;
    }
    return false;
}

// Raises the points of a range below MINIMUM (each point is raised where it
// is used), with one notice.
void note_range_minimum(const Range& r, double minimum, const char* option, std::ostream& err) {
    // The points run evenly from start in one direction, so the lowest is at one of the two ends,
    // whichever way the range goes. The count must be at least 1, since count - 1 is unsigned.
    const double low = std::min(r.start, r.at(r.count - 1));
    if (low < minimum) {
        std::string m = std::string(option) + " points below the minimum ";
        append_short(m, minimum);
        m += " are raised to it";
        note(err, m);
    }
}

// ---------------------------------------------------------------- calc

struct CalcArgs {
    CaseData cd;
    bool json = false;
};

// CD must have been through CALCULATE. The first block is a chosen set with long labels and the
// second is the whole figure table. Lengths in the first are divided by the wavelength: 20 m at
// 7.1 MHz is about 0.47 waves.
void write_calc_table(const CaseData& cd, std::string& o) {
    // Both losses follow from U3 alone, so they are worked out here for the first block.
    const NotionalLosses nl = notional_losses(cd.U3);
    o += "Results panel (currents and powers per 1 A source current; SWR against 75 - j2 ohms)\n";
    struct Row {
        const char* label;
        double v;
        const char* unit;
    };
    const Row rows[] = {
        {"Dipole length", cd.L / cd.LAMBDA, "waves"},
        {"Coax braid length", cd.H / cd.LAMBDA, "waves"},
        {"Half-dipole input R, from dipole centre", cd.RIN1, "ohms"},
        {"Half-dipole input jX, from dipole centre", cd.XIN1, "ohms"},
        {"Coaxial braid input R, at its top end", cd.RCOAX, "ohms"},
        {"Coaxial braid input jX, at its top end", cd.XCOAX, "ohms"},
        {"Braid plus right half-dipole R", cd.R4, "ohms"},
        {"Braid plus right half-dipole jX", cd.X4, "ohms"},
        {"SWR on 75 - j2 ohm feedline, antenna end", cd.SWR, ":1"},
        {"Left half-dipole share of power radiated", cd.U1, "%"},
        {"Right half-dipole share of power radiated", cd.U2, "%"},
        {"Coaxial braid share of power radiated", cd.U3, "%"},
        {"Braid notional transmitting loss", nl.tx_db, "dB"},
        {"Braid notional receiving loss", nl.rx_s, "S-units"},
    };
    for (const Row& r : rows) o += "  " + pad(r.label, 43) + lpad(fig(r.v), 16) + "  " + r.unit + "\n";
    o += "\nAll figures\n";
    for (const FigureInfo& f : all_figures()) {
        o += "  " + pad(f.name, 11) + lpad(fig(figure_value(f, cd)), 16) + "  " + pad(f.unit, 8) + "  " +
             f.meaning + "\n";
    }
}

// Writes the figures in table order, with a comma before each one but the first. The names go in
// unescaped, so a figure name must not contain a quote or a backslash.
void write_calc_json(const CaseData& cd, std::string& o) {
    o += '{';
    bool first = true;
    for (const FigureInfo& f : all_figures()) {
        if (!first) o += ',';
        first = false;
        o += '"';
        o += f.name;
        o += "\":";
        append_json_full(o, figure_value(f, cd));
    }
    o += "}\n";
}

void run_calc(CalcArgs& a, Output& out, std::ostream& err) {
    // The minima come first because CALCULATE works from the raised inputs, and the check for
    // non-finite figures can only follow it. Such figures cause a note and not an error, so the
    // run still prints them and succeeds.
    apply_minima(a.cd, err);
    CALCULATE(a.cd);
    if (any_non_finite(a.cd)) {
        note(err, "some figures are not finite numbers: the inputs are outside the model's range");
    }
    if (a.json) {
        write_calc_json(a.cd, out.text());
    } else {
        write_calc_table(a.cd, out.text());
    }
}

// ---------------------------------------------------------------- sweep

struct SweepArgs {
    CaseData cd;
    // Both inputs are kept as text until the run, which looks for a colon in them to tell a range
    // from a single value.
    std::string freq, coax, plot;
    bool jsonl = false;
    int region = 1;
    // Stays 0 when --threads is not given; the option itself accepts nothing below 1.
    unsigned threads = 0;
};

void write_file(const std::string& path, const std::string& body) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw CliError{"--plot: cannot write '" + path + "'"};
    const bool ok = std::fwrite(body.data(), 1, body.size(), f) == body.size();
    // fclose is called first so that the file is closed even when the write fell short. Its result
    // is tested because buffered data may only fail to be written at that moment.
    if (std::fclose(f) != 0 || !ok) throw CliError{"--plot: cannot write '" + path + "'"};
}

void run_sweep_cmd(SweepArgs& a, Output& out, std::ostream& err) {
    SweepPlan s;
    s.freq = parse_range("--freq-mhz", a.freq);
    s.coax = parse_range("--coax-m", a.coax);
    // The colon decides, not the number of points, so a range that comes down to one point is
    // still treated as swept.
    s.freq_swept = a.freq.find(':') != std::string::npos;
    s.coax_swept = a.coax.find(':') != std::string::npos;
    if (!s.freq_swept && !s.coax_swept) {
        throw CliError{"sweep: give --freq-mhz or --coax-m as a range start:stop:step"};
    }
    // The output is held in memory until the run succeeds: about 320 bytes a point.
    if (static_cast<double>(s.freq.count) * static_cast<double>(s.coax.count) > 1e7) {
        // The product is taken in double so that two large counts cannot wrap around to a small
        // one. 10000 frequencies by 1001 lengths make 10010000 points and are refused; at about
        // 320 bytes each, the limit already stands for some 3.2 GB.
        throw CliError{"sweep: more than 10000000 points"};
    }
    // Looked up before the sweep, so a bad region fails at once and not after a long run.
    const std::vector<Band> bands = band_table(a.region);
    s.threads = a.threads;
    a.cd.F = s.freq.start;
    a.cd.H = s.coax.start;
    // Inputs that are not swept: the usual minima and notices.
    CaseData fixed = a.cd;
    // A swept input is set to its minimum here so that apply_minima finds nothing to raise in it.
    // note_range_minimum speaks for the range instead, and the user does not get two notices about
    // one option.
    if (s.freq_swept) fixed.F = MIN_F;
    if (s.coax_swept) fixed.H = MIN_H;
    apply_minima(fixed, err);
    if (s.freq_swept) note_range_minimum(s.freq, MIN_F, "--freq-mhz", err);
    if (s.coax_swept) note_range_minimum(s.coax, MIN_H, "--coax-m", err);
    s.base = fixed;
    // An input that is not swept becomes a range of one point at its raised value, so the sweep
    // can treat both inputs alike. With a minimum of 1 MHz, "0.5" becomes the single point 1.
    if (!s.freq_swept) s.freq = Range{fixed.F, fixed.F, 0, 1};
    if (!s.coax_swept) s.coax = Range{fixed.H, fixed.H, 0, 1};

    SweepGrid grid;
    // The grid is collected only when there is a plot to draw; otherwise the sweep is given a null
    // pointer.
    const bool want_plot = !a.plot.empty();
    run_sweep(s, a.jsonl ? SweepFormat::Jsonl : SweepFormat::Csv, out, want_plot ? &grid : nullptr);
    if (want_plot) {
        const std::string caption = case_caption(s.base, s.freq_swept, s.coax_swept);
        // Two swept inputs give a heat map and one gives a line plot, whose horizontal axis
        // freq_swept selects.
        const std::string svg = s.freq_swept && s.coax_swept ? plot_heatmap_svg(grid, bands, caption)
                                                             : plot_line_svg(grid, s.freq_swept, bands, caption);
        // Written after the whole sweep has succeeded. If this fails, the error also clears the
        // rows already held in the output.
        write_file(a.plot, svg);
    }
}

// ---------------------------------------------------------------- bands

struct BandsArgs {
    CaseData cd;
    // Starts as "all", which is the value in force when --bands is not given.
    std::vector<std::string> bands{"all"};
    int region = 1;
    bool json = false;
    unsigned threads = 0;
};

// Four decimals show an edge to 0.1 kHz. 14 and 14.35 give "14.0000-14.3500", 15 characters in a
// column of 19.
std::string edges(const Band& b) {
    std::string s;
    append_printf(s, "%.4f", b.lo);
    s += "-";
    append_printf(s, "%.4f", b.hi);
    return s;
}

void run_bands(BandsArgs& a, Output& out, std::ostream& err) {
    const std::vector<Band> bands = select_bands(a.bands, a.region);
    // Frequency is not an input of this subcommand. The minimum is put in so that apply_minima has
    // no notice to give about it, and each sample sets its own.
    a.cd.F = MIN_F;
    apply_minima(a.cd, err);
    std::vector<BandStats> stats(bands.size());
    std::vector<std::vector<Resonance>> res(bands.size());
    // Each band makes two tasks: an even T computes its statistics and an odd T its resonances, so
    // T = 5 is the resonances of band 2. Each task writes its own element of a vector sized
    // beforehand, which needs no lock as long as the vectors are not resized meanwhile.
    parallel_tasks(bands.size() * 2, a.threads, [&](std::size_t t) {
        if (t % 2 == 0) {
            stats[t / 2] = band_stats(a.cd, bands[t / 2]);
        } else {
            res[t / 2] = band_resonances(a.cd, bands[t / 2]);
        }
    });
    std::string& o = out.text();
    if (a.json) {
        o += "{\"region\":" + std::to_string(a.region) + ",\"bands\":[";
        for (std::size_t i = 0; i < bands.size(); ++i) {
            if (i != 0) o += ',';
            o += "{\"band\":\"";
            o += bands[i].name;
            o += "\",\"lo\":";
            // Edges are written in the short form, computed figures at full precision.
            append_json_short(o, bands[i].lo);
            o += ",\"hi\":";
            append_json_short(o, bands[i].hi);
            o += ",\"worst_u3\":";
            append_json_full(o, stats[i].worst_u3);
            o += ",\"worst_f\":";
            append_json_full(o, stats[i].worst_f);
            o += ",\"mean_u3\":";
            append_json_full(o, stats[i].mean_u3);
            o += ",\"resonances\":[";
            for (std::size_t k = 0; k < res[i].size(); ++k) {
                if (k != 0) o += ',';
                o += "{\"f\":";
                append_json_full(o, res[i][k].f);
                o += ",\"u3\":";
                append_json_full(o, res[i][k].u3);
                o += res[i][k].in_band ? ",\"in_band\":true}" : ",\"in_band\":false}";
            }
            o += "]}";
        }
        o += "]}\n";
        return;
    }
    o += "U3 = braid share of the radiated power (%), IARU region " + std::to_string(a.region) + "\n";
    o += "Band   Edges (MHz)          Worst U3 %   at MHz       Mean U3 %\n";
    for (std::size_t i = 0; i < bands.size(); ++i) {
        o += pad(std::string(bands[i].name) + " m", 7) + pad(edges(bands[i]), 19) + lpad(fig(stats[i].worst_u3), 12) +
             "   " + pad(fig(stats[i].worst_f), 11) + lpad(fig(stats[i].mean_u3), 11) + "\n";
    }
    o += "\nBraid resonances (local maxima of U3) in a band or within 5 % of its edges\n";
    // Records whether any band had a peak, so that an empty section says "none" instead of ending
    // after its heading.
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

// ---------------------------------------------------------------- advise

struct AdviseArgs {
    CaseData cd;
    // Kept as text for parse_range. The coax length is searched here, not fixed, so it is not
    // among the case options.
    std::string coax;
    std::vector<std::string> bands{"all"};
    int region = 1;
    std::size_t top = 5;
    bool json = false;
    unsigned threads = 0;
};

void run_advise(AdviseArgs& a, Output& out, std::ostream& err) {
    const Range coax = parse_range("--coax-m", a.coax);
    const std::vector<Band> bands = select_bands(a.bands, a.region);
    // Limits the search before any model run, since each length has to be tried over every chosen
    // band.
    if (coax.count > 100'000) throw CliError{"advise: --coax-m has more than 100000 points"};
    // Neither input comes from the command line as a single value. Minima stand in for both so
    // that apply_minima is silent about them, and points of the range below the minimum get their
    // own notice below.
    a.cd.F = MIN_F;
    a.cd.H = MIN_H;
    apply_minima(a.cd, err);
    note_range_minimum(coax, MIN_H, "--coax-m", err);
    // The list is printed in the order it comes back, and the rank is simply the position in it
    // plus one.
    const std::vector<Advice> adv = advise(a.cd, bands, coax, a.top, a.threads);
    std::string& o = out.text();
    if (a.json) {
        o += "{\"note\":\"in this model the coax length is also the antenna height\",\"region\":" +
             std::to_string(a.region) + ",\"bands\":[";
        for (std::size_t i = 0; i < bands.size(); ++i) {
            o += i != 0 ? ",\"" : "\"";
            o += bands[i].name;
            o += '"';
        }
        o += "],\"lengths\":[";
        for (std::size_t k = 0; k < adv.size(); ++k) {
            if (k != 0) o += ',';
            o += "{\"coax_m\":";
            append_json_full(o, adv[k].coax_m);
            o += ",\"worst_u3\":";
            append_json_full(o, adv[k].worst_u3);
            o += ",\"band_worst_u3\":[";
            // The values carry no band names. They are read by position against the "bands" list
            // above, so both must be in the same order.
            for (std::size_t i = 0; i < adv[k].band_worst.size(); ++i) {
                if (i != 0) o += ',';
                append_json_full(o, adv[k].band_worst[i]);
            }
            o += "]}";
        }
        o += "]}\n";
        return;
    }
    o += "Coax lengths with the smallest worst braid share U3 (%) over the chosen bands, IARU region " +
         std::to_string(a.region) + ".\n";
    o += "In this model the coax length is also the antenna height.\n\n";
    o += "Rank  Coax m      Worst U3 %";
    // The column headings come from the chosen bands and the values below from band_worst, so the
    // two must agree in order and number. Both use a width of 11.
    for (const Band& b : bands) o += lpad(std::string(b.name) + " m", 11);
    o += "\n";
    for (std::size_t k = 0; k < adv.size(); ++k) {
        std::string h;
        append_printf(h, "%.4f", adv[k].coax_m);
        o += pad(std::to_string(k + 1), 6) + pad(h, 10) + lpad(fig(adv[k].worst_u3), 12);
        for (const double w : adv[k].band_worst) {
            std::string c;
            // Infinities are shown as "n/a" here as well, unlike in the worst column, which goes
            // through fig.
            if (std::isfinite(w)) {
                append_printf(c, "%.3f", w);
            } else {
                c = "n/a";
            }
            o += lpad(c, 11);
        }
        o += "\n";
    }
    if (adv.empty()) o += "  none\n";
}

// ---------------------------------------------------------------- choke

struct ChokeArgs {
    CaseData cd;
    std::string freq;
    double rch = 0, xch = 0;
    // NaN means that no target was asked for, and run_choke tests for it.
    double target = NOT_A_NUMBER;
    bool json = false;
};

// Pairs a column name with a member of ChokeFigures, so the header, the CSV rows and both JSON
// forms take their names and order from one table.
struct ChokeCol {
    const char* name;
    double ChokeFigures::*field;
};
// The order is part of the output format, and the array of values without the choke in run_choke
// follows it by position. P_CHOKE is read from P_LOAD.
constexpr ChokeCol CHOKE_COLS[] = {
    {"I2", &ChokeFigures::I2}, {"I3", &ChokeFigures::I3}, {"P1", &ChokeFigures::P1},
    {"P2", &ChokeFigures::P2}, {"P3", &ChokeFigures::P3}, {"U1", &ChokeFigures::U1},
    {"U2", &ChokeFigures::U2}, {"U3", &ChokeFigures::U3}, {"P_CHOKE", &ChokeFigures::P_LOAD},
    {"R5", &ChokeFigures::R5}, {"X5", &ChokeFigures::X5}, {"SWR", &ChokeFigures::SWR},
};

// The figures where no choke resistance reaches the target.
constexpr ChokeFigures UNREACHED{NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER,
                                 NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER,
                                 NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER,
                                 NOT_A_NUMBER};

// The leading columns of every row: frequency, U3 without the choke, the choke.
constexpr const char* CHOKE_LEAD[] = {"F", "U3_NO_CHOKE", "R_CHOKE", "X_CHOKE"};

void run_choke(ChokeArgs& a, Output& out, std::ostream& err) {
    const Range fr = parse_range("--freq-mhz", a.freq);
    // A range always gives rows, even when it holds one point; a single value can give the table.
    const bool swept = a.freq.find(':') != std::string::npos;
    const bool targeting = !std::isnan(a.target);
    if (fr.count > 1'000'000) throw CliError{"choke: --freq-mhz has more than 1000000 points"};
    // Negated so that a NaN is refused as well.
    if (!(a.rch >= 0)) throw CliError{"--choke-r: a choke's resistance cannot be negative"};
    // U3 is a percentage, so a target over 100 would ask for nothing. Zero is excluded by the
    // strict lower bound.
    if (targeting && !(a.target > 0 && a.target <= 100)) {
        throw CliError{"--target-u3: must be above 0 and at most 100 (%)"};
    }
    a.cd.F = MIN_F;
    apply_minima(a.cd, err);
    note_range_minimum(fr, MIN_F, "--freq-mhz", err);
    std::string& o = out.text();

    struct Point {
        CaseData cd;
        double rch;
        ChokeFigures ch;
    };
    // All points are computed before anything is written, so the note about targets out of reach
    // is decided once for the whole run. Each point keeps its own case, because the figures
    // without the choke are printed too.
    std::vector<Point> pts(fr.count);
    bool unreachable = false;
    for (std::size_t i = 0; i < fr.count; ++i) {
        Point& p = pts[i];
        p.cd = a.cd;
        p.cd.F = std::max(fr.at(i), MIN_F);
        // Must come before the choke is applied, which starts from the figures CALCULATE stored in
        // the case.
        CALCULATE(p.cd);
        // With a target the resistance is searched for at each frequency and --choke-r plays no
        // part; --choke-x is used either way.
        p.rch = targeting ? least_choke_r(p.cd, a.xch, a.target) : a.rch;
        if (std::isfinite(p.rch)) {
            p.ch = apply_choke(p.cd, p.rch, a.xch);
        } else {
            unreachable = true;
            // The resistance stays infinite and the figures become NaN, so the frequency keeps its
            // row instead of dropping out of the list.
            p.ch = UNREACHED;
        }
    }
    if (unreachable) note(err, "at some frequencies no choke resistance up to 1e12 ohms reaches the target");

    // The table with and without the choke is for one frequency and a given choke. A target gives
    // rows even at one frequency.
    if (!swept && !targeting) {
        const Point& p = pts[0];
        const NotionalLosses before = notional_losses(p.cd.U3), after = notional_losses(p.ch.U3);
        if (a.json) {
            o += "{\"F\":";
            append_json_full(o, p.cd.F);
            o += ",\"R_CHOKE\":";
            append_json_full(o, p.rch);
            o += ",\"X_CHOKE\":";
            append_json_full(o, a.xch);
            o += ",\"without\":{";
            // The values have no names and must follow CHOKE_COLS one for one. The 0 stands in the
            // place of P_CHOKE, because without a choke nothing is dissipated in one.
            const double before_v[] = {p.cd.I2, p.cd.I3, p.cd.P1, p.cd.P2, p.cd.P3, p.cd.U1,
                                       p.cd.U2, p.cd.U3, 0,       p.cd.R5, p.cd.X5, p.cd.SWR};
            for (std::size_t k = 0; k < std::size(CHOKE_COLS); ++k) {
                o += k != 0 ? ",\"" : "\"";
                o += CHOKE_COLS[k].name;
                o += "\":";
                append_json_full(o, before_v[k]);
            }
            o += ",\"TX_LOSS_DB\":";
            append_json_full(o, before.tx_db);
            o += ",\"RX_LOSS_S\":";
            append_json_full(o, before.rx_s);
            o += "},\"with\":{";
            for (std::size_t k = 0; k < std::size(CHOKE_COLS); ++k) {
                o += k != 0 ? ",\"" : "\"";
                o += CHOKE_COLS[k].name;
                o += "\":";
                // The same table drives this half through its member pointers, so a new column
                // appears here by itself but needs an entry in before_v for the other half.
                append_json_full(o, p.ch.*CHOKE_COLS[k].field);
            }
            o += ",\"TX_LOSS_DB\":";
            append_json_full(o, after.tx_db);
            o += ",\"RX_LOSS_S\":";
            append_json_full(o, after.rx_s);
            o += "}}\n";
            return;
        }
        std::string z;
        append_short(z, p.rch);
        // The sign is written as a word of its own and the size after it, so a reactance of -50
        // reads "500 - j50" and not "500 + j-50".
        z += a.xch < 0 ? " - j" : " + j";
        append_short(z, std::abs(a.xch));
        std::string f;
        append_short(f, p.cd.F);
        o += "Choke of " + z + " ohms in series with the braid at its top end, at " + f + " MHz\n";
        o += "(currents and powers per 1 A source current; the choke's power is dissipated, not radiated)\n\n";
        o += "                                               without choke      with choke\n";
        struct Row {
            const char* label;
            double before;
            double after;
            const char* unit;
        };
        // The first number of a row is the plain case and the second the case with the choke. The
        // two losses come from the U3 of each.
        const Row rows[] = {
            {"Right half-dipole current I2", p.cd.I2, p.ch.I2, "A"},
            {"Braid current I3", p.cd.I3, p.ch.I3, "A"},
            {"Power radiated, left half-dipole P1", p.cd.P1, p.ch.P1, "W"},
            {"Power radiated, right half-dipole P2", p.cd.P2, p.ch.P2, "W"},
            {"Power radiated, braid P3", p.cd.P3, p.ch.P3, "W"},
            {"Left half-dipole share U1", p.cd.U1, p.ch.U1, "%"},
            {"Right half-dipole share U2", p.cd.U2, p.ch.U2, "%"},
            {"Braid share U3", p.cd.U3, p.ch.U3, "%"},
            {"Power dissipated in the choke", 0, p.ch.P_LOAD, "W"},
            {"Feed-point resistance R5", p.cd.R5, p.ch.R5, "ohms"},
            {"Feed-point reactance X5", p.cd.X5, p.ch.X5, "ohms"},
            {"SWR on 75 - j2 ohm feedline", p.cd.SWR, p.ch.SWR, ":1"},
            {"Braid notional transmitting loss", before.tx_db, after.tx_db, "dB"},
            {"Braid notional receiving loss", before.rx_s, after.rx_s, "S-units"},
        };
        for (const Row& r : rows) {
            o += "  " + pad(r.label, 40) + lpad(fig(r.before), 17) + lpad(fig(r.after), 16) + "  " + r.unit + "\n";
        }
        return;
    }
    // One row per frequency.
    if (!a.json) {
        // The header line is for CSV alone. Its order, the leading columns, then CHOKE_COLS, then
        // the two losses, has to match the rows written below.
        for (std::size_t k = 0; k < std::size(CHOKE_LEAD); ++k) {
            if (k != 0) o += ',';
            o += CHOKE_LEAD[k];
        }
        for (const ChokeCol& c : CHOKE_COLS) {
            o += ',';
            o += c.name;
        }
        o += ",TX_LOSS_DB,RX_LOSS_S\n";
    }
    for (const Point& p : pts) {
        const NotionalLosses nl = notional_losses(p.ch.U3);
        // Follows CHOKE_LEAD by position. The array takes its size from there, so too many values
        // do not compile, but a missing one would be filled with 0.
        const double lead[std::size(CHOKE_LEAD)] = {p.cd.F, p.cd.U3, p.rch, a.xch};
        // One complete object per line, with no enclosing array. Numbers are in the short form
        // here, while the single-frequency object has full precision.
        if (a.json) {
            o += '{';
            for (std::size_t k = 0; k < std::size(lead); ++k) {
                o += k != 0 ? ",\"" : "\"";
                o += CHOKE_LEAD[k];
                o += "\":";
                append_json_short(o, lead[k]);
            }
            for (const ChokeCol& c : CHOKE_COLS) {
                o += ",\"";
                o += c.name;
                o += "\":";
                append_json_short(o, p.ch.*c.field);
            }
            o += ",\"TX_LOSS_DB\":";
            append_json_short(o, nl.tx_db);
            o += ",\"RX_LOSS_S\":";
            append_json_short(o, nl.rx_s);
            o += "}\n";
        } else {
            for (std::size_t k = 0; k < std::size(lead); ++k) {
                if (k != 0) o += ',';
                append_short(o, lead[k]);
            }
            for (const ChokeCol& c : CHOKE_COLS) {
                o += ',';
                append_short(o, p.ch.*c.field);
            }
            o += ',';
            append_short(o, nl.tx_db);
            o += ',';
            append_short(o, nl.rx_s);
            o += '\n';
        }
    }
}

// ---------------------------------------------------------------- wiring

void add_number(CLI::App* sub, const std::string& name, double& target, const std::string& desc) {
    // The callback runs during the parse, after this function has returned, so NAME is copied into
    // it. TARGET is held by reference and must still exist then.
    sub->add_option_function<std::string>(
           name, [&target, name](const std::string& t) { target = parse_number(name, t); }, desc)
        ->type_name("NUM");
}

void add_threads(CLI::App* sub, unsigned& threads) {
    sub->add_option_function<std::string>(
           "--threads",
           [&threads](const std::string& t) {
               const double v = parse_number("--threads", t);
               // Negated to refuse a NaN too. The range is checked before the cast, which is
               // undefined for a double that does not fit, and the floor test refuses fractions
               // such as 2.5.
               if (!(v >= 1 && v <= 1024 && v == std::floor(v))) {
                   throw CliError{"--threads: '" + t + "' is not a whole number from 1 to 1024"};
               }
               threads = static_cast<unsigned>(v);
           },
           "worker threads (default: every core)")
        ->type_name("N");
}

void add_region(CLI::App* sub, int& region) {
    sub->add_option_function<std::string>(
           "--region",
           [&region](const std::string& t) {
               // Compared as text, so "1.0" and "01" are refused and what remains is a single
               // digit that can be converted by subtracting '0'.
               if (t != "1" && t != "2" && t != "3") {
                   throw CliError{"--region: '" + t + "' is not an IARU region (1, 2 or 3)"};
               }
               region = t[0] - '0';
           },
           "IARU region for the band edges: 1, 2 or 3 (default 1)")
        ->type_name("1|2|3");
}

void add_bands_option(CLI::App* sub, std::vector<std::string>& bands, int& region) {
    // The comma delimiter splits "80,40" into two entries. The names are checked later by
    // select_bands, and default_str only sets what the help shows.
    sub->add_option("--bands", bands, "bands in metres, comma-separated: 160 80 60 40 30 20 17 15 12 10 6, or all")
        ->delimiter(',')
        ->type_name("LIST")
        ->default_str("all");
    add_region(sub, region);
}

// Keeps an error message to one line even when an argument or the parser's own text contains line
// breaks; trailing blanks they leave are removed.
std::string one_line(std::string s) {
    for (char& c : s) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

int run_cli(const std::vector<std::string>& args, Output& out, std::ostream& err) {
    CLI::App app{"coaxleak-cli: how much of a dipole's radiated power comes from the outside of its coax braid.\n"
                 "Currents and powers are per 1 A source current; the SWR is on a 75 - j2 ohm feedline."};
    app.name("coaxleak-cli");
    app.set_version_flag("--version", "coaxleak-cli " COAXLEAK_VERSION);
    app.require_subcommand(1);
    app.footer("\nRun coaxleak-cli SUBCOMMAND --help for the options and an example of each.");

    // The options hold references to the members of these structures, so each structure is a local
    // of this function and outlives the parse.
    CalcArgs calc;
    CLI::App* c = app.add_subcommand("calc", "Every figure of one case, as a table or JSON");
    add_case_options(*c, calc.cd);
    c->add_flag("--json", calc.json,
                "one JSON object: the figure names as keys (L ... SWR, TX_LOSS_DB, RX_LOSS_S), numbers at full "
                "precision (%.17g); a figure that is not a finite number is null");
    c->footer(example("calc", " --freq-mhz 7.1") +
              "\nLengths in m, diameters in mm, resistances and reactances in ohms, frequency in MHz; currents in A\n"
              "and powers in W per 1 A source current; SWR against 75 - j2 ohms.\n");

    SweepArgs sw;
    CLI::App* s = app.add_subcommand("sweep", "Sweep frequency and/or coax length; CSV, JSON lines, SVG plot");
    // Coax length is left out of this list because it may be a range here, and frequency likewise.
    // Both are read as text below.
    for (const char* o : {"--length-m", "--wire-mm", "--braid-mm", "--ground-ohm"}) add_case_option(*s, sw.cd, o);
    s->add_option("--freq-mhz", sw.freq, "F: frequency, MHz (minimum 1): a value or start:stop:step")
        ->required()
        ->type_name("NUM|RANGE");
    s->add_option("--coax-m", sw.coax,
                  "C: coax line length = antenna height, m (minimum 1): a value or start:stop:step")
        ->required()
        ->type_name("NUM|RANGE");
    s->add_flag("--jsonl", sw.jsonl, "one JSON object per point instead of CSV; non-finite numbers are null");
    s->add_option("--plot", sw.plot,
                  "also draw an SVG: U3 and SWR against the swept input (amateur bands shaded), or a heat map of U3 "
                  "when both are swept")
        ->type_name("FILE.svg");
    add_region(s, sw.region);
    add_threads(s, sw.threads);
    s->footer(example("sweep", " --freq-mhz 1:30:0.01 --plot sweep.svg") +
              "\nA range start:stop:step includes stop within half a step; the i-th point is start + i*step.\n"
              "Columns: the swept inputs (F in MHz, H in m), then R5 X5 SWR RIN1 XIN1 RCOAX XCOAX R4 X4 I2 I3 U1 U2 U3\n"
              "TX_LOSS_DB RX_LOSS_S. Rows go by coax length, then frequency.\n");

    BandsArgs bd;
    CLI::App* b = app.add_subcommand("bands", "Worst and mean U3 per amateur band, and braid resonances near each");
    for (const char* o : {"--length-m", "--wire-mm", "--coax-m", "--braid-mm", "--ground-ohm"}) {
        add_case_option(*b, bd.cd, o);
    }
    add_bands_option(b, bd.bands, bd.region);
    b->add_flag("--json", bd.json, "one JSON object instead of the table; non-finite numbers are null");
    add_threads(b, bd.threads);
    b->footer(example("bands", " --bands 80,40,20") +
              "\nEach band is sampled every 1 kHz or at 200 points, whichever is finer; resonances are the local\n"
              "maxima of U3 from 5 % below a band's lower edge to 5 % above its upper edge.\n");

    AdviseArgs ad;
    CLI::App* v = app.add_subcommand("advise", "The coax lengths that keep the worst U3 over chosen bands smallest");
    for (const char* o : {"--length-m", "--wire-mm", "--braid-mm", "--ground-ohm"}) add_case_option(*v, ad.cd, o);
    v->add_option("--coax-m", ad.coax, "coax length range to search, m: start:stop:step")
        ->required()
        ->type_name("RANGE");
    add_bands_option(v, ad.bands, ad.region);
    v->add_option_function<std::string>(
         "--top",
         [&ad](const std::string& t) {
             const double n = parse_number("--top", t);
             // Negated so that a NaN is refused, and bounded before the cast to an unsigned type.
             if (!(n >= 1 && n <= 1000 && n == std::floor(n))) {
                 throw CliError{"--top: '" + t + "' is not a whole number from 1 to 1000"};
             }
             ad.top = static_cast<std::size_t>(n);
         },
         "how many lengths to list (default 5)")
        ->type_name("N");
    v->add_flag("--json", ad.json, "one JSON object instead of the table");
    add_threads(v, ad.threads);
    v->footer("\nExample:\n  coaxleak-cli advise --length-m 20 --wire-mm 2 --braid-mm 6.4 --ground-ohm 10 "
              "--coax-m 5:30:0.1 --bands 40,20\n"
              "\nIn this model the coax length is also the antenna height.\n");

    ChokeArgs ck;
    CLI::App* k = app.add_subcommand("choke", "A common-mode choke R + jX in series with the braid at its top");
    // The coax length is a plain number for this subcommand, so it is among the case options; only
    // the frequency may be a range.
    for (const char* o : {"--length-m", "--wire-mm", "--coax-m", "--braid-mm", "--ground-ohm"}) {
        add_case_option(*k, ck.cd, o);
    }
    k->add_option("--freq-mhz", ck.freq, "F: frequency, MHz (minimum 1): a value or start:stop:step")
        ->required()
        ->type_name("NUM|RANGE");
    add_number(k, "--choke-r", ck.rch, "choke resistance, ohms (default 0)");
    add_number(k, "--choke-x", ck.xch, "choke reactance, ohms (default 0)");
    add_number(k, "--target-u3", ck.target,
               "find, at each frequency, the least choke resistance (reactance --choke-x) that brings U3 to PCT %");
    // add_number has labelled the value NUM in the help; this replaces the label for the one
    // option that takes a percentage.
    k->get_option("--target-u3")->type_name("PCT");
    k->add_flag("--json", ck.json, "JSON (one object, or one per frequency) instead of the table or CSV");
    k->footer(example("choke", " --freq-mhz 7.1 --choke-r 500") +
              "\nOne frequency gives a table with and without the choke; a range or --target-u3 gives CSV rows:\n"
              "F U3_NO_CHOKE R_CHOKE X_CHOKE I2 I3 P1 P2 P3 U1 U2 U3 P_CHOKE R5 X5 SWR TX_LOSS_DB RX_LOSS_S.\n"
              "Currents and powers per 1 A source current; the choke's power P_CHOKE is dissipated, not radiated.\n");

    std::ostringstream notices;
    // This subcommand works from a callback during the parse, unlike the others, so the stream for
    // its notices must exist before it is registered.
    add_nec_command(app, out, notices);
    try {
        // CLI11 expects a vector of arguments in reverse order, because it takes words from the
        // back.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
        // require_subcommand(1) lets exactly one subcommand through, so at most one of these tests
        // holds. The runs sit inside the try block so that their CliError is handled like a parse
        // error.
        if (c->parsed()) run_calc(calc, out, notices);
        if (s->parsed()) run_sweep_cmd(sw, out, notices);
        if (b->parsed()) run_bands(bd, out, notices);
        if (v->parsed()) run_advise(ad, out, notices);
        if (k->parsed()) run_choke(ck, out, notices);
    } catch (const CLI::ParseError& e) {
        // A request for help or the version is reported as a ParseError with exit code 0. The text
        // that app.exit writes becomes the output, and the result is success.
        if (e.get_exit_code() == 0) {
            std::ostringstream o, eo;
            app.exit(e, o, eo);
            out.pieces.clear();
            out.text() = o.str() + eo.str();
            return 0;
        }
        out.pieces.clear();
        err << "coaxleak-cli: error: " << one_line(e.what()) << '\n';
        return EXIT_BAD_INPUT;
    } catch (const CliError& e) {
        // A run may have added output before it threw. It is cleared so that bad input yields the
        // error line and nothing else.
        out.pieces.clear();
        err << "coaxleak-cli: error: " << one_line(e.message) << '\n';
        return EXIT_BAD_INPUT;
    }
    // Reached only after success, so notices never appear beside an error line.
    err << notices.str();
    return 0;
}

}  // namespace coaxleak
