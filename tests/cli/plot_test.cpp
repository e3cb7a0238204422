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

}  // namespace
}  // namespace coaxleak
