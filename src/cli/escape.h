// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The message escapers of src/text/escape.h under the CLI's own names.
#include "text/escape.h"

namespace coaxleak::cli {

using text::append_hex_escape;
using text::escape_text;
using text::is_c1_control;
using text::printable;
using text::utf8_length;

}  // namespace coaxleak::cli
