// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A KeySource for tests: a list of keys and typed lines, played in order.
// When the script runs out, wait_key throws ScriptEnd, which a test catches.
#include <deque>
#include <string_view>

#include "console/KeySource.h"

namespace coaxleak {

struct ScriptEnd {};

class ScriptedKeys : public KeySource {
public:
    ScriptedKeys() = default;
    // Each character of `text` becomes one key.
    explicit ScriptedKeys(std::string_view text) { type(text); }

    ScriptedKeys& type(std::string_view text);  // keys for each character
    ScriptedKeys& line(std::string_view text);  // the characters, then Enter
    ScriptedKeys& key(Key k);                   // one key
    ScriptedKeys& scan(unsigned char code) { return key(Key::scan(code)); }
    ScriptedKeys& brk() { return key(Key::brk()); }
    // Ctrl-Break from outside the key stream (a signal), noticed at the first
    // write or key read once `keys_read` keys have been read.
    ScriptedKeys& break_after(std::size_t keys_read);

    Key wait_key(const Console& screen) override;
    bool break_pending() override;

    std::size_t remaining() const { return keys_.size(); }
    std::size_t keys_read() const { return read_; }

private:
    std::deque<Key> keys_;
    std::size_t read_ = 0;
    std::size_t break_at_ = static_cast<std::size_t>(-1);
};

}  // namespace coaxleak
