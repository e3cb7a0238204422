/*
 * Checks the feedline model against an external NEC-2 solver: the antenna is divided into
 * segments, written as an input deck and solved, and the printed results are read back and set
 * beside the model's own. The NecLayout made first ties these steps together, since the deck
 * places source and load by its segment numbers and the parser looks for the feed and the currents
 * under the same ones, so both need the same layout. Bad inputs throw CliError, a failed run
 * NecRunError, and solver text that does not fit NecOutputError.
 */
#include "cli/nec.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "cli/format.h"
#include "model/model.h"

extern char** environ;

namespace coaxleak {

namespace {

constexpr double WAVE_SPEED = 300;  // m/us, as in the model

// Ten significant digits, used for the deck's numbers and for messages alike.
std::string num(double v) {
    std::string s;
    append_printf(s, "%.10g", v);
    return s;
}

// Rounds up so that no segment is longer than TARGET. The 1e-9 absorbs rounding noise: a quotient
// of 10.0000000001 stays 10 instead of becoming 11.
int segments_for(double length, double target) {
    const double n = std::ceil(length / target - 1e-9);
    // Written as a negated "less than" so that NaN and infinity land here too, before the cast to
    // int, which is undefined for them. One more than the maximum is enough to make nec_layout
    // refuse the structure.
    if (!(n < static_cast<double>(NEC_MAX_SEGMENTS) + 1)) return NEC_MAX_SEGMENTS + 1;
    return std::max(NEC_MIN_SEGMENTS, static_cast<int>(n));
}

// ------------------------------------------------------------ text scanning

std::vector<std::string_view> split_lines(std::string_view text) {
    // The views point into TEXT, which must outlive them. Text ending in a newline gives a last
    // empty line, and empty text gives one empty line.
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const std::size_t nl = text.find('\n', pos);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return lines;
}

// The tokens are views into LINE itself, not copies; last_line depends on that to work out
// offsets.
std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool blank(std::string_view line) { return tokens(line).empty(); }

// The whole token must be an integer, so "12.5" and "12A" are refused; this is how table rows are
// told from headings. std::from_chars takes no leading plus sign, hence its removal.
std::optional<long> to_int(std::string_view t) {
    long v = 0;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    if (res.ec != std::errc{} || res.ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

// std::from_chars also accepts "inf" and "nan", so the isfinite test is what keeps such solver
// results out of the comparison.
std::optional<double> to_double(std::string_view t) {
    double v = 0;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    if (res.ec != std::errc{} || res.ptr != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool contains(std::string_view line, std::string_view what) { return line.find(what) != std::string_view::npos; }

// Being noreturn, it lets callers dereference an optional right after the check that calls it.
[[noreturn]] void bad_output(const std::string& what) { throw NecOutputError{"unexpected solver output: " + what}; }

double need_double(std::string_view t, const char* what) {
    const std::optional<double> v = to_double(t);
    if (!v) bad_output(std::string(what) + " '" + std::string(t) + "' is not a number");
    return *v;
}

// Index of the first line at or after FROM whose first token is an integer.
std::size_t first_numeric_line(const std::vector<std::string_view>& lines, std::size_t from) {
    // Skips the column headings between a section's title and its table. The result is
    // lines.size() when no such line is left, which callers must allow for.
    for (std::size_t i = from; i < lines.size(); ++i) {
        const auto t = tokens(lines[i]);
        if (!t.empty() && to_int(t[0])) return i;
    }
    return lines.size();
}

}  // namespace

// ------------------------------------------------------------------ layout

NecLayout nec_layout(const CaseData& cd, double highest_mhz) {
    NecLayout lay;
    lay.half = cd.L / 2;
    lay.height = cd.H;
    // From a diameter in mm to a radius in m: 2 mm gives 0.001 m.
    lay.wire_radius = cd.DIA / 2000;
    lay.braid_radius = cd.DIA2 / 2000;
    // The target is a fixed fraction of the wavelength, 300 / MHz in metres (20 m at 15 MHz). The
    // highest frequency has the shortest wave, so segments short enough for it serve the whole
    // sweep.
    const double target = WAVE_SPEED / highest_mhz / NEC_SEGMENTS_PER_WAVELENGTH;
    lay.seg_half = segments_for(lay.half, target);
    lay.seg_braid = segments_for(lay.height, target);
    // The two half-dipoles have equal segment counts, and the limit applies to the sum of all
    // three wires, not to each one.
    const long total = 2L * lay.seg_half + lay.seg_braid;
    if (total > NEC_MAX_SEGMENTS) {
        throw CliError{"nec: the structure needs " + std::to_string(total) + " segments at " + num(highest_mhz) +
                       " MHz, more than the " + std::to_string(NEC_MAX_SEGMENTS) + " a run may have"};
    }
    return lay;
}

// The smaller ratio of segment length to radius over the two kinds of wire: ratios of 500 and 80
// give 80.
double nec_thinness(const NecLayout& lay) {
    return std::min(lay.half_segment_length() / lay.wire_radius, lay.braid_segment_length() / lay.braid_radius);
}

std::vector<double> nec_frequencies(const Range& freq) {
    // Tested before the vector is allocated, so an enormous count costs no memory.
    if (freq.count > NEC_MAX_FREQUENCIES) {
        throw CliError{"--freq-mhz: " + std::to_string(freq.count) + " frequencies, more than the " +
                       std::to_string(NEC_MAX_FREQUENCIES) + " a run may have"};
    }
    // The deck describes a sweep by start and step alone, so raising single points to MIN_F would
    // make this list differ from what the solver runs; a sweep is refused instead. Taking the
    // lower of the two ends covers falling sweeps too. A single frequency below MIN_F is raised
    // further down.
    if (freq.count > 1 && std::min(freq.start, freq.at(freq.count - 1)) < MIN_F) {
        throw CliError{"--freq-mhz: a sweep must stay at or above " + num(MIN_F) + " MHz"};
    }
    std::vector<double> f(freq.count);
    for (std::size_t i = 0; i < freq.count; ++i) f[i] = std::max(freq.at(i), MIN_F);
    return f;
}

// -------------------------------------------------------------------- deck

std::string nec_deck(const CaseData& cd, const NecLayout& lay, const Range& freq) {
    // Goes through the same limits as the comparison list, so this throws CliError for the same
    // ranges. FREQ needs at least one point, since f.front() is read below.
    const std::vector<double> f = nec_frequencies(freq);
    const double h = lay.height;
    std::string d;
    d += "CM coaxleak: centre-fed horizontal dipole over perfect ground, with the coax braid\n";
    d += "CM as a third wire from the feed point down to the station ground.\n";
    d += "CM inputs: L " + num(cd.L) + " m, DIA " + num(cd.DIA) + " mm, H " + num(cd.H) + " m, DIA2 " +
         num(cd.DIA2) + " mm, RG " + num(cd.RG) + " ohm\n";
    d += "CM wire 1: left half-dipole, outer end to centre; 1 V source on its last segment " +
         std::to_string(lay.seg_half) + ", next to the junction\n";
    d += "CM wire 2: right half-dipole, centre to outer end\n";
    d += "CM wire 3: braid, centre straight down to ground; ground loss RG in series on its last segment " +
         std::to_string(lay.seg_braid) + "\n";
    d += "CM all wires copper, " + num(NEC_COPPER_S_PER_M) + " S/m\n";
    d += "CE\n";
    // A GW card holds tag, segment count, both end points and radius. The left wire ends at (0, 0,
    // h) while the other two start there; the solver joins wires whose ends coincide, so the three
    // cards must print that point alike. These directions also fix the signs
    // has_three_wire_junction expects.
    d += "GW " + std::to_string(NEC_TAG_LEFT) + " " + std::to_string(lay.seg_half) + " " + num(-lay.half) + " 0 " +
         num(h) + " 0 0 " + num(h) + " " + num(lay.wire_radius) + "\n";
    d += "GW " + std::to_string(NEC_TAG_RIGHT) + " " + std::to_string(lay.seg_half) + " 0 0 " + num(h) + " " +
         num(lay.half) + " 0 " + num(h) + " " + num(lay.wire_radius) + "\n";
    d += "GW " + std::to_string(NEC_TAG_BRAID) + " " + std::to_string(lay.seg_braid) + " 0 0 " + num(h) +
         " 0 0 0 " + num(lay.braid_radius) + "\n";
    // GE 1 announces a ground plane, so the braid's end at z = 0 is connected to it; GN 1 makes
    // that ground a perfect conductor.
    d += "GE 1\n";
    d += "GN 1\n";
    // Load type 5 is wire conductivity, and tag 0 applies it to all wires. The type 0 load after
    // it is a series R, L, C with only R set, limited to the braid's last segment by giving that
    // number as both first and last.
    d += "LD 5 0 0 0 " + num(NEC_COPPER_S_PER_M) + "\n";
    d += "LD 0 " + std::to_string(NEC_TAG_BRAID) + " " + std::to_string(lay.seg_braid) + " " +
         std::to_string(lay.seg_braid) + " " + num(cd.RG) + " 0 0\n";
    // A voltage source of 1 + j0 V on the left wire's last segment. parse_nec_output insists on
    // finding the feed there, so the two must change together.
    d += "EX 0 " + std::to_string(NEC_TAG_LEFT) + " " + std::to_string(lay.seg_half) + " 0 1 0\n";
    // A single frequency gets step 0. Five points from 7 MHz in steps of 0.1 become "FR 0 5 0 0 7
    // 0.1".
    const double step = f.size() > 1 ? freq.step : 0;
    d += "FR 0 " + std::to_string(f.size()) + " 0 0 " + num(f.front()) + " " + num(step) + "\n";
    d += "XQ\n";
    d += "EN\n";
    return d;
}

// ------------------------------------------------------------------ output

NecReport parse_nec_output(std::string_view text, const NecLayout& lay) {
    // One pass over the lines, steered by section titles. A frequency heading starts a new
    // solution in cur, and the feed and current sections that follow fill it in. The views stay
    // valid because TEXT outlives the call.
    const std::vector<std::string_view> lines = split_lines(text);
    NecReport rep;
    bool have_total = false;
    bool in_frequency = false;
    bool have_feed = false;
    bool have_currents = false;
    NecSolution cur;

    // Closes the solution being collected, if there is one, and refuses it when either section was
    // missing. It does nothing before the first frequency heading.
    auto finish = [&] {
        if (!in_frequency) return;
        if (!have_feed) bad_output("no feed figures at " + num(cur.freq_mhz) + " MHz");
        if (!have_currents) bad_output("no currents at " + num(cur.freq_mhz) + " MHz");
        rep.solutions.push_back(cur);
        in_frequency = false;
    };

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (contains(line, "TOTAL SEGMENTS USED:")) {
            const auto t = tokens(line.substr(line.find(':') + 1));
            const std::optional<long> n = t.empty() ? std::nullopt : to_int(t[0]);
            if (!n) bad_output("segment count");
            rep.total_segments = static_cast<int>(*n);
            have_total = true;
        } else if (contains(line, "MULTIPLE WIRE JUNCTIONS")) {
            // A heading line, then one line per junction (its number and
            // the signed segment numbers) up to a blank line.
            std::size_t k = i + 1;
            while (k < lines.size() && !blank(lines[k]) && !to_int(tokens(lines[k])[0])) ++k;
            for (; k < lines.size() && !blank(lines[k]); ++k) {
                const auto t = tokens(lines[k]);
                std::vector<int> segs;
                for (std::size_t j = 1; j < t.size(); ++j) {
                    const std::optional<long> s = to_int(t[j]);
                    if (!s) bad_output("junction line '" + std::string(lines[k]) + "'");
                    segs.push_back(static_cast<int>(*s));
                }
                rep.junctions.push_back(std::move(segs));
            }
            // k is at the blank line that ended the list, or past the last line, so the loop's own
            // ++i goes on right after it.
            i = k;
        } else if (contains(line, "FREQUENCY :") || contains(line, "FREQUENCY=")) {
            // Must come before cur is reset, or the previous frequency's figures would be lost.
            finish();
            // Both spellings of the heading are handled by cutting at the first colon or equals
            // sign; the first token after it is the value in MHz.
            const std::size_t at = line.find_first_of(":=");
            const auto t = tokens(line.substr(at + 1));
            if (t.empty()) bad_output("frequency line '" + std::string(line) + "'");
            cur = NecSolution{};
            cur.freq_mhz = need_double(t[0], "frequency");
            in_frequency = true;
            have_feed = false;
            have_currents = false;
        } else if (contains(line, "ANTENNA INPUT PARAMETERS")) {
            if (!in_frequency) bad_output("feed figures before any frequency");
            const std::size_t k = first_numeric_line(lines, i + 1);
            if (k == lines.size()) bad_output("no feed line");
            const auto t = tokens(lines[k]);
            // The columns used are tag and segment (0, 1), then the real and imaginary parts of
            // current (4, 5) and impedance (6, 7), so a row needs at least eight tokens.
            if (t.size() < 8) bad_output("feed line '" + std::string(lines[k]) + "'");
            const std::optional<long> tag = to_int(t[0]);
            const std::optional<long> seg = to_int(t[1]);
            // A source elsewhere would make the impedance and the current ratios belong to a
            // different feed point.
            if (!tag || !seg || *tag != NEC_TAG_LEFT || *seg != lay.source_segment()) {
                bad_output("the source is not on segment " + std::to_string(lay.source_segment()) + " of wire " +
                           std::to_string(NEC_TAG_LEFT));
            }
            cur.i_feed = {need_double(t[4], "feed current"), need_double(t[5], "feed current")};
            cur.z_feed = {need_double(t[6], "feed impedance"), need_double(t[7], "feed impedance")};
            have_feed = true;
            i = k;
        } else if (contains(line, "CURRENTS AND LOCATION")) {
            if (!in_frequency) bad_output("currents before any frequency");
            std::size_t k = first_numeric_line(lines, i + 1);
            // Keyed by the segment number in column 0, so the order of the rows does not matter.
            // If no table row was found, k is already at the end, the map stays empty and the
            // first lookup below throws.
            std::map<int, std::complex<double>> by_segment;
            for (; k < lines.size() && !blank(lines[k]); ++k) {
                const auto t = tokens(lines[k]);
                const std::optional<long> seg = t.empty() ? std::nullopt : to_int(t[0]);
                if (!seg || t.size() < 8) bad_output("current line '" + std::string(lines[k]) + "'");
                by_segment[static_cast<int>(*seg)] = {need_double(t[6], "current"), need_double(t[7], "current")};
            }
            // Uses find rather than operator[], which would quietly supply a zero current for a
            // missing segment.
            const auto get = [&](int seg) {
                const auto it = by_segment.find(seg);
                if (it == by_segment.end()) bad_output("no current for segment " + std::to_string(seg));
                return it->second;
            };
            cur.i_right = get(lay.right_junction_segment());
            cur.i_braid_top = get(lay.braid_top_segment());
            cur.i_braid_foot = get(lay.braid_foot_segment());
            have_currents = true;
            i = k;
        }
    }
    // The last frequency has no heading after it to close it.
    finish();
    if (!have_total) bad_output("no segment count");
    // A different total means the solver built another structure than LAY describes, and the
    // segment numbers used above would point at the wrong places.
    if (rep.total_segments != lay.total_segments()) {
        bad_output(std::to_string(rep.total_segments) + " segments, the deck has " +
                   std::to_string(lay.total_segments()));
    }
    if (rep.solutions.empty()) bad_output("no frequency was solved");
    return rep;
}

// The solver lists a segment as positive when its end lies at the junction and negative when its
// start does. With 10 segments per half-dipole the line reads 10, -11, -21; sorting both sides,
// here to -21, -11, 10, makes the listing order irrelevant.
bool has_three_wire_junction(const NecReport& report, const NecLayout& lay) {
    std::vector<int> want{lay.source_segment(), -lay.right_junction_segment(), -lay.braid_top_segment()};
    std::sort(want.begin(), want.end());
    int found = 0;
    for (std::vector<int> j : report.junctions) {
        std::sort(j.begin(), j.end());
        if (j == want) ++found;
    }
    // A second junction of any kind also fails the test, not just a missing or wrong one.
    return found == 1 && report.junctions.size() == 1;
}

std::vector<NecComparison> compare_with_model(const CaseData& inputs, const std::vector<double>& freqs,
                                              const NecReport& report) {
    // Rows are paired by position, so the counts must agree. The frequencies themselves are not
    // compared; FREQS has to be the list the deck was made from, in the same order.
    if (freqs.size() != report.solutions.size()) {
        throw NecOutputError{"unexpected solver output: " + std::to_string(report.solutions.size()) +
                             " frequencies solved, " + std::to_string(freqs.size()) + " asked for"};
    }
    std::vector<NecComparison> rows;
    rows.reserve(freqs.size());
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        NecComparison c;
        // Each row starts from a fresh copy of INPUTS, so results of one frequency do not carry
        // over into the next.
        c.model = inputs;
        c.model.F = freqs[i];
        CALCULATE(c.model);
        c.nec = report.solutions[i];
        c.nec_swr = feed_swr(c.nec.z_feed.real(), c.nec.z_feed.imag()).SWR;
        // Magnitudes relative to the source current: 8 mA in the right half with 10 mA at the
        // source gives 0.8. A source current of zero does not throw; the ratios then come out as
        // inf or nan.
        const double i0 = std::abs(c.nec.i_feed);
        c.nec_i2 = std::abs(c.nec.i_right) / i0;
        c.nec_i3 = std::abs(c.nec.i_braid_top) / i0;
        c.nec_i3_foot = std::abs(c.nec.i_braid_foot) / i0;
        rows.push_back(c);
    }
    return rows;
}

std::string format_comparison(const std::vector<NecComparison>& rows, const NecLayout& lay, bool csv) {
    std::string o;
    if (csv) {
        o += "F,MODEL_R5,MODEL_X5,NEC_R,NEC_X,MODEL_SWR,NEC_SWR,MODEL_I2,NEC_I2,MODEL_I3,NEC_I3,NEC_I3_FOOT\n";
        // The twelve values must stay in the order of the twelve names in the header line.
        for (const NecComparison& c : rows) {
            const double v[] = {c.model.F,   c.model.R5, c.model.X5, c.nec.z_feed.real(), c.nec.z_feed.imag(),
                                c.model.SWR, c.nec_swr,  c.model.I2, c.nec_i2,            c.model.I3,
                                c.nec_i3,    c.nec_i3_foot};
            for (std::size_t k = 0; k < std::size(v); ++k) {
                if (k != 0) o += ',';
                append_short(o, v[k]);
            }
            o += '\n';
        }
        return o;
    }
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "NEC-2 cross-check: %d segments (%d per half-dipole, %d on the braid), perfect ground, copper wires\n",
                  lay.total_segments(), lay.seg_half, lay.seg_braid);
    o += buf;
    o += "Feed impedance in ohms; SWR on the 75 - j2 ohm line; currents relative to the source current.\n";
    o += "                 feed impedance                    SWR             I2 (right)       I3 (braid)    I3 foot\n";
    o += "   F MHz      model R + jX         NEC R + jX      model    NEC     model   NEC     model   NEC     NEC\n";
    for (const NecComparison& c : rows) {
        // The field widths line up with the two heading lines above, so change them together. The
        // + flag forces a sign on the reactance, which makes 42.5 print as +42.50j.
        std::snprintf(buf, sizeof buf,
                      "%8.4f %9.2f %+9.2fj %9.2f %+9.2fj %7.3f %7.3f  %6.4f %6.4f  %6.4f %6.4f  %6.4f\n", c.model.F,
                      c.model.R5, c.model.X5, c.nec.z_feed.real(), c.nec.z_feed.imag(), c.model.SWR, c.nec_swr,
                      c.model.I2, c.nec_i2, c.model.I3, c.nec_i3, c.nec_i3_foot);
        o += buf;
    }
    return o;
}

// ------------------------------------------------------------ running it

std::optional<std::string> find_program(std::string_view name, std::string_view path_list) {
    // Directories usually carry the execute bit as well, so access alone would accept one; the
    // S_ISREG test rules them out.
    auto usable = [](const std::string& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
    };
    if (name.empty()) return std::nullopt;
    // A name with a slash is taken as a path of its own, and PATH_LIST is not searched for it.
    if (name.find('/') != std::string_view::npos) {
        std::string p(name);
        if (usable(p)) return p;
        return std::nullopt;
    }
    // With "/usr/bin::bin:/opt" only /usr/bin and /opt are tried, in that order, and the first
    // usable file wins.
    std::size_t pos = 0;
    while (pos <= path_list.size()) {
        const std::size_t colon = path_list.find(':', pos);
        const std::size_t end = colon == std::string_view::npos ? path_list.size() : colon;
        const std::string dir(path_list.substr(pos, end - pos));
        // Only absolute directories: an empty or relative entry would run
        // whatever program of that name lies in the working directory.
        if (!dir.empty() && dir.front() == '/') {
            std::string candidate = dir + "/" + std::string(name);
            if (usable(candidate)) return candidate;
        }
        if (colon == std::string_view::npos) break;
        pos = colon + 1;
    }
    return std::nullopt;
}

namespace {

// A private directory removed, with the files named in it, on scope exit.
class TempDir {
public:
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp writes the final name over the X's, so
    // it needs a writable buffer ending in a zero byte.
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/coaxleak-nec-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data()) == nullptr) {
            throw NecRunError{"nec: cannot make a temporary directory: " + std::string(std::strerror(errno))};
        }
        path_ = buf.data();
    }
    ~TempDir() {
        // rmdir removes only an empty directory, so the files go first. Errors are ignored: a file
        // that was registered but never created just makes its unlink fail.
        for (const std::string& f : files_) ::unlink((path_ + "/" + f).c_str());
        ::rmdir(path_.c_str());
    }
    // A copy would delete the directory while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Only registers the name for removal and returns its path; creating the file is left to the
    // caller. A file put there without this call would keep the directory from being removed.
    std::string file(const std::string& name) {
        files_.push_back(name);
        return path_ + "/" + name;
    }

private:
    std::string path_;
    std::vector<std::string> files_;
};

