// Placeholder until the ncurses backend lands.
#include "console/Terminal.h"

namespace coaxleak {
Terminal::Terminal() = default;
Terminal::~Terminal() = default;
// Fails on every call and changes nothing but `error`.
bool Terminal::start(std::string& error) {
    error = "terminal backend not built yet";
    return false;
}
// Returns without blocking, a Break key each time, and leaves the screen unread.
Key Terminal::wait_key(const Console&) { return Key::brk(); }
bool Terminal::break_pending() { return false; }
void Terminal::finish(const Console&, int) {}
}  // namespace coaxleak
