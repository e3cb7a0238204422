// coaxleak-cli: the feedline radiation model for scripts.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    coaxleak::Output out;
    const int rc = coaxleak::run_cli(args, out, std::cerr);
    if (rc == 0 && !out.write_to(stdout)) {
        std::cerr << "coaxleak-cli: error: cannot write the output\n";
        return 1;
    }
    return rc;
}
