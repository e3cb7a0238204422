// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The live plot of the browser edition: U3 and the SWR against frequency
// from F/2 to 2F for the current inputs, drawn by the same code as
// coaxleak-cli's sweep --plot, with a marker at F. Worked out a point at a
// time, so that the page can spread it over the pauses between keys and drop
// it when the inputs change. Pure: no page code.
#include <cstddef>
#include <optional>
#include <string>

#include "model/CaseData.h"
#include "plot/plot.h"

namespace coaxleak {

// Intervals of the frequency sweep.
inline constexpr int LIVE_PLOT_STEPS = 300;

// The sweep range of a live plot: the i-th point is start + i * step, as a
// sweep range start:stop:step of coaxleak-cli counts it.
struct LiveRange {
    double start = 0;  // MHz
    double stop = 0;
    double step = 0;
    std::size_t count = 0;
};

class LivePlotJob {
public:
    // The plot for the inputs of CD (its figures are not used), its marker
    // at F labelled MARKER ("F = 7.1 MHz" when empty). shown() is false until
    // all six inputs are at least their minima.
    explicit LivePlotJob(const CaseData& cd, std::string marker = {});

    bool shown() const { return shown_; }
    const LiveRange& range() const { return range_; }
    bool done() const { return next_ == range_.count; }
    std::size_t next_point() const { return next_; }
    // Works out the next point of the sweep (none once done).
    void step();
    // The picture, marker included, once done (empty before): the last
    // element before the closing tag is the marker, <g class="marker">.
    const std::string& svg();

private:
    CaseData base_{};
    double F_ = 0;
    std::string marker_;
    bool shown_ = false;
    LiveRange range_;
    std::size_t next_ = 0;
    std::optional<LineThinner> thin_;
    std::string svg_;
};

// The whole live plot at once: empty when it is not shown.
std::string plot_live(const CaseData& cd);

}  // namespace coaxleak
