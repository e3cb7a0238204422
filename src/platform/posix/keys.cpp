// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/keys.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "console/pc_charset.h"

namespace coaxleak {

namespace {

constexpr unsigned char ESC = 27;

// xterm's sequences for each named key: "CSI X" / "SS3 X" and "CSI 1;m X"
// where it has a final letter, "CSI n ~" and "CSI n;m ~" where it has a number.
struct XtermForm {
    NamedKey id;
    char final_byte;  // or 0
    int tilde;        // or 0
};

constexpr std::array<XtermForm, NAMED_KEY_COUNT> XTERM{{
    {NamedKey::F1, 'P', 11},   {NamedKey::F2, 'Q', 12}, {NamedKey::F3, 'R', 13},  {NamedKey::F4, 'S', 14},
    {NamedKey::F5, 0, 15},     {NamedKey::F6, 0, 17},   {NamedKey::F7, 0, 18},    {NamedKey::F8, 0, 19},
    {NamedKey::F9, 0, 20},     {NamedKey::F10, 0, 21},  {NamedKey::F11, 0, 23},   {NamedKey::F12, 0, 24},
    {NamedKey::Home, 'H', 1},  {NamedKey::Up, 'A', 0},  {NamedKey::PgUp, 0, 5},   {NamedKey::Left, 'D', 0},
    {NamedKey::Right, 'C', 0}, {NamedKey::End, 'F', 4}, {NamedKey::Down, 'B', 0}, {NamedKey::PgDn, 0, 6},
    {NamedKey::Ins, 0, 2},     {NamedKey::Del, 0, 3},
}};

// A byte outside any sequence. In raw mode Ctrl-C arrives as byte 3, the
// Backspace key as 127 (DEL) or 8, Ctrl-2 as 0.
Key plain_key(unsigned char c) {
    if (c == 127) return Key::ch(8);
    return pc_char_key(c);
}

// A bound meaning, with Alt added when it came after an extra Esc. Alt with a
// key of its own has a PC code only where that key is a character with one.
void emit(const KeyMeaning& m, bool alt, std::vector<Key>& out) {
    if (m.named) {
        out.push_back(Key::scan(scan_code(m.id, m.mods | (alt ? MOD_ALT : 0))));
        return;
    }
    if (!alt) {
        out.push_back(m.key);
        return;
    }
    if (m.key.kind == Key::Kind::Char) {
        const unsigned char a = alt_scan(m.key.code);
        if (a != 0) out.push_back(Key::scan(a));
    }
}

bool is_final_byte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// How much of an unknown control sequence is swallowed at most after "CSI".
constexpr std::size_t CSI_SWALLOW_MAX = 32;

}  // namespace

KeyDecoder::KeyDecoder(bool utf8) : utf8_(utf8) {
    char buf[16];
    for (const XtermForm& k : XTERM) {
        for (int m = 1; m <= 8; ++m) {
            const KeyMeaning meaning = KeyMeaning::of(k.id, m - 1);
            if (k.final_byte != 0) {
                if (m == 1) {
                    std::snprintf(buf, sizeof buf, "\033[%c", k.final_byte);
                    bind(buf, meaning);
                    // Application mode, which the terminal is put in.
                    std::snprintf(buf, sizeof buf, "\033O%c", k.final_byte);
                    bind(buf, meaning);
                } else {
                    std::snprintf(buf, sizeof buf, "\033[1;%d%c", m, k.final_byte);
                    bind(buf, meaning);
                }
            }
            if (k.tilde != 0) {
                if (m == 1)
                    std::snprintf(buf, sizeof buf, "\033[%d~", k.tilde);
                else
                    std::snprintf(buf, sizeof buf, "\033[%d;%d~", k.tilde, m);
                bind(buf, meaning);
            }
        }
    }
    // rxvt's Home and End.
    bind("\033[7~", KeyMeaning::of(NamedKey::Home));
    bind("\033[8~", KeyMeaning::of(NamedKey::End));
    bind("\033[Z", KeyMeaning::fixed(Key::scan(SCAN_BACKTAB)));
}

void KeyDecoder::bind(std::string_view seq, KeyMeaning meaning) {
    if (seq.size() < 2 || static_cast<unsigned char>(seq[0]) != ESC) return;
    if (bound_.try_emplace(std::string(seq), meaning).second && seq.size() > longest_) longest_ = seq.size();
}

KeyDecoder::Match KeyDecoder::match(std::string_view b) const {
    Match m;
    const auto next = bound_.lower_bound(b);
    m.longer = next != bound_.end() && next->first.size() > b.size() && next->first.compare(0, b.size(), b) == 0;
    for (std::size_t len = std::min(b.size(), longest_); len >= 2; --len) {
        if (bound_.find(b.substr(0, len)) != bound_.end()) {
            m.len = len;
            break;
        }
    }
    return m;
}

// One UTF-8 character at the front of `b`; its PC character goes to `out`
// (when there is one and `out` is given). A byte that cannot continue the
// character ends it unfinished and is decoded afresh.
std::size_t KeyDecoder::utf8_char(std::string_view b, bool complete, std::vector<Key>* out) const {
    const auto lead = static_cast<unsigned char>(b[0]);
    const std::size_t more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    auto cp = static_cast<char32_t>(lead & (0x3F >> more));
    for (std::size_t i = 1; i <= more; ++i) {
        if (i >= b.size()) return complete ? b.size() : 0;
        const auto c = static_cast<unsigned char>(b[i]);
        if ((c & 0xC0) != 0x80) return i;
        cp = (cp << 6) | static_cast<char32_t>(c & 0x3F);
    }
    // An overlong form of an ASCII character stands for none.
    const unsigned char pc = cp >= 128 ? pc_char_of(cp) : 0;
    if (pc != 0 && out != nullptr) out->push_back(Key::ch(pc));
    return more + 1;
}

// Decodes the key at the front of `b` into `out` and returns how many bytes
// it used, or 0 when they may begin something longer and more can still come
// (`complete` false). With `complete`, at least one byte is always used.
std::size_t KeyDecoder::decode(std::string_view b, bool complete, std::vector<Key>& out) const {
    const auto c = static_cast<unsigned char>(b[0]);
    if (c != ESC) {
        if (utf8_ && c >= 0xC2 && c <= 0xF4) return utf8_char(b, complete, &out);
        out.push_back(plain_key(c));
        return 1;
    }
    const Match m = match(b);
    if (m.longer && !complete) return 0;
    if (m.len > 0) {
        emit(bound_.find(b.substr(0, m.len))->second, false, out);
        return m.len;
    }
    if (b.size() == 1) {
        if (!complete) return 0;
        out.push_back(Key::ch(ESC));  // a lone Esc
        return 1;
    }
    const auto n = static_cast<unsigned char>(b[1]);
    if (n == '[') {
        // An unknown control sequence: swallowed up to its final byte. An Esc
        // inside it starts a new sequence instead.
        for (std::size_t i = 2; i < b.size() && i < 2 + CSI_SWALLOW_MAX; ++i) {
            const auto x = static_cast<unsigned char>(b[i]);
            if (x == ESC) return i;
            if (is_final_byte(x)) return i + 1;
        }
        if (b.size() >= 2 + CSI_SWALLOW_MAX) return 2 + CSI_SWALLOW_MAX;
        return complete ? b.size() : 0;
    }
    if (n == 'O') {
        // An unknown SS3 sequence: its one byte is swallowed with it.
        if (b.size() >= 3) return static_cast<unsigned char>(b[2]) == ESC ? 2 : 3;
        return complete ? b.size() : 0;
    }
    if (n == ESC) {
        // Esc, then a bound sequence: Alt with that key. Otherwise the first
        // Esc is a key of its own and the second starts afresh.
        const Match inner = match(b.substr(1));
        if (inner.longer && !complete) return 0;
        if (inner.len > 0) {
            emit(bound_.find(b.substr(1, inner.len))->second, true, out);
            return 1 + inner.len;
        }
        out.push_back(Key::ch(ESC));
        return 1;
    }
    if (utf8_ && n >= 0xC2 && n <= 0xF4) {
        // Alt with a character beyond ASCII has no PC code: the whole
        // character is dropped, not read as stray bytes.
        const std::size_t used = utf8_char(b.substr(1), complete, nullptr);
        return used == 0 ? 0 : 1 + used;
    }
    const Key k = plain_key(n);
    if (k.kind == Key::Kind::Break) {
        out.push_back(k);  // Ctrl-C is Break however it comes
    } else if (k.kind == Key::Kind::Char) {
        const unsigned char a = alt_scan(k.code);
        if (a != 0) out.push_back(Key::scan(a));
        // Alt with any other character has no PC code: dropped.
    }
    return 2;
}

void KeyDecoder::drain(bool complete, std::vector<Key>& out) {
    std::size_t pos = 0;
    while (pos < held_.size()) {
        const std::size_t used = decode(std::string_view(held_).substr(pos), complete, out);
        if (used == 0) break;
        pos += used;
    }
    held_.erase(0, pos);
}

void KeyDecoder::feed(std::string_view bytes, std::vector<Key>& out) {
    held_.append(bytes);
    drain(false, out);
}

void KeyDecoder::timeout(std::vector<Key>& out) {
    // Only the front can be waiting: once it is taken as it stands, what
    // follows may be complete.
    while (!held_.empty()) {
        const std::size_t used = decode(held_, true, out);
        held_.erase(0, used);
        drain(false, out);
    }
}

}  // namespace coaxleak
