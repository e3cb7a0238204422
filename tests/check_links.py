#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A library stays below another: it neither links it nor calls into it.

  check_links.py NM LIBRARY NAME CLOSURE FORBIDDEN_NAME FORBIDDEN_LIBRARY

CLOSURE is every target LIBRARY (the target NAME) links, directly or
through others, separated by commas, as CMake worked it out. Fails when
FORBIDDEN_NAME is among them, and names each symbol LIBRARY needs that
FORBIDDEN_LIBRARY defines (a call that only links because something else
happens to bring the other library in).
"""

import subprocess
import sys

# nm's letters for code and data a library defines for others (weak
# definitions are left out: every user of a template or an inline function
# carries its own).
DEFINED = set("TDBRGS")


def symbols(nm, lib, undefined):
    args = [nm, "-P", "-g"] + (["-u"] if undefined else ["--defined-only"]) + [lib]
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        # Archive member headers ("lib.a[x.o]:") have no type letter.
        if len(parts) >= 2 and (undefined or parts[1] in DEFINED):
            names.add(parts[0])
    return names


def demangle(names):
    try:
        out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True,
                             check=True).stdout.splitlines()
    except (OSError, subprocess.CalledProcessError):
        return names
    return out if len(out) == len(names) else names


def main():
    nm, lib, name, closure, forbidden_name, forbidden_lib = sys.argv[1:]
    bad = []
    if forbidden_name in closure.split(","):
        bad.append("%s links %s" % (name, forbidden_name))
    used = symbols(nm, lib, True) & symbols(nm, forbidden_lib, False)
    bad += ["%s calls %s of %s" % (name, s, forbidden_name) for s in demangle(sorted(used))]
    for b in bad:
        print(b)
    if not bad:
        print("%s neither links nor calls %s" % (name, forbidden_name))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
