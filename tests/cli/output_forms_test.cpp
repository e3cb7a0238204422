// SPDX-License-Identifier: GPL-3.0-or-later
// Every machine-readable output of every subcommand in the subcommand table:
// each JSON object parses strictly (no duplicate key, nothing after it) and
// has exactly the keys of the record the run wrote it by, in its order; each
// CSV header is the record's names and every row has as many fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/app.h"
#include "cli/subcommands.h"
#include "nec/solver.h"

using namespace coaxleak::cli;

namespace coaxleak {
namespace {

// A JSON value as far as the keys go: an object's keys in order with their
// values, a list's elements; numbers, strings and literals are leaves.
struct Json {
    // A leaf keeps no text or value: the reader checks a number, string or literal and then drops
    // it. Members are a vector of pairs, not a map, because the tests compare the order of the
    // keys as well as their names. The unique_ptr lets the type contain itself while it is still
    // incomplete.
    enum class Kind { object, list, leaf } kind = Kind::leaf;
    std::vector<std::pair<std::string, std::unique_ptr<Json>>> members;
    std::vector<std::unique_ptr<Json>> elements;
};

// A strict reader of one JSON text (RFC 8259): a duplicate key, a trailing
// comma, a bare word or anything after the value is a failure, with where.
class StrictJson {
public:
    explicit StrictJson(std::string text) : t_(std::move(text)) {}

    // A tree comes back even after a failure, holding whatever was read up to then, so look at
    // error() before relying on it. The read position is not rewound, so use one reader for each
    // text.
    std::unique_ptr<Json> document() {
        auto v = value();
        space();
        if (i_ != t_.size()) fail("text after the value");
        return v;
    }
    const std::string& error() const { return error_; }

private:
    // Keeps the first reason and its offset, then jumps to the end of the text. That jump is what
    // stops the reader without exceptions: the loops see no more input, and the failures that
    // follow on the way out leave the stored message alone.
    void fail(const std::string& why) {
        if (error_.empty()) error_ = why + " at offset " + std::to_string(i_);
        i_ = t_.size();
    }
    void space() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
    }
    // White space is skipped even when C is not found, but the character that stands there instead
    // is left unread. Callers can therefore try one character and then another, as with ',' and
    // '}'.
    bool eat(char c) {
        space();
        if (i_ < t_.size() && t_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    std::string string() {
        if (!eat('"')) {
            fail("a string expected");
            return {};
        }
        std::string s;
        while (i_ < t_.size() && t_[i_] != '"') {
            // After a failure the position equals the length of the text. The next test still
            // reads t_[i_], which is defined for a std::string and gives a null character, so
            // nothing more is added.
            if (static_cast<unsigned char>(t_[i_]) < 0x20) fail("a control character in a string");
            // Skipping the backslash makes the character after it plain content, so an escaped
            // quote does not end the string: x\"y is kept as x"y.
            if (t_[i_] == '\\') ++i_;
            if (i_ < t_.size()) s += t_[i_++];
        }
        if (!eat('"')) fail("an unclosed string");
        return s;
    }
    // Follows the JSON grammar by hand instead of calling a library parser, which could accept
    // forms such as "nan", "+1" or "5.". For -0.5e-3 it takes the sign, the single 0, the fraction
    // .5 and the exponent e-3.
    void number() {
        const std::size_t start = i_;
        if (i_ < t_.size() && t_[i_] == '-') ++i_;
        if (i_ < t_.size() && t_[i_] == '0') {
            // A leading zero stands alone as the whole-number part. Of 01 just the 0 is taken, and
            // the 1 left over fails in the caller, which expects a comma or a closing bracket.
            ++i_;
        } else if (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_]))) {
            while (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_]))) ++i_;
        } else {
            fail("a value expected");
            return;
        }
        if (i_ < t_.size() && t_[i_] == '.') {
            ++i_;
            if (!(i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_])))) fail("a digit after '.'");
            while (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_]))) ++i_;
        }
        if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
            ++i_;
            if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
            if (!(i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_])))) fail("a digit in an exponent");
            while (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_]))) ++i_;
        }
        if (i_ == start) fail("a number expected");
    }
    // Recursive descent on the first character after white space. Objects and lists call back into
    // this method for their contents, and the position is left just behind the value, so the
    // caller checks what follows.
    std::unique_ptr<Json> value() {
        auto v = std::make_unique<Json>();
        space();
        if (i_ >= t_.size()) {
            fail("a value expected");
            return v;
        }
        if (t_[i_] == '{') {
            ++i_;
            v->kind = Json::Kind::object;
            // The empty object is settled before the loop, because each pass of the loop demands a
            // key. That is also how a trailing comma fails: in {"a":1,} the pass after the comma
            // finds '}' where a string must start.
            if (eat('}')) return v;
            do {
                std::string k = string();
                // The new key is compared with those already read in this same object, so a nested
                // or neighbouring object may use the name again.
                for (const auto& m : v->members) {
                    if (m.first == k) fail("the key \"" + k + "\" given twice");
                }
                if (!eat(':')) fail("':' expected");
                v->members.emplace_back(k, value());
            } while (eat(','));
            if (!eat('}')) fail("'}' or ',' expected");
        } else if (t_[i_] == '[') {
            ++i_;
            v->kind = Json::Kind::list;
            if (eat(']')) return v;
            do {
                v->elements.push_back(value());
            } while (eat(','));
            if (!eat(']')) fail("']' or ',' expected");
        } else if (t_[i_] == '"') {
            string();
        } else if (t_.compare(i_, 4, "true") == 0 || t_.compare(i_, 4, "null") == 0) {
            // When fewer characters are left than the literal has, the comparison simply comes out
            // unequal. Letters stuck to the literal, as in truex, stay unread and fail at the next
            // expected character.
            i_ += 4;
        } else if (t_.compare(i_, 5, "false") == 0) {
            i_ += 5;
        } else {
            // Whatever starts no other kind of value ends up here, so nan, inf, other bare words
            // and the ']' after a trailing comma fail as "a value expected".
            number();
        }
        return v;
    }

    const std::string t_;
    // The position in the text, at most its length. Reaching the length means the input is used up
    // or a failure has occurred, and error_ tells which.
    std::size_t i_ = 0;
    std::string error_;
};

