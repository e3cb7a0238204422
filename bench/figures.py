# SPDX-License-Identifier: GPL-3.0-or-later
"""What the bench scripts share: the exit status of a measurement that could
not run here, a measurement run with its failures said in one line, and the
figures written to a JSON file whole or not at all.

Standard library only; bench/ scripts import it as ``import figures``.
"""

import json
import os
import subprocess
import sys
import tempfile

# The exit status of a measurement that cannot run here (a program missing).
SKIPPED = 77


def write_json(path, value):
    """VALUE as JSON at PATH: written under a temporary name beside it, then
    renamed, so a reader finds the whole file or the one before."""
    folder = os.path.dirname(os.path.abspath(path))
    fd, tmp = tempfile.mkstemp(prefix=".figures-", suffix=".tmp", dir=folder)
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            json.dump(value, f, indent=1)
        os.replace(tmp, path)
    except BaseException:
        os.unlink(tmp)
        raise


def measure_and_report(name, measure, report, json_path):
    """Runs MEASURE(); a missing program is SKIPPED, another failure one line
    naming NAME and exit status 1. Otherwise REPORT(figures) and the figures
    into JSON_PATH when given. Returns (exit status, figures or None)."""
    try:
        r = measure()
    except FileNotFoundError as e:
        print("%s: %s" % (name, e), file=sys.stderr)
        return SKIPPED, None
    except (subprocess.SubprocessError, RuntimeError, ValueError) as e:
        print("%s: %s" % (name, e), file=sys.stderr)
        return 1, None
    report(r)
    if json_path:
        write_json(json_path, r)
    return 0, r
