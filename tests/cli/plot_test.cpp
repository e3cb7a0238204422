// The SVG pictures of a sweep: a range may run either way, and the picture
// must not depend on which.
#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
}  // namespace coaxleak
