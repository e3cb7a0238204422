// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/working_screen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "console/numfield.h"

namespace coaxleak::testing {

namespace {

std::string where(const char* what, int col, int row) {
    return std::string(what) + " at column " + std::to_string(col) + " row " + std::to_string(row);
}

// A one-row band: the text on its background, written characters in `fg`.
void check_band(const Console& con, int row, std::string_view text, int fg, int bg, std::vector<std::string>& out) {
    const std::string want = padded(text);
    for (int c = 1; c <= SCREEN_COLS; ++c) {
        const Cell& cell = con.cell(c, row);
        // The background must match in each cell, but the text colour is checked only where a
        // character shows, as a blank has no visible text colour. The first bad cell ends the
        // check, giving at most one fault per band.
        if (cell.ch != want[static_cast<std::size_t>(c - 1)] || cell.bg != bg || (cell.ch != ' ' && cell.fg != fg)) {
            out.push_back(where("row damaged", c, row) + ": |" + con.row_text(row) + "|");
            return;
        }
    }
}

std::string field_at(const Console& con, int col, int row, int width) {
    std::string s;
    for (int c = col; c < col + width; ++c) s.push_back(con.cell(c, row).ch);
    return s;
}

}  // namespace

// Also cuts text longer than the screen width, so the result can be indexed by any column.
std::string padded(std::string_view text) {
    std::string row(text);
    row.resize(SCREEN_COLS, ' ');
    return row;
}

// The order must be that of Figure, since these values and FIGURE_PLACES are read with the same
// index. With U3 = 50, ln_q is 0.693 and the last two figures are 3.010 and 0.500. U3 = 0 makes
// both infinite, which field_fault() expects to see as INF.
std::array<double, FIGURES> figure_values(const CaseData& cd) {
    const double ln_q = std::log(100.0 / cd.U3);
    return {cd.L / cd.LAMBDA,
            cd.H / cd.LAMBDA,
            cd.RIN1,
            cd.XIN1,
            cd.RCOAX,
            cd.XCOAX,
            cd.R4,
            cd.X4,
            cd.SWR,
            cd.U1,
            cd.U2,
            cd.U3,
            4.343 * ln_q,
            0.721 * ln_q};
}

std::string figure_text(const Console& con, Figure f) {
    const FigurePlace& p = FIGURE_PLACES[f];
    // Rows in FIGURE_PLACES count from 1 within the panel, so row 1 is screen row PANEL_TOP.
    return field_at(con, p.col, PANEL_TOP + p.row - 1, p.width);
}

// Returns "" for a correct field, else the first fault found. The checks narrow down in order:
// width, one right-aligned number, NAN or INF, the fixed form if it fits, and last the exponent
// form. Later steps rely on the earlier ones.
std::string field_fault(std::string_view text, double value, int width, int decimals) {
    const std::string shown = "'" + std::string(text) + "'";
    if (text.size() != static_cast<std::size_t>(width)) return shown + " is not " + std::to_string(width) + " wide";
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return shown + " is blank";
    const std::string number(text.substr(first));
    if (number.find(' ') != std::string::npos) return shown + " is not one right-aligned number";
    if (std::isnan(value)) return number == "NAN" ? "" : shown + " should be NAN";
    if (std::isinf(value)) return number == (value < 0 ? "-INF" : "INF") ? "" : shown + " should be INF";
    const std::string fixed = format_field(value, width, decimals);
    // A fixed form that fits must match character for character, leading blanks included; an
    // exponent form is accepted only when it does not fit.
    if (fixed.size() <= static_cast<std::size_t>(width))
        return text == fixed ? "" : shown + " should be the fixed form '" + fixed + "'";
    // Too wide for the fixed form: an exponent form, exact to the digits shown.
    const auto e = number.find('E');
    if (e == std::string::npos) return shown + " should be an exponent form, the fixed one being too wide";
    // Read in long double: a shown "1.8E+308" rounds the largest double up
    // past the double range.
    char* end = nullptr;
    const long double read = std::strtold(number.c_str(), &end);
    // The whole text must be used up, so a number with stray characters after it is refused.
    if (end != number.c_str() + number.size()) return shown + " does not read as a number";
    if (std::signbit(read) != std::signbit(value)) return shown + " has the wrong sign";
    int digits = 0;
    // Counts the digits before the E, which set the precision asked for: "1.8E+308" has two.
    for (std::size_t i = 0; i < e; ++i) digits += number[i] >= '0' && number[i] <= '9';
    const auto v = static_cast<long double>(value);
    // The allowance is relative to the value. For 123456 shown as "1.2E+5", two digits give 123456
    // * 0.5 * 0.1 = 6172.8, and the difference of 3456 passes. The last factor leaves room for
    // rounding in this calculation itself.
    const long double tolerance = std::fabs(v) * 0.5L * std::pow(10.0L, 1 - digits) * (1 + 1e-12L);
    // Written as a negation so that a NaN difference would count as a fault.
    if (!(std::fabs(read - v) <= tolerance)) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", value);
        return shown + " does not show " + buf;
    }
    return "";
}

