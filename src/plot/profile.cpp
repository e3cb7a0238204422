// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/profile.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "plot/plot.h"
#include "text/printf.h"

namespace coaxleak {

// Named, so that the browser build can tell that none of these ever waits
// for a key (see src/platform/web).
namespace plot_profile_detail {
namespace {

constexpr double WIDTH = 960;
// The route: a box at the left, one scale for both directions.
constexpr double RX0 = 30, RX1 = 330, RY0 = 80, RY1 = 360;
// The current: the plot area at the right.
constexpr double PX0 = 420, PX1 = 930, PY0 = 80, PY1 = 340;
constexpr const char* CURRENT_COLOUR = "#1f4e9c";
constexpr const char* PEAK_COLOUR = "#c0392b";
constexpr const char* CHOKE_COLOUR = "#7b3fa0";

// A coordinate to a tenth (halves away from zero), written by hand: the C
// library's printf is slow on doubles in the browser build.
void num(std::string& o, double v) {
    if (!(std::abs(v) < 1e15)) {
        append_printf(o, "%.1f", v);
        return;
    }
    const double tenths = std::round(std::abs(v) * 10);
    const auto n = static_cast<long long>(tenths);
    if (v < 0 && n != 0) o += '-';
    o += std::to_string(n / 10);
    o += '.';
    o += static_cast<char>('0' + n % 10);
}

[[gnu::noinline]] void attr(std::string& o, const char* name, double v) {
    o += ' ';
    o += name;
    o += "=\"";
    num(o, v);
    o += '"';
}

// A figure for a label: three significant digits, trailing zeros dropped: as
// %.3g writes it below 1000, whole digits from there to 1e6 ("12300", not
// "1.23e+04"), %.3g's exponent form beyond and below 1e-3. Written by hand:
// the C library's printf is slow on doubles in the browser build.
std::string fig3(double v) {
    std::string s;
    if (!std::isfinite(v)) return "n/a";
    if (v == 0) return "0";
    const double a = std::abs(v);
    if (a >= 1e6 || a < 1e-3) {
        append_printf(s, "%.3g", v);
        return s;
    }
    // The digits d1 d2 d3 of the value rounded to three significant figures,
    // and the power of ten e of d3, from exact powers of ten (no library
    // logarithm: the same digits on every target).
    constexpr double TEN[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
    int k = -3;  // a lies in [10^k, 10^(k+1))
    while (k < 5 && a >= (k + 1 >= 0 ? TEN[k + 1] : 1 / TEN[-(k + 1)])) ++k;
    int e = k - 2;
    double scaled = std::round(e >= 0 ? a / TEN[e] : a * TEN[-e]);
    if (scaled >= 1000) {
        ++e;
        scaled = std::round(scaled / 10);
    }
    auto n = static_cast<long long>(scaled);
    if (v < 0) s += '-';
    if (e >= 0) {
        s += std::to_string(n);
        s.append(static_cast<std::size_t>(e), '0');
        return s;
    }
    std::string digits = std::to_string(n);
    const auto point = static_cast<long long>(digits.size()) + e;  // digits before the point
    std::string frac;
    if (point > 0) {
        s += digits.substr(0, static_cast<std::size_t>(point));
        frac = digits.substr(static_cast<std::size_t>(point));
    } else {
        s += '0';
        frac = std::string(static_cast<std::size_t>(-point), '0') + digits;
    }
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (!frac.empty()) s += "." + frac;
    return s;
}

[[gnu::noinline]] void text(std::string& o, double x, double y, const char* anchor, std::string_view t,
                            const char* extra = "") {
    o += "<text";
    attr(o, "x", x);
    attr(o, "y", y);
    o += " text-anchor=\"";
    o += anchor;
    o += '"';
    o += extra;
    o += '>';
    for (char c : t) {
        switch (c) {
            case '&': o += "&amp;"; break;
            case '<': o += "&lt;"; break;
            case '>': o += "&gt;"; break;
            default: o += c;
        }
    }
    o += "</text>\n";
}

[[gnu::noinline]] void line(std::string& o, double x1, double y1, double x2, double y2, const char* style) {
    o += "<line";
    attr(o, "x1", x1);
    attr(o, "y1", y1);
    attr(o, "x2", x2);
    attr(o, "y2", y2);
    o += ' ';
    o += style;
    o += "/>\n";
}

// Ticks of 1, 2 or 5 times a power of ten from 0 to the first at or above
// HI, about TARGET of them.
std::vector<double> ticks_to(double hi, int target) {
    std::vector<double> t;
    if (!(hi > 0) || !std::isfinite(hi)) return {0};
    const double raw = hi / target;
    // The power of ten at or below RAW, by steps of ten (no library
    // logarithm: the same ticks on every target).
    double p = 1;
    while (p * 10 <= raw && p < 1e300) p *= 10;
    while (p > raw && p > 1e-300) p /= 10;
    double step = p;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * p;
        if (step >= raw) break;
    }
    // The last tick at or above HI, so that the curve stays inside.
    for (int i = 0; i <= target * 3; ++i) {
        t.push_back(i * step);
        if (i * step >= hi * (1 - 1e-9)) break;
    }
    return t;
}

// A point of the route drawing: horizontal distance from the foot of the
// feed point, height.
struct Pt {
    double x, z;
};

// The braid's path as a polyline, feed point first.
std::vector<Pt> route_path(const ProfileDrawing& d) {
    switch (d.route) {
        case BraidRoute::down: return {{0, d.height}, {0, 0}};
        case BraidRoute::slope: {
            const double away = std::sqrt(std::max(0.0, d.coax * d.coax - d.height * d.height));
            return {{0, d.height}, {away, 0}};
        }
        case BraidRoute::ground: {
            const double h0 = std::min(d.run_height, d.height);
            return {{0, d.height}, {0, h0}, {std::max(0.0, d.coax - d.height), h0}};
        }
    }
    return {{0, d.height}, {0, 0}};
}

// The point S metres along PATH, whose pieces measure LENGTHS (the route's
// own lengths: ground's first piece is the height, down to the run).
Pt along(const std::vector<Pt>& path, const std::vector<double>& lengths, double s) {
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const double l = lengths[i];
        if (s <= l || i + 2 == path.size()) {
            const double f = l > 0 ? std::clamp(s / l, 0.0, 1.0) : 0;
            return {path[i].x + (path[i + 1].x - path[i].x) * f, path[i].z + (path[i + 1].z - path[i].z) * f};
        }
        s -= l;
    }
    return path.back();
}

}  // namespace
}  // namespace plot_profile_detail

