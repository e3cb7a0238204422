// SPDX-License-Identifier: GPL-3.0-or-later
// Every machine-readable output of every subcommand in the subcommand table:
// each JSON object parses strictly (no duplicate key, nothing after it) and
// has exactly the keys of the record that wrote it, in its order; each CSV
// header is the record's names and every row has as many fields.
#include <gtest/gtest.h>

#include <cctype>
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
    enum class Kind { object, list, leaf } kind = Kind::leaf;
    std::vector<std::pair<std::string, std::unique_ptr<Json>>> members;
    std::vector<std::unique_ptr<Json>> elements;
};

// A strict reader of one JSON text (RFC 8259): a duplicate key, a trailing
// comma, a bare word or anything after the value is a failure, with where.
class StrictJson {
public:
    explicit StrictJson(std::string text) : t_(std::move(text)) {}

    std::unique_ptr<Json> document() {
        auto v = value();
        space();
        if (i_ != t_.size()) fail("text after the value");
        return v;
    }
    const std::string& error() const { return error_; }

private:
    void fail(const std::string& why) {
        if (error_.empty()) error_ = why + " at offset " + std::to_string(i_);
        i_ = t_.size();
    }
    void space() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
    }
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
            if (static_cast<unsigned char>(t_[i_]) < 0x20) fail("a control character in a string");
            if (t_[i_] == '\\') ++i_;
            if (i_ < t_.size()) s += t_[i_++];
        }
        if (!eat('"')) fail("an unclosed string");
        return s;
    }
    void number() {
        const std::size_t start = i_;
        if (i_ < t_.size() && t_[i_] == '-') ++i_;
        if (i_ < t_.size() && t_[i_] == '0') {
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
            if (eat('}')) return v;
            do {
                std::string k = string();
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
            i_ += 4;
        } else if (t_.compare(i_, 5, "false") == 0) {
            i_ += 5;
        } else {
            number();
        }
        return v;
    }

    const std::string t_;
    std::size_t i_ = 0;
    std::string error_;
};

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

// Holds the object (or every object of the list) V against SCHEMA, nested
// objects against theirs; WHERE names the place for a failure.
void expect_keys(const Json& v, const Schema& schema, const std::string& where) {
    if (v.kind == Json::Kind::list) {
        for (const auto& e : v.elements) expect_keys(*e, schema, where + "[]");
        return;
    }
    ASSERT_EQ(v.kind, Json::Kind::object) << where << ": not an object";
    std::vector<std::string> keys;
    for (const auto& m : v.members) keys.push_back(m.first);
    EXPECT_EQ(joined(keys), joined(schema.keys)) << where << ": the keys are not the record's";
    for (const auto& [key, inner] : schema.nested) {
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

TEST(OutputForms, EveryJsonAndCsvOutputIsItsRecord) {
    for (const Subcommand& sub : subcommands()) {
        const std::vector<OutputForm> forms = sub.outputs();
        EXPECT_FALSE(forms.empty()) << sub.name << ": names no JSON or CSV output to test";
        for (const OutputForm& form : forms) {
            std::vector<std::string> args{sub.name};
            args.insert(args.end(), form.args.begin(), form.args.end());
            const std::string where = "coaxleak-cli " + joined(args);
            SCOPED_TRACE(where);
            if (form.needs != nullptr && !nec::find_solver(form.needs)) {
                std::cout << "skipped, " << form.needs << " not on PATH: " << where << '\n';
                continue;
            }
            Output out;
            std::ostringstream err;
            ASSERT_EQ(run_cli(args, out, err), 0) << err.str();
            const std::vector<std::string> lines = lines_of(out.str());
            ASSERT_FALSE(lines.empty());
            switch (form.kind) {
                case OutputForm::Kind::json: ASSERT_EQ(lines.size(), 1u) << "one object on one line"; [[fallthrough]];
                case OutputForm::Kind::json_lines:
                    for (const std::string& line : lines) {
                        StrictJson reader(line);
                        const std::unique_ptr<Json> doc = reader.document();
                        ASSERT_EQ(reader.error(), "") << line;
                        expect_keys(*doc, form.schema, "");
                    }
                    break;
                case OutputForm::Kind::csv:
                    EXPECT_EQ(lines[0], [&] {
                        std::string h;
                        for (const std::string& k : form.schema.keys) h += (h.empty() ? "" : ",") + k;
                        return h;
                    }());
                    ASSERT_GE(lines.size(), 2u) << "no row";
                    for (std::size_t k = 1; k < lines.size(); ++k) {
                        EXPECT_EQ(fields_of(lines[k]).size(), form.schema.keys.size()) << lines[k];
                    }
                    break;
            }
        }
    }
}

// The reader itself refuses what a strict reader must.
TEST(OutputForms, StrictReaderRefusesDuplicateKeysAndLooseJson) {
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
        reader.document();
        EXPECT_EQ(reader.error().empty(), c.ok) << c.text << ": " << reader.error();
    }
}

}  // namespace
}  // namespace coaxleak
