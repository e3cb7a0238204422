// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text from outside (an argument, a file name, an environment variable,
// another program's output) made safe to put into a message on the user's
// terminal: no control character or escape sequence of it reaches the
// terminal. Used by both programs' messages.
#include <string>
#include <string_view>

namespace coaxleak::text {

// The length of the well-formed UTF-8 character at TEXT[I]: 1 for ASCII,
// 2 to 4 for a character that is neither overlong, nor a surrogate, nor past
// U+10FFFF, cut or not; 0 for a byte that starts none.
inline std::size_t utf8_length(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = 0;
    if (c < 0x80) {
        return 1;
    } else if (c >= 0xc2 && c <= 0xdf) {
        len = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        len = 3;
    } else if (c >= 0xf0 && c <= 0xf4) {
        len = 4;
    }
    bool ok = len > 0 && i + len <= text.size();
    for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
    if (ok && len == 3) {
        const auto c1 = static_cast<unsigned char>(text[i + 1]);
        ok = !(c == 0xe0 && c1 < 0xa0) && !(c == 0xed && c1 >= 0xa0);  // overlong, surrogates
    } else if (ok && len == 4) {
        const auto c1 = static_cast<unsigned char>(text[i + 1]);
        ok = !(c == 0xf0 && c1 < 0x90) && !(c == 0xf4 && c1 >= 0x90);  // overlong, past U+10FFFF
    }
    return ok ? len : 0;
}

// True for the two bytes of a C1 control (U+0080 to U+009F) at TEXT[I],
// where utf8_length gave 2.
inline bool is_c1_control(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]) == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0;
}

// C as \xNN, appended to OUT.
inline void append_hex_escape(std::string& out, unsigned char c) {
    static constexpr char HEX[] = "0123456789abcdef";
    out += "\\x";
    out += HEX[c >> 4];
    out += HEX[c & 15];
}

// TEXT with every byte that is not printable ASCII or part of a valid UTF-8
// character from U+00A0 up written as \xNN: the C0 controls, DEL, the C1
// controls (U+0080 to U+009F) and bytes of invalid UTF-8. Printable text
// comes back unchanged, so escaping twice changes nothing more.
inline std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = utf8_length(text, i);
        if ((n == 1 && c >= 0x20 && c < 0x7f) || (n > 1 && !(n == 2 && is_c1_control(text, i)))) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            append_hex_escape(out, c);
            ++i;
        }
    }
    return out;
}

// TEXT with control characters and bytes that are not UTF-8 escaped (\n, \t,
// \r, else \xNN), cut to MAX_SHOWN characters ("..." after); QUOTING also puts
// a backslash before quotes and backslashes. Every error line goes through it.
inline std::string escape_text(std::string_view text, std::size_t max_shown, bool quoting) {
    std::string q;
    std::size_t shown = 0;
    std::size_t i = 0;
    while (i < text.size() && shown < max_shown) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t len = utf8_length(text, i);
        if (len == 0) {
            append_hex_escape(q, c);
            ++i;
        } else if (len == 1 && (c < 0x20 || c == 0x7f)) {
            if (c == '\n') {
                q += "\\n";
            } else if (c == '\t') {
                q += "\\t";
            } else if (c == '\r') {
                q += "\\r";
            } else {
                append_hex_escape(q, c);
            }
            ++i;
        } else if (len == 2 && is_c1_control(text, i)) {
            append_hex_escape(q, c);
            append_hex_escape(q, static_cast<unsigned char>(text[i + 1]));
            i += 2;
        } else {
            if (quoting && len == 1 && (c == '\'' || c == '\\')) q += '\\';
            q.append(text.substr(i, len));
            i += len;
        }
        ++shown;
    }
    if (i < text.size()) q += "...";
    return q;
}

}  // namespace coaxleak::text
