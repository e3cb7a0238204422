// SPDX-License-Identifier: GPL-3.0-or-later
// Text from outside made safe for a message: no control character or escape
// sequence of it reaches the terminal, printable text is left alone.
#include "text/escape.h"

#include <gtest/gtest.h>

#include <string>

using namespace coaxleak::text;

namespace coaxleak {
namespace {

TEST(Printable, EscapesControlsAndBadUtf8AndNothingElse) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain", "nec2c: CARD ERROR", "nec2c: CARD ERROR"},
        {"a title and a clear screen", "\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
        {"tab, newline, carriage return, DEL", "a\tb\nc\rd\x7f", "a\\x09b\\x0ac\\x0dd\\x7f"},
        {"a NUL inside", std::string("a\0b", 3), "a\\x00b"},
        {"UTF-8 letters and symbols stay", "Ω ohm, µs, – €, 𝄞", "Ω ohm, µs, – €, 𝄞"},
        {"C1 control as UTF-8 (CSI)",
         "\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},
        {"C1 control as one byte",
         "\x9b"
         "2J",
         "\\x9b2J"},
        {"a cut character at the end", "ok \xe2\x82", "ok \\xe2\\x82"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"a lone continuation byte", "a\x80z", "a\\x80z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string once = printable(c.in);
        EXPECT_EQ(once, c.out);
        EXPECT_EQ(printable(once), once);  // escaping twice changes nothing more
    }
}

}  // namespace
}  // namespace coaxleak
