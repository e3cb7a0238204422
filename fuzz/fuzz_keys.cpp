// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the terminal's key decoder: whatever bytes a terminal (or
// anything typing into it) sends, and however the reads cut them up, the
// same keys come out, and a wait that runs out leaves nothing held.
//
// Input: byte 0's low bit picks UTF-8 or single-byte characters, the next
// bits bind two extra sequences as a terminal description would; then
// bursts, each a length byte and that many bytes, separated by a wait that
// runs out (timeout()). Each burst is decoded three ways: fed whole, fed a
// byte at a time, and fed in pieces whose sizes come from the input; the
// keys of all three must agree, burst by burst, and after each time-out the
// decoder must hold nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/keys.h"

namespace {

using namespace coaxleak;

std::string shown(std::string_view s) {
    std::string out;
    for (const char ch : s) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(ch));
        out += buf;
    }
    return out;
}

std::string shown(const std::vector<Key>& keys) {
    std::string out;
    for (const Key& k : keys) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s%u ",
                      k.kind == Key::Kind::Char   ? "c"
                      : k.kind == Key::Kind::Scan ? "s"
                                                  : "b",
                      static_cast<unsigned>(k.code));
        out += buf;
    }
    return out;
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "INVARIANT FAILED: %s: %s\n", what, detail.c_str());
    std::abort();
}

KeyDecoder make_decoder(std::uint8_t flags) {
    KeyDecoder d((flags & 1) != 0);
    // Sequences a terminal's description may add: one that begins like a
    // bound xterm form and one of its own.
    if ((flags & 2) != 0) d.bind("\x1b[25~", KeyMeaning::of(NamedKey::F1, 1));
    if ((flags & 4) != 0) d.bind("\x1bOw", KeyMeaning::fixed(Key::ch('7')));
    return d;
}

// Feeds BURST in pieces of the sizes SIZES gives (cycled; 0 counts as 1),
// then lets the wait run out.
std::vector<Key> decode_burst(KeyDecoder& d, std::string_view burst, const std::vector<std::size_t>& sizes) {
    std::vector<Key> keys;
    std::size_t k = 0;
    while (!burst.empty()) {
        std::size_t n = sizes.empty() ? burst.size() : sizes[k++ % sizes.size()];
        if (n == 0) n = 1;
        if (n > burst.size()) n = burst.size();
        d.feed(burst.substr(0, n), keys);
        burst.remove_prefix(n);
    }
    if (d.waiting()) d.timeout(keys);
    if (d.waiting()) fail("bytes held after the wait ran out", shown(keys));
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t flags = data[0];
    std::vector<std::string> bursts;
    std::vector<std::size_t> pieces;  // piece sizes: the bytes after the last burst, else the burst lengths
    std::size_t i = 1;
    while (i < size && bursts.size() < 64) {
        const std::size_t len = data[i++];
        if (i + len > size) {
            for (; i < size; ++i) pieces.push_back(data[i] % 9);
            break;
        }
        bursts.emplace_back(reinterpret_cast<const char*>(data + i), len);
        pieces.push_back(len % 7);
        i += len;
    }
    KeyDecoder whole = make_decoder(flags), bytewise = make_decoder(flags), cut = make_decoder(flags);
    const std::vector<std::size_t> one{1};
    for (const std::string& b : bursts) {
        const std::vector<Key> a = decode_burst(whole, b, {});
        const std::vector<Key> c = decode_burst(bytewise, b, one);
        const std::vector<Key> e = decode_burst(cut, b, pieces);
        if (a != c || a != e) {
            fail(
                "the keys depend on how the bytes were read",
                "burst " + shown(b) + ": whole " + shown(a) + "| byte by byte " + shown(c) + "| in pieces " + shown(e));
        }
        // Every key is one the program knows: a character, a PC scan code
        // or Break; a burst never makes more keys than it has bytes.
        if (a.size() > b.size()) fail("more keys than bytes", shown(b) + " -> " + shown(a));
    }
    return 0;
}