// Collects faults instead of stopping at the first; an empty result means the screen agrees with
// cd. Both panels are checked in two passes: first the numbers against cd, marking the cells they
// occupy, then each cell's character and colours.
std::vector<std::string> working_screen_faults(const Console& con, const CaseData& cd) {
    std::vector<std::string> out;
    // Negating the whole test makes a NaN input count as below its minimum too.
    if (!(cd.L >= MIN_L && cd.DIA >= MIN_DIA && cd.H >= MIN_H && cd.DIA2 >= MIN_DIA2 && cd.RG >= MIN_RG &&
          cd.F >= MIN_F))
        out.push_back("an input below its minimum");
    if (con.cursor_col() != static_cast<int>(MENU_LINE.size()) + 1 || con.cursor_row() != 25)
        out.push_back(where("cursor not after the menu line but", con.cursor_col(), con.cursor_row()));
    check_band(con, 23, VARY_1, LIGHTGRAY, BLUE, out);
    check_band(con, 24, VARY_2, LIGHTGRAY, BLUE, out);
    check_band(con, 25, MENU_LINE, YELLOW, RED, out);

    // Input panel: the labels around six value fields.
    std::array<int, 3 * SCREEN_COLS> field_colour{};  // 0 where a label is
    for (const ValueField& f : VALUE_FIELDS) {
        const std::string text = field_at(con, f.col, f.row, VALUE_FIELD_COLUMNS);
        if (auto fault = field_fault(text, cd.*f.value, VALUE_FIELD_COLUMNS, f.decimals); !fault.empty())
            out.push_back("input " + std::string(f.name) + ": " + fault);
        // Marks the field's cells for the pass below, which then expects the value colour there
        // and leaves the characters to field_fault().
        for (int c = f.col; c < f.col + VALUE_FIELD_COLUMNS; ++c)
            field_colour[static_cast<std::size_t>((f.row - 1) * SCREEN_COLS + c - 1)] = LIGHTGREEN;
    }
    for (int r = 1; r <= 3; ++r) {
        const std::string label = padded(INPUT_LABELS[r - 1]);
        for (int c = 1; c <= SCREEN_COLS; ++c) {
            const Cell& cell = con.cell(c, r);
            const int in_field = field_colour[static_cast<std::size_t>((r - 1) * SCREEN_COLS + c - 1)];
            const int fg = in_field != 0 ? in_field : LIGHTGRAY;
            if (cell.bg != BLUE || (cell.ch != ' ' && cell.fg != fg) ||
                (in_field == 0 && cell.ch != label[static_cast<std::size_t>(c - 1)])) {
                out.push_back(where("input panel damaged", c, r) + ": |" + con.row_text(r) + "|");
                // One report per row is enough, as the message shows the whole row.
                break;
            }
        }
    }

    // Results panel: the captions around fourteen figures.
    std::array<int, PANEL_ROWS * SCREEN_COLS> figure_colour{};  // 0 where a caption is
    std::array<char, PANEL_ROWS * SCREEN_COLS> figure_char{};
    const auto values = figure_values(cd);
    for (int f = 0; f < FIGURES; ++f) {
        const FigurePlace& p = FIGURE_PLACES[f];
        std::string text = figure_text(con, static_cast<Figure>(f));
        if (auto fault = field_fault(text, values[static_cast<std::size_t>(f)], p.width, p.decimals); !fault.empty())
            out.push_back("figure " + std::string(p.name) + ": " + fault);
        // The j stands in the cell just after the figure and is not part of its width. It is the
        // only expected character here not read from the screen itself, so the pass below can find
        // it missing.
        if (p.j) text.push_back('j');
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto at = static_cast<std::size_t>((p.row - 1) * SCREEN_COLS + p.col - 1) + i;
            // The colour doubles as the mark of a figure cell, so it must not be 0, or the cell
            // would be compared with the caption.
            figure_colour[at] = p.colour;
            figure_char[at] = text[i];
        }
    }
    for (int r = 1; r <= PANEL_ROWS; ++r) {
        const Caption& cap = CAPTIONS[r - 1];
        const std::string caption = padded(cap.text);
        const int row = PANEL_TOP + r - 1;
        for (int c = 1; c <= SCREEN_COLS; ++c) {
            const auto at = static_cast<std::size_t>((r - 1) * SCREEN_COLS + c - 1);
            const Cell& cell = con.cell(c, row);
            const bool figure = figure_colour[at] != 0;
            const char ch = figure ? figure_char[at] : caption[static_cast<std::size_t>(c - 1)];
            const int fg = figure ? figure_colour[at] : cap.colour;
            // Blanks are judged by the expected character here, so a stray character in a blank
            // cell is caught by the first test whatever its colour.
            if (cell.ch != ch || cell.bg != BLACK || (ch != ' ' && cell.fg != fg)) {
                out.push_back(where(figure ? "figure's colours or its j wrong" : "results caption damaged", c, row) +
                              ": |" + con.row_text(row) + "|");
                break;
            }
        }
    }
    return out;
}

// Trailing blanks are cut but each row keeps its line end, so an empty row is a bare newline and
// row numbers can still be counted in the text.
std::string cells_as_text(const Console& con) {
    std::string out;
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        std::string row;
        for (int c = 1; c <= SCREEN_COLS; ++c) row.push_back(con.cell(c, r).ch);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        out += row;
        out.push_back('\n');
    }
    return out;
}

}  // namespace coaxleak::testing
