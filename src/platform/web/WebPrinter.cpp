// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/WebPrinter.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, coaxleak_print, (const char* text, int len), {
    Module.coaxleak.print(UTF8ToString(text, len));
});
// clang-format on

namespace coaxleak {

// The bytes are decoded during the call, so text need not outlive it.
void WebPrinter::print(const std::string& text) { coaxleak_print(text.data(), static_cast<int>(text.size())); }

}  // namespace coaxleak
