/*
 * Computes a grid of cases over coax length and frequency and writes them as CSV or as one JSON
 * object per line. run_sweep numbers the points row by row, cuts that sequence into chunks and
 * hands them to parallel tasks; each task computes its points with sweep_point and formats them
 * with append_point into a string of its own. The strings are joined in task order, so the output
 * does not depend on the thread count.
 */
#include "cli/sweep.h"

#include <algorithm>
#include <array>

#include "model/figures.h"
#include "cli/format.h"
#include "cli/parallel.h"
#include "model/model.h"

namespace coaxleak {

namespace {

// Pairs a column name with the member it prints. The CSV header, the CSV rows and the JSON keys
// all loop over the same table, which keeps names and values aligned when a column is added.
struct Column {
    const char* name;
    double CaseData::*field;
};

// The figures of every point after the swept inputs, in column order; the two
// notional losses follow them.
constexpr std::array<Column, 14> FIELD_COLUMNS{{{"R5", &CaseData::R5},
                                                {"X5", &CaseData::X5},
                                                {"SWR", &CaseData::SWR},
                                                {"RIN1", &CaseData::RIN1},
                                                {"XIN1", &CaseData::XIN1},
                                                {"RCOAX", &CaseData::RCOAX},
                                                {"XCOAX", &CaseData::XCOAX},
                                                {"R4", &CaseData::R4},
                                                {"X4", &CaseData::X4},
                                                {"I2", &CaseData::I2},
                                                {"I3", &CaseData::I3},
                                                {"U1", &CaseData::U1},
                                                {"U2", &CaseData::U2},
                                                {"U3", &CaseData::U3}}};

// Points per task, taken in output order regardless of where rows end.
constexpr std::size_t CHUNK_POINTS = 2048;

void append_point(std::string& line, const SweepPlan& s, const CaseData& cd, SweepFormat fmt) {
    // The losses are derived from U3 and are not members of CaseData, so they cannot be in
    // FIELD_COLUMNS and are written separately after it.
    const NotionalLosses nl = notional_losses(cd.U3);
    if (fmt == SweepFormat::Csv) {
        if (s.freq_swept) {
            append_short(line, cd.F);
            line += ',';
        }
        if (s.coax_swept) {
            append_short(line, cd.H);
            line += ',';
        }
        // Every field is followed by a comma, as the two losses always come after. The order here
        // has to match the header written by run_sweep.
        for (const Column& c : FIELD_COLUMNS) {
            append_short(line, cd.*c.field);
            line += ',';
        }
        append_short(line, nl.tx_db);
        line += ',';
        append_short(line, nl.rx_s);
        line += '\n';
        return;
    }
    line += '{';
    if (s.freq_swept) {
        line += "\"F\":";
        append_json_short(line, cd.F);
        line += ',';
    }
    if (s.coax_swept) {
        line += "\"H\":";
        append_json_short(line, cd.H);
        line += ',';
    }
    for (const Column& c : FIELD_COLUMNS) {
        line += '"';
        line += c.name;
        line += "\":";
        append_json_short(line, cd.*c.field);
        line += ',';
    }
    line += "\"TX_LOSS_DB\":";
    append_json_short(line, nl.tx_db);
    line += ",\"RX_LOSS_S\":";
    append_json_short(line, nl.rx_s);
    line += "}\n";
}

}  // namespace

// Works on its own copy of the base case, so tasks can call it at the same time. H and F must be
// set before CALCULATE, which derives the figures from them.
CaseData sweep_point(const SweepPlan& s, std::size_t row, std::size_t col) {
    CaseData cd = s.base;
    cd.H = std::max(s.coax.at(row), MIN_H);
    cd.F = std::max(s.freq.at(col), MIN_F);
    CALCULATE(cd);
    return cd;
}

void run_sweep(const SweepPlan& s, SweepFormat fmt, Output& out, SweepGrid* grid) {
    const std::size_t nf = s.freq.count;
    const std::size_t nh = s.coax.count;
    const std::size_t total = nf * nh;
    // Only CSV has a header; the JSON lines carry their names themselves.
    if (fmt == SweepFormat::Csv) {
        std::string& h = out.text();
        if (s.freq_swept) h += "F,";
        if (s.coax_swept) h += "H,";
        for (const Column& c : FIELD_COLUMNS) {
            h += c.name;
            h += ',';
        }
        h += "TX_LOSS_DB,RX_LOSS_S\n";
    }
    // Sized before the tasks start, because they write into these vectors by index. The axes get
    // the same minima as sweep_point applies, so they hold the values really computed with.
    if (grid != nullptr) {
        grid->freq.resize(nf);
        grid->coax.resize(nh);
        for (std::size_t j = 0; j < nf; ++j) grid->freq[j] = std::max(s.freq.at(j), MIN_F);
        for (std::size_t i = 0; i < nh; ++i) grid->coax[i] = std::max(s.coax.at(i), MIN_H);
        grid->u3.assign(total, 0);
        grid->swr.assign(total, 0);
    }
    // Division rounded up: 5000 points give 7047 / 2048 = 3 tasks, the last covering points 4096
    // to 4999. With no points there are no tasks.
    const std::size_t tasks = (total + CHUNK_POINTS - 1) / CHUNK_POINTS;
    std::vector<std::string> parts(tasks);
    // Each task writes only parts[t] and the grid entries of its own points, so no lock is needed.
    parallel_tasks(tasks, s.threads, [&](std::size_t t) {
        const std::size_t first = t * CHUNK_POINTS;
        const std::size_t last = std::min(total, first + CHUNK_POINTS);
        std::string& text = parts[t];
        // Estimated bytes per point, to spare reallocations; a longer line still fits, as the
        // string grows.
        text.reserve((last - first) * (fmt == SweepFormat::Csv ? 340 : 560));
        for (std::size_t k = first; k < last; ++k) {
            // Frequency varies fastest: with nf = 3, point 7 is row 2, column 1.
            const CaseData cd = sweep_point(s, k / nf, k % nf);
            append_point(text, s, cd, fmt);
            if (grid != nullptr) {
                grid->u3[k] = cd.U3;
                grid->swr[k] = cd.SWR;
            }
        }
    });
    for (std::string& p : parts) out.add(std::move(p));
}

}  // namespace coaxleak