// Joining the keys into one string lets a single comparison cover their names, number and order,
// and prints both lists readably when they differ.
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

// Holds the object (or every object of the list) V against SCHEMA, nested
// objects against theirs; WHERE names the place for a failure.
void expect_keys(const Json& v, const Schema& schema, const std::string& where) {
    // A list passes its own schema on to the elements, so lists of records need no schema of their
    // own. An empty list passes without any check.
    if (v.kind == Json::Kind::list) {
        for (const auto& e : v.elements) expect_keys(*e, schema, where + "[]");
        return;
    }
    // This leaves just the current call: the objects beside and around this one are still checked.
    ASSERT_EQ(v.kind, Json::Kind::object) << where << ": not an object";
    std::vector<std::string> keys;
    for (const auto& m : v.members) keys.push_back(m.first);
    EXPECT_EQ(joined(keys), joined(schema.keys)) << where << ": the keys are not the record's";
    for (const auto& [key, inner] : schema.nested) {
        // A nested key that is absent is passed over here, because the comparison of keys above
        // has already reported it. One that is present must hold an object or a list, so null
        // fails.
        for (const auto& m : v.members) {
            if (m.first == key) expect_keys(*m.second, inner, where + "." + key);
        }
    }
}

std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<std::string> fields_of(const std::string& line) {
    // Starting with one empty field makes the count one more than the number of commas: "a,,b"
    // gives three fields and an empty line gives one. Quotes have no special meaning, so a quoted
    // comma would also split.
    std::vector<std::string> f(1);
    for (const char c : line) {
        if (c == ',') {
            f.emplace_back();
        } else {
            f.back() += c;
        }
    }
    return f;
}

// One machine-readable output of a subcommand: the arguments that give it
// ($CASE: the five inputs of worked example 1 less F; $FOUR: those less the
// coax length).
struct OutputForm {
    // The kind decides how the lines of the output are checked, and must match what the options in
    // args make the subcommand print.
    enum class Kind {
        json,        // one JSON object
        json_lines,  // one JSON object per line
        csv,         // a header line of the record's names, then rows
    };
    const char* subcommand;
    Kind kind;
    const char* args;
    const char* needs = nullptr;  // a program the form runs, found on PATH (else the form is skipped)
};

using K = OutputForm::Kind;

