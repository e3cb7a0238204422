// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/choke_table.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "maths/maths.h"
#include "text/escape.h"
#include "text/number.h"

namespace coaxleak::analysis {

namespace {

// The slopes at each point of the values Y at abscissae U that keep every
// interval monotone: zero at a local extremum, a weighted harmonic mean of
// the two secants inside, a one-sided three-point estimate at the ends held to
// the secant's sign and three times its size.
std::vector<double> monotone_slopes(const std::vector<double>& u, const std::vector<double>& y) {
    const std::size_t n = u.size();
    // Needs at least two points, as n - 1 is unsigned and would wrap at zero, and strictly rising
    // abscissae, as each h is a divisor.
    std::vector<double> h(n - 1), d(n - 1), m(n, 0.0);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        h[i] = u[i + 1] - u[i];
        d[i] = (y[i + 1] - y[i]) / h[i];
    }
    // Two points make a straight line in log frequency; the end estimate below needs two
    // intervals.
    if (n == 2) {
        m[0] = m[1] = d[0];
        return m;
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        // The slope stays 0 where the secants change sign or one is flat, which also keeps zero
        // divisors out of the mean below.
        if (d[i - 1] * d[i] <= 0) continue;
        const double w1 = 2 * h[i] + h[i - 1], w2 = h[i] + 2 * h[i - 1];
        // The harmonic mean leans towards the flatter secant: with equal intervals of 1 and
        // secants 1 and 3, both weights are 3 and the slope is 6 / (3 + 1) = 1.5, not 2.
        m[i] = (w1 + w2) / (w1 / d[i - 1] + w2 / d[i]);
    }
    // With both intervals 1, secants 1 and 5 give (3 - 5) / 2 = -1, against the first secant's
    // sign, so 0; secants 1 and -5 give 4, cut to 3.
    const auto end = [](double h0, double h1, double d0, double d1) {
        double s = ((2 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
        if (s * d0 <= 0) return 0.0;
        if (d0 * d1 < 0 && std::abs(s) > std::abs(3 * d0)) s = 3 * d0;
        return s;
    };
    m[0] = end(h[0], h[1], d[0], d[1]);
    // The last point mirrors the first: its own interval goes in first, then the one before it.
    m[n - 1] = end(h[n - 2], h[n - 3], d[n - 2], d[n - 3]);
    return m;
}

}  // namespace

ChokeTable::ChokeTable(std::vector<ChokeTablePoint> points) : points_(std::move(points)) {
    std::vector<double> r, x;
    for (const ChokeTablePoint& p : points_) {
        u_.push_back(maths::log(p.f_mhz));
        r.push_back(p.r);
        x.push_back(p.x);
    }
    dr_ = monotone_slopes(u_, r);
    dx_ = monotone_slopes(u_, x);
}

// For a table from 3 to 30 MHz, the range 1 .. 50 gives 1, 5 .. 50 gives 50 and 5 .. 20 gives NaN;
// the end points themselves count as inside.
double ChokeTable::outside(double lo, double hi) const {
    if (lo < lowest()) return lo;
    return hi > highest() ? hi : std::numeric_limits<double>::quiet_NaN();
}

ChokeTablePoint ChokeTable::at(double f) const {
    // Written as a negation so that a NaN frequency also stops here. Past both tests F lies
    // strictly between the ends, so points i and i + 1 below exist.
    if (!(f > lowest())) return {f, points_.front().r, points_.front().x};
    if (!(f < highest())) return {f, points_.back().r, points_.back().x};
    // The interval [i, i + 1) holding F; a listed frequency is its point's own.
    const auto it = std::upper_bound(points_.begin(), points_.end(), f,
                                     [](double v, const ChokeTablePoint& p) { return v < p.f_mhz; });
    const std::size_t i = static_cast<std::size_t>(it - points_.begin()) - 1;
    const ChokeTablePoint& a = points_[i];
    if (f == a.f_mhz) return a;
    const ChokeTablePoint& b = points_[i + 1];
    const double h = u_[i + 1] - u_[i];
    const double t = (maths::log(f) - u_[i]) / h;
    const double t2 = t * t, t3 = t2 * t;
    // Cubic Hermite weights: at t = 0.5 they are 0.5, 0.125, 0.5 and -0.125, the mean of the two
    // values plus an eighth of h times the difference of the slopes.
    const double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = 3 * t2 - 2 * t3, h11 = t3 - t2;
    const auto cubic = [&](double ya, double yb, double ma, double mb) {
        // The slopes are per unit of log f while t runs from 0 to 1 over the interval, hence the
        // factor h.
        return h00 * ya + h10 * h * ma + h01 * yb + h11 * h * mb;
    };
    return {f, cubic(a.r, b.r, dr_[i], dr_[i + 1]), cubic(a.x, b.x, dx_[i], dx_[i + 1])};
}

ChokeTableText read_choke_table(std::string_view rows) {
    const auto quoted = [](std::string_view t) { return "'" + text::escape_text(t, 60, true) + "'"; };
    ChokeTableText out;
    std::vector<ChokeTablePoint> points;
    std::size_t i = 0;
    while (out.fault.empty() && i < rows.size()) {
        // Without a further separator the search gives npos, and the minimum makes the row end
        // with the text.
        const std::size_t end = std::min(rows.find_first_of(", ", i), rows.size());
        const std::string_view row = rows.substr(i, end - i);
        i = end + 1;
        // A comma followed by a blank leaves an empty row between them, which is skipped and not a
        // fault.
        if (row.empty()) continue;
        const std::size_t a = row.find(':'), b = a == row.npos ? a : row.find(':', a + 1);
        // Exactly two colons are required; '7:400' has one, so b is npos.
        if (b == row.npos || row.find(':', b + 1) != row.npos) {
            out.fault = quoted(row) + " is not a row F:R:X (MHz, ohms, ohms)";
            break;
        }
        ChokeTablePoint p;
        for (const auto& [part, value] :
             {std::pair{row.substr(0, a), &p.f_mhz}, std::pair{row.substr(a + 1, b - a - 1), &p.r},
              std::pair{row.substr(b + 1), &p.x}}) {
            // The first bad part sets the fault and stops the others from being read, so the
            // message quotes the leftmost.
            if (out.fault.empty() && !read_number(part, *value)) out.fault = quoted(part) + " is not a number";
        }
        if (!out.fault.empty()) break;
        // The negated comparisons refuse NaN as well. The reactance has no such check, since it
        // may have either sign.
        if (!(p.f_mhz > 0)) {
            out.fault = "a frequency must be above 0 MHz (" + quoted(row) + ")";
        } else if (!(p.r >= 0)) {
            out.fault = "a choke's resistance cannot be negative (" + quoted(row) + ")";
        } else if (!points.empty() && !(p.f_mhz > points.back().f_mhz)) {
            out.fault = "the frequencies must rise from row to row (" + quoted(row) + ")";
        }
        p.r += 0.0;  // -0 is 0
        // A row refused just above is still added, but the fault ends the loop and no table is
        // built from these points.
        points.push_back(p);
    }
    if (out.fault.empty() && points.size() < 2) out.fault = "needs at least two rows F:R:X";
    // The checks above are what the ChokeTable constructor relies on, so it is reached only
    // without a fault.
    if (out.fault.empty()) out.table.emplace(std::move(points));
    return out;
}

std::string choke_table_file_rows(std::string_view text) {
    std::string rows;
    bool comment = false;
    for (const char c : text) {
        if (c == '#') comment = true;
        // The comment ends before the line end itself is handled, so that still becomes a blank
        // and keeps the rows on either side apart.
        if (c == '\n') comment = false;
        if (!comment) rows += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
    }
    return rows;
}

}  // namespace coaxleak::analysis
