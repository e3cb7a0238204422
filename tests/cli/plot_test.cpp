// SPDX-License-Identifier: GPL-3.0-or-later
// The SVG pictures of a sweep: a range may run either way, and the picture
// must not depend on which.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "analysis/bands.h"
#include "cli/options.h"
#include "plot/plot.h"
#include "analysis/sweep.h"

using namespace coaxleak::analysis;
using namespace coaxleak::cli;

namespace coaxleak {
namespace {

SweepGrid grid_of(const char* freq, const char* coax) {
    SweepPlan s;
    s.base = case_inputs(20, 2, 10, 6.4, 10, 7.1);
    s.freq = parse_range("--freq-mhz", freq);
    s.coax = parse_range("--coax-m", coax);
    SweepGrid g;
    for (std::size_t j = 0; j < s.freq.count; ++j) g.freq.push_back(std::max(s.freq.at(j), MIN_F));
    for (std::size_t i = 0; i < s.coax.count; ++i) g.coax.push_back(std::max(s.coax.at(i), MIN_H));
    for (std::size_t i = 0; i < s.coax.count; ++i) {
        for (std::size_t j = 0; j < s.freq.count; ++j) {
            const CaseData cd = sweep_point(s, i, j);
            g.u3.push_back(cd.U3);
            g.swr.push_back(cd.SWR);
            g.i3.push_back(cd.I3);
        }
    }
    return g;
}

// The picture with the "d" of every path cut out, and the points of those
// paths ("x y" pairs), sorted.
struct Picture {
    std::string rest;
    std::vector<std::string> points;
};

Picture split_paths(const std::string& svg) {
    Picture p;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t d = svg.find(" d=\"", pos);
        if (d == std::string::npos) break;
        const std::size_t end = svg.find('"', d + 4);
        p.rest += svg.substr(pos, d - pos);
        std::string body = svg.substr(d + 4, end - d - 4);
        std::replace(body.begin(), body.end(), 'M', 'L');
        for (std::size_t k = body.find('L'); k != std::string::npos;) {
            const std::size_t next = body.find('L', k + 1);
            std::string pt = body.substr(k + 1, next == std::string::npos ? std::string::npos : next - k - 1);
            while (!pt.empty() && pt.back() == ' ') pt.pop_back();
            p.points.push_back(pt);
            k = next;
        }
        pos = end;
    }
    p.rest += svg.substr(pos);
    std::sort(p.points.begin(), p.points.end());
    return p;
}

TEST(Plot, ADownwardSweepDrawsTheSamePictureAsAnUpwardOne) {
    // Whole-number steps, so both directions compute the very same points.
    const std::vector<Band> bands = amateur_bands(1);
    struct Case {
        const char* up_freq;
        const char* up_coax;
        const char* down_freq;
        const char* down_coax;
    };
    const Case cases[] = {
        {"1:30:1", "10", "30:1:-1", "10"},           // over frequency
        {"7.1", "2:40:1", "7.1", "40:2:-1"},         // over coax length
        {"1:30:1", "5:30:5", "30:1:-1", "30:5:-5"},  // heat map, both downwards
        {"1:30:1", "5:30:5", "1:30:1", "30:5:-5"},   // heat map, coax downwards only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.down_freq) + " " + c.down_coax);
        const SweepGrid up = grid_of(c.up_freq, c.up_coax), down = grid_of(c.down_freq, c.down_coax);
        const bool heat = up.freq.size() > 1 && up.coax.size() > 1;
        const bool over_freq = up.freq.size() > 1;
        const std::string a = heat ? plot_heatmap_svg(up, bands, "c") : plot_line_svg(up, over_freq, bands, "c");
        const std::string b = heat ? plot_heatmap_svg(down, bands, "c") : plot_line_svg(down, over_freq, bands, "c");
        if (heat) {
            EXPECT_EQ(a, b);
            continue;
        }
        // The lines go the other way round: the same points, the rest alike.
        const Picture pa = split_paths(a), pb = split_paths(b);
        EXPECT_EQ(pa.rest, pb.rest);
        EXPECT_EQ(pa.points, pb.points);
        ASSERT_FALSE(pb.points.empty());
        for (const std::string& pt : pb.points) {
            const double x = std::stod(pt);
            EXPECT_GE(x, 80.0) << pt;
            EXPECT_LE(x, 850.0) << pt;
        }
    }
}

// The numbers of every tick label of an axis group (class GROUP).
std::vector<std::string> tick_labels(const std::string& svg, const std::string& group) {
    std::vector<std::string> out;
    const std::size_t g = svg.find("<g class=\"" + group + "\">");
    if (g == std::string::npos) return out;
    const std::size_t end = svg.find("</g>", g);
    for (std::size_t p = svg.find("<text", g); p < end; p = svg.find("<text", p + 1)) {
        const std::size_t b = svg.find('>', p) + 1;
        out.push_back(svg.substr(b, svg.find('<', b) - b));
    }
    return out;
}

TEST(Plot, AnyFiniteRangeGetsTicksEvenAFewUlpsWide) {
    // Spans of a few ulps on the swept axis (x of a line plot, x and y of the
    // heat map), a single point, and ordinary spans: every picture is drawn
    // (the tick loop ends) with a sensible number of ticks.
    const std::vector<Band> bands = amateur_bands(1);
    struct Case {
        const char* freq;
        const char* coax;
        const char* group;
    };
    const Case cases[] = {
        {"7.1", "10:10.000000000000004:1e-15", "x-axis"},
        {"7.1:7.100000000000004:1e-15", "10", "x-axis"},
        {"7.1:7.100000000000004:1e-15", "10:10.000000000000004:1e-15", "x-axis"},
        {"7.1:7.100000000000004:1e-15", "10:10.000000000000004:1e-15", "y-axis-coax"},
        {"1e6:1.0000000000000002e6:1e-10", "10", "x-axis"},
        {"7.1:8:0.1", "10:10.000000000000004:1e-15", "y-axis-coax"},
        {"1:30:1", "10", "x-axis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.freq) + " " + c.coax + " " + c.group);
        const SweepGrid g = grid_of(c.freq, c.coax);
        const bool heat = g.freq.size() > 1 && g.coax.size() > 1;
        const std::string svg =
            heat ? plot_heatmap_svg(g, bands, "c") : plot_line_svg(g, g.freq.size() > 1, bands, "c");
        const std::vector<std::string> ticks = tick_labels(svg, c.group);
        EXPECT_GE(ticks.size(), 1u);
        EXPECT_LE(ticks.size(), 30u);
        EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    }
}

TEST(Plot, TheThinnedSweepDrawsTheSamePictureAsTheWholeOne) {
    // Many points per pixel column, gaps (an SWR below 1 never occurs, so a
    // planted NaN makes one), and sweeps either way: the line plot of what
    // LineThinner keeps is the line plot of every point.
    const std::vector<Band> bands = amateur_bands(1);
    for (const auto& fc : {std::pair{"1:30:0.0005", "10"}, std::pair{"30:1:-0.0007", "10"},
                           std::pair{"7.1", "1:60:0.001"}, std::pair{"1:30:0.5", "10"}}) {
        SCOPED_TRACE(fc.first);
        SweepGrid whole = grid_of(fc.first, fc.second);
        const bool over_freq = whole.freq.size() > 1;
        std::vector<double>& xs = over_freq ? whole.freq : whole.coax;
        for (std::size_t k = 7; k < whole.u3.size(); k += 997) whole.u3[k] = std::nan("");
        LineThinner thin(xs.front(), xs.back());
        for (std::size_t k = 0; k < xs.size(); ++k) thin.add(xs[k], whole.u3[k], whole.swr[k], whole.i3[k]);
        const SweepGrid kept = thin.finish(over_freq);
        EXPECT_LE(kept.u3.size(), 11 * 780u);
        EXPECT_EQ(plot_line_svg(kept, over_freq, bands, "c"), plot_line_svg(whole, over_freq, bands, "c"));
    }
}

TEST(Plot, HeatMapScaleIsFixedAndBandLabelsNeverOverlap) {
    const std::vector<Band> bands = amateur_bands(1);
    const SweepGrid g = grid_of("1:54:0.05", "5:30:1");
    PlotOptions opt;
    const std::string svg = plot_heatmap_svg(g, bands, "c", opt);
    // 0 to 100 % whatever the highest U3, said on the colour bar.
    EXPECT_NE(svg.find("scale 0-100 %"), std::string::npos);
    const std::vector<std::string> scale = tick_labels(svg, "colour-scale");
    EXPECT_NE(std::find(scale.begin(), scale.end(), "100"), scale.end());
    opt.u3_max = 20;
    EXPECT_NE(plot_heatmap_svg(g, bands, "c", opt).find("scale 0-20 %"), std::string::npos);
    // The band labels of a 1 to 54 MHz line plot: in each row, no two closer
    // than their widths.
    const std::string line = plot_line_svg(grid_of("1:54:0.05", "10"), true, bands, "c");
    std::vector<std::pair<double, double>> labels;  // (y, x)
    for (std::size_t p = line.find("band-label"); p != std::string::npos; p = line.find("band-label", p + 1)) {
        const std::size_t t = line.rfind("<text", p);
        const double x = std::stod(line.substr(line.find("x=\"", t) + 3));
        const double y = std::stod(line.substr(line.find("y=\"", t) + 3));
        labels.emplace_back(y, x);
    }
    ASSERT_GE(labels.size(), 8u);
    std::sort(labels.begin(), labels.end());
    for (std::size_t i = 1; i < labels.size(); ++i) {
        if (labels[i].first == labels[i - 1].first) {
            EXPECT_GT(labels[i].second - labels[i - 1].second, 30.0);
        }
    }
}

// A text's box, estimated from its position, anchor and length (font size
// 13 unless said: glyphs reach about a font size above the baseline and a
// quarter below; an average character is under 0.6 of the font size wide).
struct Box {
    double x0, y0, x1, y1;
    std::string body;
};

std::string attr(const std::string& tag, const std::string& name) {
    const std::size_t a = tag.find(" " + name + "=\"");
    if (a == std::string::npos) return {};
    const std::size_t b = a + name.size() + 3;
    return tag.substr(b, tag.find('"', b) - b);
}

// The boxes of the texts of group GROUP (horizontal texts only).
std::vector<Box> text_boxes(const std::string& svg, const std::string& group) {
    std::vector<Box> out;
    const std::size_t g = svg.find("<g class=\"" + group + "\">");
    if (g == std::string::npos) return out;
    const std::size_t end = svg.find("</g>", g);
    for (std::size_t p = svg.find("<text", g); p < end; p = svg.find("<text", p + 1)) {
        const std::size_t b = svg.find('>', p) + 1;
        const std::string tag = svg.substr(p, b - p);
        if (!attr(tag, "transform").empty()) continue;
        const std::string body = svg.substr(b, svg.find('<', b) - b);
        const std::string fs = attr(tag, "font-size");
        const double size = fs.empty() ? 13 : std::stod(fs);
        const double w = 0.6 * size * static_cast<double>(body.size());
        const double x = std::stod(attr(tag, "x")), y = std::stod(attr(tag, "y"));
        const std::string anchor = attr(tag, "text-anchor");
        const double left = anchor == "middle" ? x - w / 2 : anchor == "end" ? x - w : x;
        out.push_back({left, y - size, left + w, y + size / 4, body});
    }
    return out;
}

bool overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// The y of every point of the path of class CLS.
std::vector<double> path_ys(const std::string& svg, const std::string& cls) {
    std::vector<double> ys;
    const std::size_t p = svg.find("<path class=\"" + cls + "\"");
    if (p == std::string::npos) return ys;
    const std::string d = attr(svg.substr(p, svg.find("/>", p) - p), "d");
    for (std::size_t k = d.find_first_of("ML"); k != std::string::npos; k = d.find_first_of("ML", k + 1)) {
        const std::size_t sp = d.find(' ', k + 2);
        ys.push_back(std::stod(d.substr(sp + 1)));
    }
    return ys;
}

std::string group_of(const std::string& svg, const std::string& cls) {
    const std::size_t g = svg.find("<g class=\"" + cls + "\">");
    return g == std::string::npos ? std::string() : svg.substr(g, svg.find("</g>", g) - g);
}

TEST(Plot, TheLegendHasARowOfItsOwnAndU3KeepsItsScaleBesideALargeI3) {
    // The README's example: I3 peaks near 1,100 % of the source current.
    const std::vector<Band> bands = amateur_bands(1);
    const SweepGrid g = grid_of("1:30:0.01", "10");
    double i3_max = 0;
    for (const double v : g.i3) i3_max = std::max(i3_max, v);
    ASSERT_GT(i3_max, 10.0);
    const std::string svg = plot_line_svg(g, true, bands, "c");
    const double height = std::stod(attr(svg.substr(0, svg.find('>', svg.find("<svg"))), "height"));

    // No legend entry on the axis title, the tick labels or another entry,
    // and all of it inside the picture.
    const std::vector<Box> legend = text_boxes(svg, "legend"), axis = text_boxes(svg, "x-axis");
    ASSERT_EQ(legend.size(), 3u);
    ASSERT_GE(axis.size(), 3u);
    for (std::size_t i = 0; i < legend.size(); ++i) {
        SCOPED_TRACE(legend[i].body);
        for (const Box& a : axis) EXPECT_FALSE(overlap(legend[i], a)) << a.body;
        for (std::size_t j = i + 1; j < legend.size(); ++j) EXPECT_FALSE(overlap(legend[i], legend[j]));
        EXPECT_GE(legend[i].x0, 0.0);
        EXPECT_LE(legend[i].x1, 960.0);
        EXPECT_LE(legend[i].y1, height);
    }
    // Each entry's line lies left of its own text, clear of the text before it.
    const std::string lg = group_of(svg, "legend");
    std::size_t k = 0;
    for (std::size_t p = lg.find("<line"); p != std::string::npos; p = lg.find("<line", p + 1), ++k) {
        ASSERT_LT(k, legend.size());
        const std::string tag = lg.substr(p, lg.find("/>", p) - p);
        const double x1 = std::stod(attr(tag, "x1")), x2 = std::stod(attr(tag, "x2"));
        EXPECT_LT(x2, legend[k].x0);
        if (k > 0) {
            EXPECT_GT(x1, legend[k - 1].x1);
        }
    }

    // U3 on its own 0-100 % scale, its highest point at the top of its panel;
    // I3 on a scale of its own that holds its peak.
    const std::vector<std::string> u3_ticks = tick_labels(svg, "y-axis-u3");
    ASSERT_GE(u3_ticks.size(), 3u);  // the ticks and the title
    EXPECT_EQ(u3_ticks[u3_ticks.size() - 2], "100");
    const std::vector<std::string> i3_ticks = tick_labels(svg, "y-axis-i3");
    ASSERT_GE(i3_ticks.size(), 3u);  // the ticks and the title
    EXPECT_GE(std::stod(i3_ticks[i3_ticks.size() - 2]), i3_max * 100);
    const std::vector<double> u3_y = path_ys(svg, "series-u3"), i3_y = path_ys(svg, "series-i3");
    ASSERT_FALSE(u3_y.empty());
    ASSERT_FALSE(i3_y.empty());
    const double u3_top = *std::min_element(u3_y.begin(), u3_y.end());
    const double u3_bottom = *std::max_element(u3_y.begin(), u3_y.end());
    EXPECT_LT(u3_top, 75.0);             // 99.x % at the top (70)
    EXPECT_GT(u3_bottom - u3_top, 250);  // the line spans its panel, not flattened
    // The panels apart: I3 wholly below U3.
    EXPECT_GT(*std::min_element(i3_y.begin(), i3_y.end()), u3_bottom);

    // However large I3 is, U3's axis and line stay as they are.
    SweepGrid big = g;
    for (double& v : big.i3) v *= 1000;
    const std::string svg_big = plot_line_svg(big, true, bands, "c");
    EXPECT_EQ(group_of(svg_big, "y-axis-u3"), group_of(svg, "y-axis-u3"));
    EXPECT_EQ(path_ys(svg_big, "series-u3"), u3_y);
    EXPECT_NE(group_of(svg_big, "y-axis-i3"), group_of(svg, "y-axis-i3"));
}

TEST(Plot, OneSpikeOutsideTheBandsClipsTheI3ScaleAndTheLegendSaysSo) {
    const std::vector<Band> bands = amateur_bands(1);
    SweepGrid g = grid_of("1:30:0.01", "10");
    double in_bands = 0;
    for (std::size_t i = 0; i < g.freq.size(); ++i) {
        for (const Band& b : bands) {
            if (g.freq[i] >= b.lo && g.freq[i] <= b.hi) in_bands = std::max(in_bands, g.i3[i] * 100);
        }
    }
    const auto top_tick = [](const std::string& svg) {
        const std::vector<std::string> t = tick_labels(svg, "y-axis-i3");
        double top = 0;
        for (const std::string& x : t) top = std::max(top, std::atof(x.c_str()));
        return top;
    };
    const std::string plain = plot_line_svg(g, true, bands, "c");
    EXPECT_EQ(group_of(plain, "legend").find("clipped"), std::string::npos);
    // 15000 % at 12 MHz, between the bands.
    for (std::size_t i = 0; i < g.freq.size(); ++i) {
        if (std::fabs(g.freq[i] - 12) < 0.005) g.i3[i] = 150;
    }
    const std::string spiked = plot_line_svg(g, true, bands, "c");
    EXPECT_NE(group_of(spiked, "legend").find("clipped at 3x the bands' largest"), std::string::npos);
    EXPECT_LE(top_tick(spiked), 2 * 3 * in_bands);  // the scale's nice ceiling of 3x, not 15000 %
    EXPECT_GE(top_tick(spiked), in_bands);
}

TEST(Plot, ASpotListIsDrawnInOrderOfFrequency) {
    // The line runs left to right whatever order the spots were given in, the
    // whole grid and the thinned one alike.
    const std::vector<Band> bands = amateur_bands(1);
    const std::string sorted = plot_line_svg(grid_of("3.6,7.1,14.2,21.2", "10"), true, bands, "c");
    for (const char* list : {"14.2,3.6,7.1,21.2", "21.2,14.2,7.1,3.6", "7.1,21.2,3.6,14.2"}) {
        SCOPED_TRACE(list);
        const SweepGrid g = grid_of(list, "10");
        EXPECT_EQ(plot_line_svg(g, true, bands, "c"), sorted);
        LineThinner thin(3.6, 21.2);
        for (std::size_t k = 0; k < g.freq.size(); ++k) thin.add(g.freq[k], g.u3[k], g.swr[k], g.i3[k]);
        EXPECT_EQ(plot_line_svg(thin.finish(true), true, bands, "c"), sorted);
    }
    // Many shuffled points, several per pixel column: the thinned plot is
    // the plot of every point.
    SweepGrid whole = grid_of("1:30:0.001", "10");
    const std::size_t n = whole.freq.size();
    SweepGrid shuffled = whole;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t from = (k * 7919) % n;  // 7919 is prime, n is not a multiple of it
        shuffled.freq[k] = whole.freq[from];
        shuffled.u3[k] = whole.u3[from];
        shuffled.swr[k] = whole.swr[from];
        shuffled.i3[k] = whole.i3[from];
    }
    const std::string want = plot_line_svg(whole, true, bands, "c");
    EXPECT_EQ(plot_line_svg(shuffled, true, bands, "c"), want);
    LineThinner thin(1, 30);
    for (std::size_t k = 0; k < n; ++k) thin.add(shuffled.freq[k], shuffled.u3[k], shuffled.swr[k], shuffled.i3[k]);
    EXPECT_EQ(plot_line_svg(thin.finish(true), true, bands, "c"), want);
}

TEST(Plot, HeatMapSpotsLieOnTheirAxesByValue) {
    // 14.2, 3.6, 7.1 MHz at 5, 30 and 10 m of coax: each cell shows the spot
    // nearest to it, whatever order the spots were given in.
    const std::vector<double> f{14.2, 3.6, 7.1}, h{5, 30, 10};
    HeatCells c(14.2, 7.1, 3, 5, 10, 3, f, h);
    ASSERT_EQ(c.cx, 400u);
    ASSERT_EQ(c.cy, 240u);
    EXPECT_EQ(c.freq_ends, (std::vector<double>{3.6, 14.2}));
    EXPECT_EQ(c.coax_ends, (std::vector<double>{5, 30}));
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t k = 0; k < 3; ++k) c.add(r, k, 10.0 * static_cast<double>(3 * r + k + 1));
    }
    // U3 of the spot at frequency FI, coax HI (indices into the lists).
    const auto u3_of = [](std::size_t hi, std::size_t fi) { return 10.0 * static_cast<double>(3 * hi + fi + 1); };
    const auto cell_at = [&](double mhz, double m) {
        const auto x = static_cast<std::size_t>((mhz - 3.6) / (14.2 - 3.6) * 400);
        const auto y = static_cast<std::size_t>((m - 5) / 25.0 * 240);
        return c.cell[std::min<std::size_t>(y, 239) * c.cx + std::min<std::size_t>(x, 399)];
    };
    EXPECT_EQ(cell_at(3.6, 5), u3_of(0, 1));
    EXPECT_EQ(cell_at(5.2, 7.4), u3_of(0, 1));    // nearer 3.6 than 7.1, nearer 5 than 10
    EXPECT_EQ(cell_at(5.5, 7.6), u3_of(2, 2));    // nearer 7.1, nearer 10
    EXPECT_EQ(cell_at(10.7, 19.9), u3_of(2, 0));  // nearer 14.2, nearer 10
    EXPECT_EQ(cell_at(14.2, 30), u3_of(1, 0));
    // The picture does not depend on the order of the spots.
    HeatCells sorted(3.6, 14.2, 3, 5, 30, 3, {3.6, 7.1, 14.2}, {5, 10, 30});
    const std::size_t fo[] = {1, 2, 0}, ho[] = {0, 2, 1};  // sorted index -> given index
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t k = 0; k < 3; ++k) sorted.add(r, k, u3_of(ho[r], fo[k]));
    }
    const std::vector<Band> bands = amateur_bands(1);
    EXPECT_EQ(plot_heatmap_svg(sorted, bands, "c"), plot_heatmap_svg(c, bands, "c"));
}

}  // namespace
}  // namespace coaxleak
