// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the solver's printout, one line at a time.
#include "nec/printout.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>

namespace coaxleak::nec {

namespace {

// The first words of a line (at most MOST_WORDS of them, which is all that any
// line read uses), split at blanks and tabs, with no allocation.
constexpr std::size_t MOST_WORDS = 8;
// The words are views into the line they were split from and must not outlive it. Indexing is not
// checked against count: a word that was not found reads as empty, so callers test size() first.
struct Words {
    std::array<std::string_view, MOST_WORDS> word{};
    std::size_t count = 0;
    bool empty() const { return count == 0; }
    std::size_t size() const { return count; }
    std::string_view operator[](std::size_t k) const { return word[k]; }
};

// MOST may not exceed MOST_WORDS, the size of the array. Text after the last word wanted is left
// unread, so a size of 8 means eight or more words.
Words tokens(std::string_view line, std::size_t most = MOST_WORDS) {
    Words out;
    std::size_t i = 0;
    while (i < line.size() && out.count < most) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks bring the scan to the end with nothing between start and i; this keeps
        // them from counting as an empty word.
        if (i > start) out.word[out.count++] = line.substr(start, i - start);
    }
    return out;
}

std::string_view trimmed(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

bool blank(std::string_view line) { return trimmed(line).empty(); }

// The whole text must be a number that fits: "12a", an empty field and an overflow all give
// nullopt. The plus sign is dropped by hand because from_chars does not accept one.
std::optional<long> to_int(std::string_view t) {
    long v = 0;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    if (res.ec != std::errc{} || res.ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

// As to_int, and also refuses "inf" and "nan", which from_chars reads as valid, so no such figure
// gets into a report.
std::optional<double> to_double(std::string_view t) {
    double v = 0;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    if (res.ec != std::errc{} || res.ptr != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Tells a table's data rows from its heading lines; one word is enough, so the rest is not split.
bool first_is_int(std::string_view line) {
    const Words t = tokens(line, 1);
    return !t.empty() && to_int(t[0]).has_value();
}

// TEXT in quotes for a message, cut to its first 100 bytes (raw: the caller
// escapes what it shows).
std::string quoted(std::string_view text) {
    constexpr std::size_t MOST = 100;
    return "'" + std::string(text.substr(0, MOST)) + (text.size() > MOST ? "...'" : "'");
}

bool contains(std::string_view line, std::string_view what) { return line.find(what) != std::string_view::npos; }

// Never returns, which callers rely on: they dereference an optional right after the test that
// calls this.
[[noreturn]] void bad_output(const std::string& what) { throw NecOutputError{"unexpected solver output: " + what}; }

// WHAT names the figure in the message, so a garbled column can be told from its neighbours.
double need_double(std::string_view t, const char* what) {
    const std::optional<double> v = to_double(t);
    if (!v) bad_output(std::string(what) + " " + quoted(t) + " is not a number");
    return *v;
}

// The junction table's columns: the junction's number, then one segment
// number in each field of 5.
constexpr std::size_t JUNCTION_NUMBER_WIDTH = 14;
// Fixed widths are needed because a wide number fills its field and leaves no blank to split at.
constexpr std::size_t JUNCTION_SEGMENT_WIDTH = 5;

// The printout read line by line: what the current line may be depends on
// the heading last seen.
class Reader {
public:
    // Keeps a reference, so the layout must outlive the reader. Lines go to line() in printed
    // order, building one solution at a time in cur_, and finish() then closes the last one and
    // hands over the report.
    explicit Reader(const NecLayout& lay) : lay_(lay) {}

    // While a table is open, its lines are consumed here and are not tested as headings; only
    // State::normal falls through to the heading tests below.
    void line(std::string_view line) {
        switch (state_) {
            case State::junction_heading:
                // Heading lines up to the first junction, or a blank line
                // when there is none.
                if (blank(line)) {
                    state_ = State::normal;
                } else if (first_is_int(line)) {
                    state_ = State::junction_rows;
                    // The line that shows the table has begun is itself its first row, so it is
                    // read at once.
                    junction(line);
                }
                return;
            case State::junction_rows:
                if (blank(line)) {
                    state_ = State::normal;
                } else {
                    junction(line);
                }
                return;
            case State::feed:
                // The first line that starts with a number is the source's.
                if (first_is_int(line)) {
                    feed(line);
                    state_ = State::normal;
                }
                return;
            case State::current_heading:
                // Blank lines are skipped here too, since only after the first row does a blank
                // line mean the end of the table.
                if (!first_is_int(line)) return;
                state_ = State::current_rows;
                current(line);
                return;
            case State::current_rows:
                if (blank(line)) {
                    end_currents();
                } else {
                    current(line);
                }
                return;
            case State::normal: break;
        }
        if (contains(line, "TOTAL SEGMENTS USED:")) {
            const auto t = tokens(line.substr(line.find(':') + 1));
            const std::optional<long> n = t.empty() ? std::nullopt : to_int(t[0]);
            if (!n) bad_output("segment count");
            rep_.total_segments = static_cast<int>(*n);
            have_total_ = true;
        } else if (contains(line, "MULTIPLE WIRE JUNCTIONS")) {
            state_ = State::junction_heading;
        } else if (contains(line, "FREQUENCY :") || contains(line, "FREQUENCY=")) {
            // A new frequency closes the one before it. This must come before cur_ is reset, or
            // the finished figures would be lost.
            finish_frequency();
            const std::size_t at = line.find_first_of(":=");
            const auto t = tokens(line.substr(at + 1));
            if (t.empty()) bad_output("frequency line " + quoted(line));
            cur_ = NecSolution{};
            cur_.freq_mhz = need_double(t[0], "frequency");
            in_frequency_ = true;
            // Cleared so that a frequency lacking a section cannot pass on the strength of the
            // previous one's.
            have_feed_ = false;
            have_currents_ = false;
        } else if (contains(line, "ANTENNA INPUT PARAMETERS")) {
            if (!in_frequency_) bad_output("feed figures before any frequency");
            state_ = State::feed;
        } else if (contains(line, "CURRENTS AND LOCATION")) {
            if (!in_frequency_) bad_output("currents before any frequency");
            state_ = State::current_heading;
            // Every current table starts afresh: the three segments must be found again, and the
            // maximum is taken within this table alone.
            have_right_ = have_top_ = have_foot_ = false;
            cur_.i_braid_max = 0;
            cur_.braid_max_segment = 0;
        }
    }

    // Call once, after the last line: the report is moved out. It throws unless the printout was
    // complete and its segment count matches the layout.
    NecReport finish() {
        switch (state_) {
            case State::feed: bad_output("no feed line");
            case State::current_heading:
            // The printout may stop right after the last row, without the blank line that normally
            // ends the table. With no rows at all, the check for the wanted segments fails.
            case State::current_rows: end_currents(); break;
            default: break;
        }
        finish_frequency();
        if (!have_total_) bad_output("no segment count");
        // A different count means the printout belongs to another structure, so the segment
        // numbers used to pick out currents would point at the wrong places.
        if (rep_.total_segments != lay_.total_segments()) {
            bad_output(std::to_string(rep_.total_segments) + " segments, the deck has " +
                       std::to_string(lay_.total_segments()));
        }
        if (rep_.solutions.empty()) bad_output("no frequency was solved");
        return std::move(rep_);
    }

private:
    enum class State { normal, junction_heading, junction_rows, feed, current_heading, current_rows };

    // With trailing blanks gone, the length must be 14 plus a multiple of 5: a line of 29
    // characters holds three segments. Any other length means the columns are not where they are
    // expected, and is refused rather than misread.
    void junction(std::string_view line) {
        line = line.substr(0, line.find_last_not_of(" \t") + 1);
        if (line.size() <= JUNCTION_NUMBER_WIDTH ||
            (line.size() - JUNCTION_NUMBER_WIDTH) % JUNCTION_SEGMENT_WIDTH != 0 ||
            !to_int(trimmed(line.substr(0, JUNCTION_NUMBER_WIDTH)))) {
            bad_output("junction line " + quoted(line));
        }
        std::vector<int> segs;
        for (std::size_t at = JUNCTION_NUMBER_WIDTH; at < line.size(); at += JUNCTION_SEGMENT_WIDTH) {
            // Each field is trimmed because to_int accepts no blanks around the number.
            const std::optional<long> s = to_int(trimmed(line.substr(at, JUNCTION_SEGMENT_WIDTH)));
            if (!s) bad_output("junction line " + quoted(line));
            segs.push_back(static_cast<int>(*s));
        }
        rep_.junctions.push_back(std::move(segs));
    }

    // Current is read from the fifth and sixth words, impedance from the seventh and eighth, each
    // as real and imaginary part. Tag and segment are checked first, so figures for a source
    // elsewhere are never taken as the feed's.
    void feed(std::string_view line) {
        const auto t = tokens(line);
        if (t.size() < 8) bad_output("feed line " + quoted(line));
        const std::optional<long> tag = to_int(t[0]);
        const std::optional<long> seg = to_int(t[1]);
        if (!tag || !seg || *tag != NEC_TAG_LEFT || *seg != lay_.source_segment()) {
            bad_output("the source is not on segment " + std::to_string(lay_.source_segment()) + " of wire " +
                       std::to_string(NEC_TAG_LEFT));
        }
        cur_.i_feed = {need_double(t[4], "feed current"), need_double(t[5], "feed current")};
        cur_.z_feed = {need_double(t[6], "feed impedance"), need_double(t[7], "feed impedance")};
        have_feed_ = true;
    }

    void current(std::string_view line) {
        const auto t = tokens(line);
        const std::optional<long> seg = t.empty() ? std::nullopt : to_int(t[0]);
        if (!seg || t.size() < 8) bad_output("current line " + quoted(line));
        // Both parts are converted for every row, wanted or not, so a garbled number anywhere in
        // the table is an error.
        const std::complex<double> i{need_double(t[6], "current"), need_double(t[7], "current")};
        // Only the three segments the comparison uses are kept (the last
        // line of each, should one come twice).
        if (*seg == lay_.right_junction_segment()) {
            cur_.i_right = i;
            have_right_ = true;
        }
        if (*seg == lay_.braid_top_segment()) {
            cur_.i_braid_top = i;
            have_top_ = true;
        }
        if (*seg == lay_.braid_foot_segment()) {
            cur_.i_braid_foot = i;
            have_foot_ = true;
        }
        // Overlaps the top and foot tests above on purpose, as those segments count towards the
        // maximum too. Of equal magnitudes the first is kept, and a braid with no current at all
        // leaves the segment at 0.
        if (*seg >= lay_.braid_top_segment() && *seg <= lay_.braid_foot_segment() && std::abs(i) > cur_.i_braid_max) {
            cur_.i_braid_max = std::abs(i);
            cur_.braid_max_segment = static_cast<int>(*seg);
        }
    }

    // Reached from a blank line or from finish(). The first wanted segment without a row is the
    // one named in the message.
    void end_currents() {
        const std::pair<bool, int> wanted[] = {{have_right_, lay_.right_junction_segment()},
                                               {have_top_, lay_.braid_top_segment()},
                                               {have_foot_, lay_.braid_foot_segment()}};
        for (const auto& [have, seg] : wanted) {
            if (!have) bad_output("no current for segment " + std::to_string(seg));
        }
        have_currents_ = true;
        state_ = State::normal;
    }

    // Does nothing before the first frequency. Clearing in_frequency_ after the push keeps a
    // solution from being stored twice, and makes a feed or current section need a new frequency
    // line first.
    void finish_frequency() {
        if (!in_frequency_) return;
        if (!have_feed_) bad_output("no feed figures at " + card_number(cur_.freq_mhz) + " MHz");
        if (!have_currents_) bad_output("no currents at " + card_number(cur_.freq_mhz) + " MHz");
        rep_.solutions.push_back(cur_);
        in_frequency_ = false;
    }

    const NecLayout& lay_;
    NecReport rep_;
    State state_ = State::normal;
    bool have_total_ = false;
    bool in_frequency_ = false;
    bool have_feed_ = false;
    bool have_currents_ = false;
    bool have_right_ = false;
    bool have_top_ = false;
    bool have_foot_ = false;
    NecSolution cur_;
};

}  // namespace

// Reads in blocks of 64 KiB; LINE holds only a line that runs across a block's end. The view given
// to EACH is valid during that call alone, so a callback that keeps text must copy it.
void for_each_line(std::istream& in, const std::function<void(std::string_view)>& each) {
    std::string line;
    line.reserve(256);
    // Left uninitialised: only what a read fills is looked at.
    constexpr std::size_t BUF = 1 << 16;
    const std::unique_ptr<char[]> storage(new char[BUF]);
    char* const data = storage.get();
    while (in) {
        in.read(data, static_cast<std::streamsize>(BUF));
        // The last read usually falls short and sets the stream's fail state, yet its bytes still
        // count; the loop ends only after they are handled.
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        std::size_t i = 0;
        while (i < got) {
            const void* nl = std::memchr(data + i, '\n', got - i);
            const std::size_t end = nl != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nl) - data) : got;
            // What may still be added before the limit: with 4000 characters held, 96. The inner
            // minimum keeps the unsigned subtraction from wrapping.
            const std::size_t room = NEC_MAX_LINE - std::min(NEC_MAX_LINE, line.size());
            std::string_view v;
            if (nl != nullptr && line.empty()) {
                // A whole line in the buffer is read where it lies.
                v = std::string_view(data + i, std::min(room, end - i));
            } else {
                line.append(data + i, std::min(room, end - i));
                // No newline in the rest of the block: the part is kept, and the next block
                // continues it.
                if (nl == nullptr) break;
                v = line;
            }
            if (!v.empty() && v.back() == '\r') v.remove_suffix(1);
            each(v);
            // Must follow the call, since the view may point into LINE.
            line.clear();
            i = end + 1;
        }
    }
    // A text ending in a newline leaves LINE empty here, so no extra empty line is reported.
    if (!line.empty()) {
        std::string_view v(line);
        if (v.back() == '\r') v.remove_suffix(1);
        each(v);
    }
}

// Errors thrown by the reader pass straight through the line loop, so reading stops at the first
// bad line.
NecReport parse_nec_output(std::istream& printout, const NecLayout& lay) {
    Reader r(lay);
    for_each_line(printout, [&r](std::string_view line) { r.line(line); });
    return r.finish();
}

// Copies the text into a stream so that both forms share one reading path.
NecReport parse_nec_output(std::string_view printout, const NecLayout& lay) {
    std::istringstream in{std::string(printout)};
    return parse_nec_output(in, lay);
}

// With seg_half 50 the wanted set is 50, -51 and -101. Both sides are sorted before comparing, so
// the order in which the solver lists the segments does not matter.
bool has_three_wire_junction(const NecReport& report, const NecLayout& lay) {
    std::vector<int> want{lay.source_segment(), -lay.right_junction_segment(), -lay.braid_top_segment()};
    std::sort(want.begin(), want.end());
    int found = 0;
    // Taken by value, because sorting must not disturb the report.
    for (std::vector<int> j : report.junctions) {
        std::sort(j.begin(), j.end());
        if (j == want) ++found;
    }
    // Any further junction also gives false, as it would mean wires touching where the layout has
    // none.
    return found == 1 && report.junctions.size() == 1;
}

}  // namespace coaxleak::nec
