#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The model's libraries call no maths routine of the C library and no
compiler helper for complex arithmetic: their results differ between CPUs
and C libraries, and the model's figures must not.

  check_symbols.py NM LIBRARY...

Fails naming each undefined symbol that is one of those.
"""

import re
import subprocess
import sys

# The C library's maths (any precision) and libgcc's complex multiply/divide.
FORBIDDEN = re.compile(
    r"^_*(?:(?:a?(?:sin|cos|tan)h?|atan2|exp(?:2|10|m1)?|log(?:2|10|1p)?|pow|hypot|cbrt|erfc?|[lt]gamma"
    r"|sincos|fma|cexp|clog|cpow|cabs|carg|csqrt)[fl]?|__(?:mul|div)[sdxt]c3)(?:@.*)?$")


def main():
    nm, libs = sys.argv[1], sys.argv[2:]
    bad = []
    for lib in libs:
        out = subprocess.run([nm, "-u", "-P", lib], check=True, capture_output=True, text=True).stdout
        for line in out.splitlines():
            parts = line.split()
            if parts and FORBIDDEN.match(parts[0]):
                bad.append("%s: %s" % (lib, parts[0]))
    for b in bad:
        print("calls %s" % b)
    if not bad:
        print("no maths routine of the C library or complex helper in %s" % ", ".join(libs))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