// Returns nullopt when the file cannot be opened but "" when it is empty; run_nec2c uses this to
// detect an output file that was never written.
std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The last line of TEXT that is not blank, trimmed, or "".
std::string last_line(std::string_view text) {
    const std::vector<std::string_view> lines = split_lines(text);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const auto t = tokens(*it);
        if (t.empty()) continue;
        // The first and last tokens point into the line, so pointer differences give the span
        // between them with its inner blanks kept: "  a  b " gives "a  b".
        const std::size_t b = static_cast<std::size_t>(t.front().data() - it->data());
        const std::size_t e = static_cast<std::size_t>(t.back().data() + t.back().size() - it->data());
        return std::string(it->substr(b, e - b));
    }
    return "";
}

// Frees posix_spawn's attribute objects on scope exit.
struct FileActions {
    posix_spawn_file_actions_t fa{};
    FileActions() { posix_spawn_file_actions_init(&fa); }
    ~FileActions() { posix_spawn_file_actions_destroy(&fa); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
};

}  // namespace

// Runs the solver once and waits for it to end. The temporary directory goes when this returns or
// throws, so the output is read into memory before that.
std::string run_nec2c(const std::string& exe, const std::string& deck) {
    TempDir dir;
    const std::string in_path = dir.file("case.nec");
    const std::string out_path = dir.file("case.out");
    const std::string log_path = dir.file("log.txt");
    {
        std::ofstream f(in_path, std::ios::binary);
        f << deck;
        // Closed before the test so that an error in the final flush is seen, and so that the deck
        // is complete on disk when the solver opens it.
        f.close();
        if (!f) throw NecRunError{"nec: cannot write the deck to " + in_path};
    }

    FileActions fa;
    // The child carries these out in this order. Standard input is empty, so the solver cannot
    // wait for the user, and stderr is duplicated from stdout only after that has been pointed at
    // the log.
    posix_spawn_file_actions_addopen(&fa.fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa.fa, 1, log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&fa.fa, 1, 2);

    std::string a0 = exe;
    // The path is joined directly to its option letter. No shell is involved, so blanks in a path
    // need no quoting.
    std::string a1 = "-i" + in_path;
    std::string a2 = "-o" + out_path;
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, exe.c_str(), &fa.fa, nullptr, argv, environ);
    // posix_spawn returns its error code instead of setting errno, so rc is what strerror must be
    // given.
    if (rc != 0) throw NecRunError{"nec: cannot run " + exe + ": " + std::strerror(rc)};
    int status = 0;
    // A signal arriving during the wait makes waitpid fail with EINTR while the child still runs,
    // so the wait is repeated.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw NecRunError{"nec: lost track of " + exe + ": " + std::strerror(errno)};
    }
    const std::optional<std::string> out = read_file(out_path);
    const std::string log = read_file(log_path).value_or("");
    if (WIFSIGNALED(status)) {
        throw NecRunError{"nec: " + exe + " was ended by signal " + std::to_string(WTERMSIG(status))};
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // The reason shown is the last non-blank line of the log, or of the output file when the
        // log has none.
        std::string why = last_line(log);
        if (why.empty() && out) why = last_line(*out);
        throw NecRunError{"nec: " + exe + " failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")" +
                          (why.empty() ? "" : ": " + why)};
    }
    if (!out) throw NecRunError{"nec: " + exe + " wrote no output file"};
    return *out;
}

}  // namespace coaxleak
