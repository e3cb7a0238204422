// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An output described once: a record is a list of columns, each with
// its name (the CSV header and the JSON key), unit, meaning, a label for
// aligned tables, and how its value is got from a row. One set of writers
// makes the CSV header and rows, the JSON objects, the labelled tables and
// the --help list of columns from it, so that a figure added to a record
// appears in every form at once, under one name.
#include <cstddef>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "text/printf.h"
#include "text/shortest.h"

namespace coaxleak {

// "%.9g", or "n/a" for a figure that is not a number and "inf", "-inf".
inline std::string fig(double v) {
    if (!std::isfinite(v)) return std::isnan(v) ? "n/a" : (v > 0 ? "inf" : "-inf");
    std::string s;
    append_printf(s, "%.9g", v);
    return s;
}

// V with DECIMALS decimals ("%.*f"), or what fig() writes for a figure that
// is not finite: a table never shows the library's "nan" or "-nan".
inline std::string fixed_fig(double v, int decimals) {
    if (!std::isfinite(v)) return fig(v);
    char buf[400];
    const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return std::string(buf, n > 0 ? std::min(static_cast<std::size_t>(n), sizeof buf - 1) : 0);
}

// TEXT's words in lines of at most WIDTH columns (a longer word alone on its
// line), each line ended by a newline.
inline void append_wrapped(std::string& out, std::string_view text, std::size_t width) {
    std::size_t col = 0, i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        std::size_t j = text.find(' ', i);
        if (j == std::string_view::npos) j = text.size();
        const std::size_t len = j - i;
        if (col > 0 && col + 1 + len > width) {
            out += '\n';
            col = 0;
        }
        if (col > 0) {
            out += ' ';
            ++col;
        }
        out.append(text.substr(i, len));
        col += len;
        i = j;
    }
    if (col > 0) out += '\n';
}

// S padded with blanks on the right (pad) or the left (lpad) to W columns.
inline std::string pad(std::string s, std::size_t w) {
    if (s.size() < w) s.append(w - s.size(), ' ');
    return s;
}
inline std::string lpad(std::string s, std::size_t w) {
    if (s.size() < w) s.insert(0, w - s.size(), ' ');
    return s;
}

// One JSON object written key by key: {"A":1,"B":null}.
class JsonObject {
public:
    explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }
    // "KEY": followed by the value the caller appends.
    std::string& key(const char* k) {
        if (!first_) out_ += ',';
        first_ = false;
        out_ += '"';
        out_ += k;
        out_ += "\":";
        return out_;
    }
    // "KEY":V, V in its shortest form (null when not finite).
    void number(const char* k, double v) { append_json_number(key(k), v); }
    void close() { out_ += '}'; }

private:
    std::string& out_;
    bool first_ = true;
};

// The keys of the JSON objects a record writes, in order; under a key that
// holds objects (or a list of them), their own keys. The output tests hold
// every JSON output against it.
struct Schema {
    struct Nested;
    std::vector<std::string> keys;
    std::vector<Nested> nested;
};
struct Schema::Nested {
    std::string key;
    Schema schema;
};

// How a column stands in an aligned table of one line per row: the blanks
// (or words) before it, its heading, its width, its alignment, and the
// decimals of a number (none: "%.9g"; a figure that is not finite is
// written as fig() writes it either way).
struct Cell {
    std::string before;
    std::string heading;
    std::size_t width = 0;
    bool left = false;
    int decimals = -1;
};

template <class Row>
struct Column {
    std::string name;     // "I3MAX": CSV header, JSON key
    std::string unit;     // "A"; empty for a count, a flag or a name
    std::string meaning;  // "largest braid current along the braid, per 1 A source current"
    std::string label;    // an aligned table's label; empty: the name
    // A number (CSV: shortest round-trip text, nan, inf; JSON: the same, or
    // null when not finite) ...
    std::function<double(const Row&)> value;
    // ... or a text (CSV: as it is; JSON: a string) ...
    std::function<std::string(const Row&)> text;
    // ... or a JSON value written as it is: a flag, a list.
    std::function<void(std::string&, const Row&)> json;
    Schema nested;  // the keys of the objects that json writes, if any
    Cell cell;      // its place in an aligned table of rows

    const std::string& table_label() const { return label.empty() ? name : label; }
};

