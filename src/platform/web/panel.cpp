// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/panel.h"

#include <cmath>
#include <string_view>

#include "model/figures.h"
#include "model/model.h"
#include "plot/plot.h"
#include "text/shortest.h"
#include "plot/profile.h"

namespace coaxleak::web {

namespace {

using analysis::BraidProfile;

// Only the quote and the backslash get a backslash in front, so a"b is written "a\"b". Other bytes
// go through as they are: text given here must hold no line break or other control character,
// which JSON does not allow inside a string.
[[gnu::noinline]] void json_string(std::string& o, std::string_view s) {
    o += '"';
    for (char c : s) {
        if (c == '"' || c == '\\') o += '\\';
        o += c;
    }
    o += '"';
}

std::string short_text(double v) {
    std::string s;
    append_shortest(s, v);
    return s;
}

// The id and the message are both escaped here, so callers pass plain text. panel_json has already
// emptied the picture and the values when it returns this, so a refusal carries neither.
[[gnu::noinline]] std::string refused(const char* id, const std::string& message) {
    std::string o = "{\"refused\":";
    json_string(o, id);
    o += ",\"message\":";
    json_string(o, message);
    o += "}";
    return o;
}

// The figures the panel shows, in order: the name (calc --json's key), the
// unit and what it means. SWR is SWR_Z0 on another line than the screen's.
struct Shown {
    const char* name;
    const char* unit;
    const char* meaning;
};
// The order here is the order of the rows in "shown". panel_json picks rows by name: one that
// begins with P or C is left out when there is no choke, so a new figure with such a name would
// vanish with it.
const Shown SHOWN[] = {
    {"I3", "A", "braid current at the feed point, per 1 A fed"},
    {"I3MAX", "A", "the largest braid current along the coax"},
    {"S_I3MAX", "m", "where it flows: distance down the braid from the feed point"},
    {"I_SHACK", "A", "braid current at the shack end"},
    {"U3", "%", "the braid's share of the power radiated"},
    {"SWR", ":1", "SWR at the antenna end of the feedline"},
    {"RIN1", "ohms", "half-dipole input resistance, seen from the dipole centre"},
    {"P_CHOKE", "W", "power the choke turns to heat, per 1 A fed"},
    {"CHOKE_SHARE", "%", "the choke's share of the power fed"},
    {"U3_FIELD", "%", "the braid's share of the power radiated, from the far field of the currents"},
};

}  // namespace

// The settings are checked one after another and the first that fails is the one reported. Past
// the checks a single braid_profile result supplies both the figures and the picture, so the two
// agree.
std::string panel_json(const CaseData& inputs, const PanelSettings& st, std::string& svg, std::vector<double>& values) {
    svg.clear();
    values.clear();
    // Nothing to show until the six inputs are in.
    if (!(inputs.L >= MIN_L && inputs.DIA >= MIN_DIA && inputs.H >= MIN_H && inputs.DIA2 >= MIN_DIA2 &&
          inputs.RG >= MIN_RG && inputs.F >= MIN_F)) {
        // The test above is a negated "all at least their minima", so a NaN input, which fails
        // every comparison, ends here too.
        return "{\"none\":true}";
    }
    const analysis::CaseRoute& r = st.route;
    const double coax = inputs.H;
    // The rules of coaxleak-cli's --height-m, --route, --run-height-m and
    // the choke options, each refusal naming its control.
    if (r.height_given()) {
        // An infinite height would pass the minimum test on the next line, so it is stopped first.
        if (!std::isfinite(r.height)) return refused("height-m", "not a number");
        if (r.height < MIN_H) return refused("height-m", "at least " + short_text(MIN_H) + " m");
        // The comparison is exact: with 10 m of coax a given height of 10 passes and 9.5 is
        // refused.
        if (r.route == BraidRoute::down && r.height != coax) {
            return refused("height-m", "straight down, the height is the coax length (" + short_text(coax) +
                                           " m): leave it empty, or choose a route along the ground or sloping");
        }
        // Equality is allowed: 10 m of coax reaches the ground from 10 m up, with nothing left
        // over.
        if (r.route != BraidRoute::down && coax < r.height) {
            return refused("height-m",
                           "above the coax length (" + short_text(coax) + " m): the coax must reach the ground");
        }
    }
    const double height = analysis::route_height(r, coax);
    if (r.route == BraidRoute::ground) {
        if (!std::isfinite(r.run_height)) return refused("run-height-m", "not a number");
        // The run height is in metres and DIA2 is a diameter in millimetres, so the factor 2000
        // compares the height with the radius. For a DIA2 of 5, a run at 0.0025 m gives exactly 5
        // and is refused; 0.003 m gives 6 and passes.
        if (!(r.run_height * 2000 > inputs.DIA2)) {
            return refused("run-height-m", "not above the braid's radius: the run must stand clear of the ground");
        }
        if (r.run_height > height)
            return refused("run-height-m", "above the antenna height (" + short_text(height) + " m)");
    }
    if (st.has_choke) {
        // Both ends of the braid are allowed, and the negated form refuses a NaN position as well.
        if (!(st.choke.at_m >= 0 && st.choke.at_m <= coax)) {
            return refused("choke-at-m", "on the braid: 0 to " + short_text(coax) + " m from the feed point");
        }
        if (!std::isfinite(st.choke.R) || st.choke.R < 0) return refused("choke-r", "0 ohms or more");
        if (!std::isfinite(st.choke.X)) return refused("choke-x", "not a number");
    }
    if (st.z0_given && !(st.z0.R > 0 && std::isfinite(st.z0.R) && std::isfinite(st.z0.X))) {
        return refused("z0", "a resistance above 0 ohms");
    }

    // Without a choke a null pointer goes in, so the contents of st.choke, which were not checked
    // above, are never used.
    BraidProfile p = analysis::braid_profile(inputs, r, st.has_choke ? &st.choke : nullptr);
    // The SWR is replaced inside the profile, before the figures are read through cd, so the value
    // listed as SWR_Z0 is the one for the given impedance. The other figures stay as worked out.
    if (st.z0_given) p.rc.cd.SWR = feed_swr(p.rc.cd.R5, p.rc.cd.X5, st.z0).SWR;
    const CaseData& cd = p.rc.cd;

    std::string o = "{\"names\":[";
    bool first = true;
    // Name and value are added in the same call: the i-th name in the JSON belongs to the i-th
    // entry of values, and the page has nothing else to pair them by.
    auto put = [&](const char* name, double v) {
        if (!first) o += ',';
        first = false;
        json_string(o, name);
        values.push_back(v);
    };
    for (const FigureInfo& f : all_figures()) {
        // The figure is recognised by the field it points to, so the new name goes with the value
        // replaced above.
        put(st.z0_given && f.field == &CaseData::SWR ? "SWR_Z0" : f.name, figure_value(f, cd));
    }
    put("I3MAX", p.rc.braid.I3MAX);
    put("S_I3MAX", p.rc.braid.S_I3MAX);
    put("I_SHACK", p.rc.braid.I_SHACK);
    if (st.has_choke) {
        put("P_CHOKE", p.rc.braid.P_CHOKE);
        put("CHOKE_SHARE", analysis::choke_share_percent(p.rc));
    }
    // The junction asked for (as coaxleak-cli's --junction): its far-field
    // share after the rest, as calc --json gives it.
    const bool junction = r.junction_given;
    if (junction) put("U3_FIELD", p.rc.U3_FIELD);
    o += "],\"shown\":[";
    first = true;
    for (const Shown& s : SHOWN) {
        const bool choke_figure = s.name[0] == 'P' || s.name[0] == 'C';
        if (choke_figure && !st.has_choke) continue;
        // The names are C strings; making a std::string compares their text, where == on the
        // pointers would compare addresses.
        if (std::string(s.name) == "U3_FIELD" && !junction) continue;
        if (!first) o += ',';
        first = false;
        o += '[';
        json_string(o, std::string(s.name) == "SWR" && st.z0_given ? "SWR_Z0" : s.name);
        o += ',';
        json_string(o, s.unit);
        o += ',';
        json_string(o, s.meaning);
        o += ']';
    }
    o += "]";
    if (junction) {
        o += ",\"junction\":";
        json_string(o, r.junction == Junction::field ? "field" : "line");
    }
    o += ",\"cautions\":{";
    // Where the comparison with the full-wave solver (docs/validation.md)
    // found a figure misleading for the route: the line model's U3 (the
    // field junction's U3 is its far-field share, images included).
    const bool line_u3 = !(junction && r.junction == Junction::field);
    // Each U3 caution needs a height that was given, and the ground one also needs coax left over
    // for a run: 12 m of coax from 10 m up gets it, 10 m from 10 m does not.
    if (line_u3 && r.route == BraidRoute::slope && r.height_given()) {
        o += "\"U3\":\"far off on a sloping braid (up to 80x against full-wave results): its ground image cancels "
             "much of its radiation, which the model does not see; trust the currents more\"";
    } else if (line_u3 && r.route == BraidRoute::ground && r.height_given() && coax > height) {
        o += "\"U3\":\"reads high for a run near the ground (about 2.6x, up to 13x against full-wave results): "
             "trust the currents more\"";
    }
    if (cd.RIN1 > 1000) {
        // A last character other than the opening brace means a U3 caution was written, so a comma
        // must part the two.
        if (o.back() != '{') o += ',';
        o += "\"RIN1\":\"high impedance, above 1000 ohms (a dipole used near a full wave): the shares are only "
             "qualitative here; the braid current is the surer guide\"";
    }
    o += "}}";
    // The picture is filled in only here, after every early return, so a non-empty svg tells
    // coaxleak_panel that the case was worked out.
    svg = plot_profile_svg(profile_drawing(p));
    return o;
}

}  // namespace coaxleak::web