// Every JSON and CSV form of every subcommand, with the options that change
// the record each writes.
const OutputForm FORMS[] = {
    {"calc", K::json, "$CASE --freq-mhz 7.1 --json"},
    {"calc", K::json, "$CASE --freq-mhz 7.1 --json --z0 50 --height-m 5 --route slope"},
    {"calc", K::json, "$CASE --freq-mhz 7.1 --json --choke-at-m 4 --choke-r 600 --choke-x -200"},
    {"calc", K::json, "$CASE --freq-mhz 7.1 --json --junction field --height-m 8 --route ground"},
    {"sweep", K::csv, "$FOUR --coax-m 10 --freq-mhz 3.6,7.1,14.2"},
    {"sweep", K::csv, "$FOUR --coax-m 5:7:1 --freq-mhz 7,14 --z0 50"},
    {"sweep", K::csv, "$FOUR --coax-m 10:12:1 --freq-mhz 7.1 --height-m 8 --route ground"},
    {"sweep", K::csv, "$FOUR --coax-m 10:12:1 --freq-mhz 7.1 --height-m 8 --route ground --junction field"},
    {"sweep", K::json_lines, "$FOUR --coax-m 10 --freq-mhz 3.6,7.1,14.2 --jsonl"},
    {"sweep", K::json_lines, "$FOUR --coax-m 5:7:1 --freq-mhz 7,14 --z0 50 --jsonl"},
    {"sweep", K::json_lines, "$FOUR --coax-m 10:12:1 --freq-mhz 7.1 --height-m 8 --route ground --jsonl"},
    {"sweep", K::json_lines,
     "$FOUR --coax-m 10:12:1 --freq-mhz 7.1 --height-m 8 --route ground --junction field --jsonl"},
    {"bands", K::json, "$CASE --bands 80,40,20 --json"},
    {"bands", K::json, "$CASE --height-m 8 --route ground --bands 40 --json"},
    {"bands", K::json, "$CASE --height-m 8 --route ground --bands 40 --json --junction field"},
    {"advise", K::json, "$FOUR --coax-m 5:30:0.5 --bands 40,20 --top 3 --json"},
    {"advise", K::json, "$FOUR --coax-m 5:30:0.5 --bands 40,20 --avoid 5 --by i3 --json"},
    {"advise", K::json, "$FOUR --height-m 10 --route ground --coax-m 10:45:0.5 --bands 40 --avoid 100 --json"},
    {"advise", K::json, "$FOUR --coax-m 5:30:0.5 --bands 40 --top 2 --junction line --json"},
    {"choke", K::json, "$CASE --freq-mhz 7.1 --choke-r 500 --json"},
    {"choke", K::json, "$CASE --freq-mhz 7.1 --choke-r 500 --z0 50 --json"},
    {"choke", K::json_lines, "$CASE --freq-mhz 7:7.2:0.1 --choke-r 300 --json"},
    {"choke", K::json_lines, "$CASE --freq-mhz 7.1 --target-u3 1 --json"},
    {"choke", K::csv, "$CASE --freq-mhz 7:7.2:0.1 --target-u3 1 --z0 50"},
    {"choke", K::csv, "$CASE --freq-mhz 7:7.2:0.1 --target-ishack 0.05"},
    {"choke", K::json, "$CASE --freq-mhz 7.1 --choke-r 500 --power-w 100 --json"},
    {"choke", K::csv, "$CASE --freq-mhz 7:7.2:0.1 --choke-table 1.8:40:120,7:400:600,14:1200:-300"},
    {"choke", K::csv, "$CASE --freq-mhz 7:7.2:0.1 --target-i3 0.1 --power-w 100"},
    {"choke", K::json, "$CASE --freq-mhz 7.1 --choke-r 500 --junction field --json"},
    {"choke", K::csv, "$CASE --freq-mhz 7:7.2:0.1 --choke-r 300 --junction line"},
    {"choke", K::csv, "$CASE --freq-mhz 7.1 --choke-r 500 --csv"},
    {"choke", K::csv, "$CASE --freq-mhz 7.1 --choke-r 500 --choke-at-m 0:10:2.5 --csv"},
    {"choke", K::json_lines, "$CASE --freq-mhz 7,7.1 --target-i3 0.1 --power-w 100 --choke-at-m 0:10:5 --json"},
    {"choke", K::json_lines, "$CASE --freq-mhz 7.1 --choke-r 500 --choke-at-m 1,4,8 --junction field --json"},
    {"profile", K::csv, "$CASE --freq-mhz 7.1 --route ground --height-m 8 --points 11"},
    {"profile", K::json, "$CASE --freq-mhz 7.1 --route ground --height-m 8 --points 11 --json"},
    {"profile", K::json, "$CASE --freq-mhz 7.1 --route ground --height-m 8 --points 11 --json --junction field"},
    {"nec", K::csv, "$CASE --freq-mhz 7:7.2:0.1 --run --csv", "nec2c"},
    {"nec", K::csv, "$CASE --freq-mhz 7.1 --run --csv --z0 50", "nec2c"},
    {"nec", K::csv, "$CASE --freq-mhz 7:7.2:0.1 --run --csv --junction field", "nec2c"},
    {"types", K::json, "--json"},
    {"types", K::csv, "--csv"},
};

