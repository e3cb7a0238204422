// SPDX-License-Identifier: GPL-3.0-or-later
// Figures that are not finite numbers (inputs far outside the model's range)
// in the tables: "n/a" (or "inf"), never the library's "nan" or "-nan".
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/app.h"

namespace coaxleak {
namespace {

TEST(NonFiniteFigures, TablesSayNotAvailable) {
    // Flag and value alternate here, which the loop below relies on when it steps by two. 1e308 is
    // still a finite double (the largest is about 1.8e308), so it gets through number parsing and
    // the overflow comes later, in the arithmetic: merely doubling it gives infinity.
    const std::vector<std::string> huge = {"--length-m", "1e308", "--wire-mm",    "2", "--coax-m", "10",
                                           "--braid-mm", "6.4",   "--ground-ohm", "10"};
    const std::vector<std::vector<std::string>> commands = {{"bands"},
                                                            {"advise", "--coax-m", "5:6:1"},
                                                            {"calc", "--freq-mhz", "7"},
                                                            {"choke", "--freq-mhz", "7"},
                                                            {"bands", "--bands", "40,20"}};
    for (const auto& head : commands) {
        std::vector<std::string> args = head;
        for (std::size_t i = 0; i < huge.size(); i += 2) {
            // advise takes its own --coax-m range
            if (huge[i] == "--coax-m" && head[0] == "advise") continue;
            args.push_back(huge[i]);
            args.push_back(huge[i + 1]);
        }
        std::string line;
        for (const auto& a : args) line += a + " ";
        SCOPED_TRACE(line);
        cli::Output out;
        std::ostringstream err;
        // A figure that cannot be computed is not a failed run: the exit code must still be 0.
        ASSERT_EQ(cli::run_cli(args, out, err), 0) << err.str();
        const std::string text = out.str();
        EXPECT_NE(text.find("n/a"), std::string::npos) << text;
        std::istringstream words(text);
        for (std::string w; words >> w;) {
            // The search result is compared with 0, so a word fails when it begins with "nan".
            // Ordinary words that hold those letters further in, such as "resonant", pass.
            EXPECT_NE(w.find("nan"), 0u) << "a figure written as " << w << " in\n" << text;
            EXPECT_EQ(w.find("-nan"), std::string::npos) << text;
        }
    }
}

}  // namespace
}  // namespace coaxleak
