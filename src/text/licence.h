// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What both programs say of their licence after the version line of
// --version (the web page's footer says the same in a sentence).

namespace coaxleak {

inline constexpr const char* LICENCE_NOTICE =
    "Copyright (C) 2026-2027 the coaxleak developers.\n"
    "Licence GPL-3.0-or-later: GNU GPL version 3 or later <https://www.gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace coaxleak