// The words of FORM's command line.
std::vector<std::string> arguments(const OutputForm& form) {
    std::string text = form.args;
    // The order matters: $CASE expands to a text that itself contains $FOUR, so it has to be
    // replaced first. Neither value contains its own name, which is what lets the inner loop end.
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"$CASE", "$FOUR --coax-m 10"},
                                      {"$FOUR", "--length-m 20 --wire-mm 2 --braid-mm 6.4 --ground-ohm 10"}}) {
        for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
    }
    std::vector<std::string> words{form.subcommand};
    // Words are split at white space with no quoting, so an argument in the table cannot contain a
    // space.
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

TEST(OutputForms, EverySubcommandHasAForm) {
    // A subcommand added without an entry in FORMS fails here, so it cannot slip past the record
    // test below.
    for (const Subcommand& sub : subcommands()) {
        EXPECT_TRUE(std::any_of(std::begin(FORMS), std::end(FORMS),
                                [&](const OutputForm& f) { return std::string(f.subcommand) == sub.name; }))
            << sub.name << ": no JSON or CSV output to test";
    }
}

TEST(OutputForms, EveryJsonAndCsvOutputIsItsRecord) {
    for (const OutputForm& form : FORMS) {
        const std::vector<std::string> args = arguments(form);
        const std::string where = "coaxleak-cli " + joined(args);
        SCOPED_TRACE(where);
        // A missing program skips this one form with a printed note, and the remaining forms still
        // run.
        if (form.needs != nullptr && !nec::find_solver(form.needs)) {
            std::cout << "skipped, " << form.needs << " not on PATH: " << where << '\n';
            continue;
        }
        Output out;
        std::ostringstream err;
        Schema schema;
        // The run itself fills in the schema. The output is thus held against the record the
        // command says it wrote, not against a list of keys repeated in this test.
        ASSERT_EQ(run_cli(args, out, err, RunControl{}, &schema), 0) << err.str();
        ASSERT_FALSE(schema.keys.empty()) << "the run named no record";
        const std::vector<std::string> lines = lines_of(out.str());
        ASSERT_FALSE(lines.empty());
        switch (form.kind) {
            // A single JSON object is the one-line case of JSON lines: after the count is checked,
            // control falls into the same parsing below.
            case OutputForm::Kind::json: ASSERT_EQ(lines.size(), 1u) << "one object on one line"; [[fallthrough]];
            case OutputForm::Kind::json_lines:
                for (const std::string& line : lines) {
                    StrictJson reader(line);
                    const std::unique_ptr<Json> doc = reader.document();
                    // This has to come before the keys are compared, since a failed read leaves an
                    // incomplete tree that would only add misleading mismatches.
                    ASSERT_EQ(reader.error(), "") << line;
                    expect_keys(*doc, schema, "");
                }
                break;
            case OutputForm::Kind::csv:
                // The header is built from the record's keys in order, joined by bare commas
                // without spaces, and must match the first line character for character.
                EXPECT_EQ(lines[0], [&] {
                    std::string h;
                    for (const std::string& k : schema.keys) h += (h.empty() ? "" : ",") + k;
                    return h;
                }());
                // A header alone would let the loop below pass without checking anything.
                ASSERT_GE(lines.size(), 2u) << "no row";
                for (std::size_t k = 1; k < lines.size(); ++k) {
                    EXPECT_EQ(fields_of(lines[k]).size(), schema.keys.size()) << lines[k];
                }
                break;
        }
    }
}

// The reader itself refuses what a strict reader must.
TEST(OutputForms, StrictReaderRefusesDuplicateKeysAndLooseJson) {
    // The one accepted text mixes nesting, null, a signed exponent, an escaped quote and a
    // literal. It also uses "c" in two neighbouring objects, which is no duplicate, whereas the
    // repeated "b" inside a single nested object is.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {R"({"a":1,"b":[{"c":null},{"c":-0.5e-3}],"d":"x\"y","e":true})", true},
        {R"({"a":1,"a":2})", false},
        {R"({"a":{"b":1,"b":1}})", false},
        {R"({"a":1,})", false},
        {R"({"a":nan})", false},
        {R"({"a":inf})", false},
        {R"({"a":01})", false},
        {R"({"a":1} {})", false},
        {R"([1,2)", false},
    };
    for (const auto& c : cases) {
        StrictJson reader(c.text);
        // The tree is discarded, as the error text alone tells whether the input was accepted.
        reader.document();
        EXPECT_EQ(reader.error().empty(), c.ok) << c.text << ": " << reader.error();
    }
}

}  // namespace
}  // namespace coaxleak
