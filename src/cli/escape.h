#pragma once
// Text from outside (an argument, a file name, another program's output) made
// safe to put into a message on the user's terminal: no control character
// or escape sequence of it reaches the terminal.
#include <string>
#include <string_view>

namespace coaxleak {

// TEXT with every byte that is not printable ASCII or part of a valid UTF-8
// character from U+00A0 up written as \xNN: the C0 controls, DEL, the C1
// controls (U+0080 to U+009F) and bytes of invalid UTF-8. Printable text
// comes back unchanged, so escaping twice changes nothing more.
inline std::string printable(std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    auto escape = [&out](unsigned char c) {
        out += "\\x";
        out += HEX[c >> 4];
        out += HEX[c & 15];
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The length of a UTF-8 character starting with C, and its least code point.
        std::size_t n = 0;
        char32_t least = 0;
        if (c >= 0xc2 && c <= 0xdf) {
            n = 2;
            least = 0xa0;
        } else if (c >= 0xe0 && c <= 0xef) {
            n = 3;
            least = 0x800;
        } else if (c >= 0xf0 && c <= 0xf4) {
            n = 4;
            least = 0x10000;
        }
        bool ok = n != 0 && i + n <= text.size();
        char32_t cp = ok ? static_cast<char32_t>(c & (0x7f >> n)) : 0;
        for (std::size_t k = 1; ok && k < n; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            ok = (b & 0xc0) == 0x80;
            cp = (cp << 6) | (b & 0x3f);
        }
        ok = ok && cp >= least && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff);
        if (ok) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            escape(c);
            ++i;
        }
    }
    return out;
}

}  // namespace coaxleak