std::string plot_profile_svg(const ProfileDrawing& d) {
    using namespace plot_profile_detail;
    std::string o;
    o.reserve(12000);
    o += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    o += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"960\" height=\"420\" viewBox=\"0 0 960 420\" "
         "font-family=\"Helvetica, Arial, sans-serif\" font-size=\"13\">\n";
    o += "<title>Braid current along the coax</title>\n";
    o += "<rect x=\"0\" y=\"0\" width=\"960\" height=\"420\" fill=\"#ffffff\"/>\n";
    text(o, WIDTH / 2, 24, "middle", "Braid current along the coax, feed point to shack end",
         " font-size=\"17\" font-weight=\"bold\"");
    text(o, WIDTH / 2, 44, "middle", d.caption, " font-size=\"12\" fill=\"#444444\"");

    // ---- The route, to scale.
    const std::vector<Pt> path = route_path(d);
    std::vector<double> lengths;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        // The route's own lengths: ground's drop is the height (to the run),
        // its run the rest of the coax.
        if (d.route == BraidRoute::ground) {
            lengths.push_back(i == 0 ? d.height : std::max(0.0, d.coax - d.height));
        } else {
            lengths.push_back(i == 0 ? (d.route == BraidRoute::down ? d.height : d.coax) : 0);
        }
    }
    double xmax = 0;
    for (const Pt& p : path) xmax = std::max(xmax, p.x);
    // Room for the dipole's label around the feed point: a tenth of the box.
    const double span_x = std::max(xmax, d.height * 0.25) * 1.15;
    const double scale = std::min((RX1 - RX0 - 40) / span_x, (RY1 - RY0 - 30) / std::max(d.height, 1e-9));
    const double gx0 = RX0 + 30;  // screen x of the feed point's foot
    auto sx = [&](double x) { return gx0 + x * scale; };
    auto sz = [&](double z) { return RY1 - z * scale; };
    text(o, (RX0 + RX1) / 2, 68, "middle", "The route, to scale", " font-weight=\"bold\"");
    // The ground.
    o += "<rect";
    attr(o, "x", RX0);
    attr(o, "y", RY1);
    attr(o, "width", RX1 - RX0);
    attr(o, "height", 8);
    o += " fill=\"#c8b68a\"/>\n";
    text(o, RX1, RY1 + 22, "end", "ground", " font-size=\"11\" fill=\"#6b5a2e\"");
    // The coax.
    o += "<path class=\"route\" d=\"";
    for (std::size_t i = 0; i < path.size(); ++i) {
        o += i == 0 ? "M" : " L";
        num(o, sx(path[i].x));
        o += ' ';
        num(o, sz(path[i].z));
    }
    o += "\" fill=\"none\" stroke=\"#333333\" stroke-width=\"2.5\"/>\n";
    // The dipole, seen end-on at the feed point.
    o += "<circle";
    attr(o, "cx", sx(0));
    attr(o, "cy", sz(d.height));
    attr(o, "r", 5);
    o += " fill=\"#222222\"/>\n";
    std::string dipole = "dipole ";
    dipole += fig3(d.dipole);
    dipole += " m (end-on), ";
    dipole += fig3(d.height);
    dipole += " m up";
    text(o, sx(0) + 9, sz(d.height) - 8, "start", dipole, " font-size=\"11\"");
    // The choke.
    const Pt ch = along(path, lengths, d.choke_at);
    o += "<rect class=\"choke\"";
    attr(o, "x", sx(ch.x) - 6);
    attr(o, "y", sz(ch.z) - 6);
    attr(o, "width", 12);
    attr(o, "height", 12);
    o += d.has_choke ? std::string(" fill=\"") + CHOKE_COLOUR + "\""
                     : std::string(" fill=\"none\" visibility=\"hidden\"");
    o += "/>\n";
    // Where the largest current flows.
    const Pt pk = along(path, lengths, d.s_i3max);
    o += "<circle class=\"peak\"";
    attr(o, "cx", sx(pk.x));
    attr(o, "cy", sz(pk.z));
    attr(o, "r", 4.5);
    o += " fill=\"#c0392b\"/>\n";
    text(o, (RX0 + RX1) / 2, RY1 + 40, "middle",
         std::string(d.route == BraidRoute::down    ? "straight down"
                     : d.route == BraidRoute::slope ? "sloping to the ground"
                                                    : "down, then along the ground at " + fig3(d.run_height) + " m") +
             ", coax " + fig3(d.coax) + " m",
         " font-size=\"11\"");

    // ---- |I| along the braid.
    double top = d.i3max;
    for (double c : d.current) {
        if (std::isfinite(c)) top = std::max(top, c);
    }
    const std::vector<double> yt = ticks_to(std::isfinite(top) && top > 0 ? top : 1, 5);
    const double ymax = yt.back() > 0 ? yt.back() : 1;
    const double length = d.s.empty() ? 0 : d.s.back();
    const std::vector<double> xt = ticks_to(length > 0 ? length : 1, 6);
    const double xmax_s = length > 0 ? length : 1;
    auto px = [&](double s) { return PX0 + (PX1 - PX0) * (s / xmax_s); };
    auto py = [&](double i) { return PY1 - (PY1 - PY0) * (i / ymax); };
    text(o, (PX0 + PX1) / 2, 68, "middle", "|I| along the braid, per 1 A fed", " font-weight=\"bold\"");
    o += "<g class=\"axes\" stroke=\"#888888\" stroke-width=\"1\">\n";
    line(o, PX0, PY1, PX1, PY1, "");
    line(o, PX0, PY0, PX0, PY1, "");
    o += "</g>\n<g class=\"ticks\" font-size=\"11\" fill=\"#333333\">\n";
    for (double v : yt) {
        line(o, PX0 - 5, py(v), PX1, py(v), "stroke=\"#e4e4e4\"");
        text(o, PX0 - 8, py(v) + 4, "end", fig3(v));
    }
    for (double v : xt) {
        if (v > xmax_s * (1 + 1e-9)) continue;
        line(o, px(v), PY1, px(v), PY1 + 5, "stroke=\"#888888\"");
        text(o, px(v), PY1 + 18, "middle", fig3(v));
    }
    o += "</g>\n";
    text(o, (PX0 + PX1) / 2, PY1 + 38, "middle", "distance down the braid from the feed point, m");
    text(o, PX0 - 46, (PY0 + PY1) / 2, "middle", "|I|, A", " transform=\"rotate(-90 374 210)\"");
    if (d.route == BraidRoute::ground && d.coax > d.height) {
        line(o, px(d.height), PY0, px(d.height), PY1, "stroke=\"#b8a577\" stroke-dasharray=\"3 3\"");
        text(o, px(d.height) + 4, PY1 - 6, "start", "along the ground", " font-size=\"11\" fill=\"#6b5a2e\"");
    }
    if (d.has_choke) {
        line(o, px(d.choke_at), PY0, px(d.choke_at), PY1, "stroke=\"#7b3fa0\" stroke-dasharray=\"6 3\"");
        std::string label = "choke ";
        append_printf(label, "%.6g", d.choke_r);
        label += d.choke_x < 0 ? " - j" : " + j";
        append_printf(label, "%.6g", std::abs(d.choke_x));
        label += " ohms";
        text(o, px(d.choke_at) + (d.choke_at > length * 0.7 ? -4 : 4), PY0 + 12,
             d.choke_at > length * 0.7 ? "end" : "start", label, " font-size=\"11\" fill=\"#7b3fa0\"");
    }
    o += "<path class=\"current\" d=\"";
    bool pen = false;
    for (std::size_t i = 0; i < d.s.size() && i < d.current.size(); ++i) {
        if (!std::isfinite(d.current[i]) || !std::isfinite(d.s[i])) {
            pen = false;
            continue;
        }
        o += pen ? " L" : (i == 0 ? "M" : " M");
        num(o, px(d.s[i]));
        o += ' ';
        num(o, py(d.current[i]));
        pen = true;
    }
    o += "\" fill=\"none\" stroke=\"";
    o += CURRENT_COLOUR;
    o += "\" stroke-width=\"2\"/>\n";
    if (std::isfinite(d.i3max) && std::isfinite(d.s_i3max)) {
        o += "<circle class=\"peak\"";
        attr(o, "cx", px(d.s_i3max));
        attr(o, "cy", py(d.i3max));
        attr(o, "r", 4.5);
        o += " fill=\"";
        o += PEAK_COLOUR;
        o += "\"/>\n";
        // Beside the mark, below it where it is near the top.
        const double ly = py(d.i3max) - 8 < PY0 + 24 ? py(d.i3max) + 18 : py(d.i3max) - 8;
        text(o, px(d.s_i3max) + (d.s_i3max > length * 0.6 ? -8 : 8), ly, d.s_i3max > length * 0.6 ? "end" : "start",
             "largest " + fig3(d.i3max) + " A at " + fig3(d.s_i3max) + " m", " font-size=\"12\" fill=\"#c0392b\"");
    }
    o += "</svg>\n";
    return o;
}

ProfileDrawing profile_drawing(const analysis::BraidProfile& p) {
    ProfileDrawing d;
    d.route = p.route.route;
    d.height = p.rc.cd.H;
    d.coax = p.rc.coax;
    d.run_height = p.route.run_height;
    d.dipole = p.rc.cd.L;
    d.has_choke = p.has_choke;
    d.choke_at = p.choke.at_m;
    d.choke_r = p.choke.R;
    d.choke_x = p.choke.X;
    d.s.reserve(p.points.size());
    d.current.reserve(p.points.size());
    for (const analysis::ProfilePoint& q : p.points) {
        d.s.push_back(q.s);
        d.current.push_back(q.current);
    }
    d.i3max = p.rc.braid.I3MAX;
    d.s_i3max = p.rc.braid.S_I3MAX;
    CaseData base = p.rc.cd;
    base.H = p.rc.coax;
    d.caption = case_caption(base, false, false);
    return d;
}

}  // namespace coaxleak