// A JSON string for TEXT: quotes, backslashes and control characters escaped.
inline void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            out += hex[static_cast<unsigned char>(c) & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

inline void append_json_flag(std::string& out, bool b) { out += b ? "true" : "false"; }

// [v,v,...]: each of ITEMS written by EACH(out, item).
template <class Items, class Each>
void append_json_array(std::string& out, const Items& items, Each each) {
    out += '[';
    for (auto it = std::begin(items); it != std::end(items); ++it) {
        if (it != std::begin(items)) out += ',';
        each(out, *it);
    }
    out += ']';
}

// [v,v,...], each as a JSON number.
inline void append_json_numbers(std::string& out, const std::vector<double>& values) {
    append_json_array(out, values, append_json_number);
}

template <class Row>
class Record;

// [{...},{...}]: one object of RECORD per row.
template <class Row>
void append_json_list(std::string& out, const Record<Row>& record, const std::vector<Row>& rows) {
    append_json_array(out, rows, [&record](std::string& o, const Row& row) { record.json_object(o, row); });
}

template <class Row>
class Record {
public:
    // A number column.
    Record& number(std::string name, std::string unit, std::string meaning, std::function<double(const Row&)> value,
                   std::string label = {}) {
        Column<Row> c;
        c.name = std::move(name), c.unit = std::move(unit), c.meaning = std::move(meaning);
        c.label = std::move(label), c.value = std::move(value);
        columns_.push_back(std::move(c));
        return *this;
    }
    // A text column.
    Record& text(std::string name, std::string meaning, std::function<std::string(const Row&)> text) {
        Column<Row> c;
        c.name = std::move(name), c.meaning = std::move(meaning), c.text = std::move(text);
        columns_.push_back(std::move(c));
        return *this;
    }
    // The last column's place in an aligned table of rows.
    Record& cell(Cell cell) {
        columns_.back().cell = std::move(cell);
        return *this;
    }
    // A column that writes its JSON value itself (a flag, a list of objects
    // with the keys NESTED); it has no CSV form.
    Record& raw(std::string name, std::string meaning, std::function<void(std::string&, const Row&)> json,
                Schema nested = {}) {
        Column<Row> c;
        c.name = std::move(name), c.meaning = std::move(meaning), c.json = std::move(json);
        c.nested = std::move(nested);
        columns_.push_back(std::move(c));
        return *this;
    }
    // A JSON true or false, as FLAG(row) says.
    Record& flag(std::string name, std::string meaning, std::function<bool(const Row&)> flag) {
        return raw(std::move(name), std::move(meaning),
                   [flag = std::move(flag)](std::string& o, const Row& row) { append_json_flag(o, flag(row)); });
    }
    // A JSON list of objects of RECORD, one for each of the parts ROWS(row).
    template <class Part, class Rows>
    Record& list(std::string name, std::string meaning, const Record<Part>& record, Rows rows) {
        return raw(
            std::move(name), std::move(meaning),
            [record, rows](std::string& o, const Row& row) { append_json_list(o, record, rows(row)); },
            record.schema());
    }
    // Every column of OTHER, each reading the part of a row that PART gives.
    template <class Part, class Get>
    Record& add(const Record<Part>& other, Get part) {
        for (const Column<Part>& c : other.columns()) {
            Column<Row> n;
            n.name = c.name, n.unit = c.unit, n.meaning = c.meaning, n.label = c.label;
            n.nested = c.nested, n.cell = c.cell;
            if (c.value) n.value = [v = c.value, part](const Row& r) { return v(part(r)); };
            if (c.text) n.text = [t = c.text, part](const Row& r) { return t(part(r)); };
            if (c.json) n.json = [j = c.json, part](std::string& o, const Row& r) { j(o, part(r)); };
            columns_.push_back(std::move(n));
        }
        return *this;
    }
    Record& add(const Record& other) {
        columns_.insert(columns_.end(), other.columns_.begin(), other.columns_.end());
        return *this;
    }

    const std::vector<Column<Row>>& columns() const { return columns_; }

    // The column called NAME, to change a name, label or meaning that a run
    // decides (SWR_Z0 for the SWR against another feedline); null if none.
    Column<Row>* find(const std::string& name) {
        for (Column<Row>& c : columns_) {
            if (c.name == name) return &c;
        }
        return nullptr;
    }

    // Gives column K the table label LABEL.
    void label(std::size_t k, std::string label) { columns_.at(k).label = std::move(label); }

    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const Column<Row>& c : columns_) n.push_back(c.name);
        return n;
    }

    Schema schema() const {
        Schema s;
        for (const Column<Row>& c : columns_) {
            s.keys.push_back(c.name);
            if (!c.nested.keys.empty()) s.nested.push_back({c.name, c.nested});
        }
        return s;
    }

    // NAME,NAME,...\n
    void csv_header(std::string& out) const {
        for (std::size_t k = 0; k < columns_.size(); ++k) {
            if (k != 0) out += ',';
            out += columns_[k].name;
        }
        out += '\n';
    }

    // The values of ROW, comma-separated, and a newline.
    void csv_row(std::string& out, const Row& row) const {
        for (std::size_t k = 0; k < columns_.size(); ++k) {
            if (k != 0) out += ',';
            if (columns_[k].text) {
                out += columns_[k].text(row);
            } else {
                append_shortest(out, columns_[k].value(row));
            }
        }
        out += '\n';
    }

    // "NAME":value for every column, into an object being written.
    void json_fields(JsonObject& obj, const Row& row) const {
        for (const Column<Row>& c : columns_) {
            std::string& o = obj.key(c.name.c_str());
            if (c.json) {
                c.json(o, row);
            } else if (c.text) {
                append_json_string(o, c.text(row));
            } else {
                append_json_number(o, c.value(row));
            }
        }
    }

    // {"NAME":value,...}
    void json_object(std::string& out, const Row& row) const {
        JsonObject obj(out);
        json_fields(obj, row);
        obj.close();
    }

    // ROW as a line of JSON lines (JSON) or of CSV.
    void line(std::string& out, const Row& row, bool json) const {
        if (!json) return csv_row(out, row);
        json_object(out, row);
        out += '\n';
    }

    // The headings of an aligned table of rows, and one row of it.
    void grid_header(std::string& out) const {
        for (const Column<Row>& c : columns_) out += c.cell.before + aligned(c.cell, c.cell.heading);
        out += '\n';
    }
    void grid_row(std::string& out, const Row& row) const {
        for (const Column<Row>& c : columns_) {
            std::string v;
            if (c.text) {
                v = c.text(row);
            } else if (c.cell.decimals >= 0) {
                v = fixed_fig(c.value(row), c.cell.decimals);
            } else {
                v = fig(c.value(row));
            }
            out += c.cell.before + aligned(c.cell, std::move(v));
        }
        out += '\n';
    }

    // One line per column of ROWS' values side by side: two blanks, the
    // label padded to LABEL_WIDTH, each value ("%.9g") right-aligned in its
    // width, two blanks and the unit.
    void table(std::string& out, const std::vector<const Row*>& rows, std::size_t label_width,
               const std::vector<std::size_t>& value_widths) const {
        for (const Column<Row>& c : columns_) {
            out += "  " + pad(c.table_label(), label_width);
            for (std::size_t k = 0; k < rows.size(); ++k) out += lpad(shown(c, *rows[k]), value_widths[k]);
            out += "  " + c.unit + "\n";
        }
    }

    // One line per column of ROW: two blanks, the name padded to NAME_WIDTH,
    // the value ("%.9g") right-aligned in VALUE_WIDTH, two blanks, the unit
    // padded to UNIT_WIDTH, two blanks and the meaning, wrapped under itself
    // to keep within 80 columns.
    void listing(std::string& out, const Row& row, std::size_t name_width, std::size_t value_width,
                 std::size_t unit_width) const {
        const std::size_t indent = 2 + name_width + value_width + 2 + unit_width + 2;
        for (const Column<Row>& c : columns_) {
            out += "  " + pad(c.name, name_width) + lpad(shown(c, row), value_width) + "  " + pad(c.unit, unit_width) +
                   "  ";
            std::string meaning;
            append_wrapped(meaning, c.meaning, indent < 60 ? 80 - indent : 20);
            for (std::size_t at = 0, k = 0; at < meaning.size(); ++k) {
                const std::size_t end = meaning.find('\n', at);
                if (k != 0) out += std::string(indent, ' ');
                out.append(meaning, at, end - at + 1);
                at = end + 1;
            }
            if (c.meaning.empty()) out += '\n';
        }
    }

    // Every column as its name, unit ("-" for none) and meaning, aligned:
    // the list of columns under a --help.
    std::string help() const {
        std::size_t w = 0;
        for (const Column<Row>& c : columns_) w = std::max(w, c.name.size());
        std::string h;
        for (const Column<Row>& c : columns_) {
            h += "  " + pad(c.name, w + 2) + pad(c.unit.empty() ? "-" : c.unit, 9) + c.meaning + "\n";
        }
        return h;
    }

private:
    // A column's value as the tables show it: its text, or the number ("%.9g").
    static std::string shown(const Column<Row>& c, const Row& row) { return c.text ? c.text(row) : fig(c.value(row)); }
    static std::string aligned(const Cell& cell, std::string s) {
        return cell.left ? pad(std::move(s), cell.width) : lpad(std::move(s), cell.width);
    }

    std::vector<Column<Row>> columns_;
};

}  // namespace coaxleak
