// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/ScriptedKeys.h"

namespace coaxleak {

// Plays a queue of keys in order: the builders append and return the object, so calls chain, while
// wait_key takes from the front and counts.
ScriptedKeys& ScriptedKeys::type(std::string_view text) {
    for (char c : text) keys_.push_back(Key::ch(static_cast<unsigned char>(c)));
    return *this;
}

ScriptedKeys& ScriptedKeys::line(std::string_view text) {
    type(text);
    keys_.push_back(Key::ch(13));
    return *this;
}

ScriptedKeys& ScriptedKeys::key(Key k) {
    keys_.push_back(k);
    return *this;
}

ScriptedKeys& ScriptedKeys::break_after(std::size_t keys_read) {
    break_at_ = keys_read;
    return *this;
}

Key ScriptedKeys::wait_key(const Console&) {
    if (keys_.empty()) throw ScriptEnd{};
    const Key k = keys_.front();
    keys_.pop_front();
    ++read_;
    return k;
}

// Stays true once the count is reached; the default threshold is the largest size_t.
bool ScriptedKeys::break_pending() { return read_ >= break_at_; }

}  // namespace coaxleak
