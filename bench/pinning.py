# SPDX-License-Identifier: GPL-3.0-or-later
"""The processor a benchmark pins its runs to: the one given, else of those
this process may use the one that was idle the longest over a short look
(the machine is shared, and a busy processor would time someone else's work).

Standard library only; bench/ scripts import it as ``from pinning import quietest_cpu``.
"""

import os
import time


def _idle_ticks():
    """CPU number -> idle and iowait ticks so far, from /proc/stat."""
    ticks = {}
    with open("/proc/stat", encoding="ascii") as f:
        for line in f:
            name, *fields = line.split()
            if name.startswith("cpu") and name[3:].isdigit():
                ticks[int(name[3:])] = int(fields[3]) + int(fields[4])
    return ticks


def quietest_cpu(asked=None, look_seconds=0.5):
    if asked is not None:
        return asked
    allowed = sorted(os.sched_getaffinity(0))
    try:
        before = _idle_ticks()
        time.sleep(look_seconds)
        after = _idle_ticks()
    except (OSError, ValueError, IndexError):
        return allowed[-1]
    return max(allowed, key=lambda c: (after.get(c, 0) - before.get(c, 0), c))
