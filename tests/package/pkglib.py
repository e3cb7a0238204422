# SPDX-License-Identifier: GPL-3.0-or-later
"""What the package tests share: the options each --help prints, the files
an installation must hold (and nothing more), and a check that the
installed programs run. Standard library only."""

import gzip
import os
import pty
import re
import select
import shlex
import subprocess
import sys
import termios
import time

SOURCE_DIR = os.path.abspath(os.environ.get("COAXLEAK_SOURCE_DIR", "."))
BINARY_DIR = os.path.abspath(os.environ.get("COAXLEAK_BINARY_DIR", "build"))


def _project_version():
    """The CMake project's version, as ctest passes it, else from the build's cache."""
    if os.environ.get("COAXLEAK_VERSION"):
        return os.environ["COAXLEAK_VERSION"]
    try:
        with open(os.path.join(BINARY_DIR, "CMakeCache.txt")) as f:
            m = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", f.read(), re.M)
        return m.group(1) if m else ""
    except OSError:
        return ""


VERSION = _project_version()
BUILT_BIN = os.environ.get("COAXLEAK_BIN", os.path.join(BINARY_DIR, "src", "platform", "posix", "coaxleak"))
BUILT_CLI = os.environ.get("COAXLEAK_CLI", os.path.join(BINARY_DIR, "src", "cli", "coaxleak-cli"))
# A build for another CPU: its programs run under this emulator (qemu-user).
RUNNER = shlex.split(os.environ.get("COAXLEAK_RUNNER", ""))
CALC = ["calc", "--length-m", "20", "--wire-mm", "2", "--coax-m", "10", "--braid-mm", "6.4",
        "--ground-ohm", "10", "--freq-mhz", "7.1"]

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)
    return cond


def run(argv, **kw):
    p = subprocess.run(argv, capture_output=True, text=True, timeout=120, **kw)
    return p.returncode, p.stdout, p.stderr


def main(tests):
    """Runs every test_* function of the calling module; exit 1 on a failure."""
    for name, fn in sorted(tests.items()):
        if name.startswith("test_") and callable(fn):
            fn()
    print("%d checks failed" % len(failures) if failures else "all checks passed")
    sys.exit(1 if failures else 0)


# ---- What --help prints --------------------------------------------------------

def help_text(program, *args):
    rc, out, err = run([program, *args, "--help"])
    if not check(rc == 0 and err == "", "%s %s --help: exit %d, stderr %r" % (program, " ".join(args), rc, err)):
        return ""
    return out


def help_options(text):
    """Every option name in a help's option list, e.g. ['-h', '--help', '-o', '--output']."""
    names = []
    in_options = False
    for line in text.splitlines():
        if line.rstrip().endswith(":") and not line.startswith(" "):
            in_options = line.startswith("Options:")
            continue
        m = re.match(r"^\s{2,}(-[^\s]+)", line)
        if in_options and m:
            names += [n for n in m.group(1).split(",") if n.startswith("-")]
    return names


def help_option_values(text):
    """{option: the placeholder of its value as --help shows it ('NUM',
    '1|2|3', 'FILE', ...), or None for a flag}."""
    values = {}
    in_options = False
    for line in text.splitlines():
        if line.rstrip().endswith(":") and not line.startswith(" "):
            in_options = line.startswith("Options:")
            continue
        m = re.match(r"^\s{2,}(-[^\s]+)(?: ([^\s]+))?", line)
        if in_options and m:
            for name in (n for n in m.group(1).split(",") if n.startswith("-")):
                values[name] = m.group(2)
    return values


def help_subcommands(text):
    """The subcommand names listed under 'Subcommands:'."""
    subs = []
    in_subs = False
    for line in text.splitlines():
        if line.rstrip().endswith(":") and not line.startswith(" "):
            in_subs = line.startswith("Subcommands:")
            continue
        m = re.match(r"^\s{2}([a-z][\w-]*)\s", line)
        if in_subs and m:
            subs.append(m.group(1))
    return subs


# ---- An installation -------------------------------------------------------------

def expected_files():
    """Every file (not directory) of an installation, relative to its prefix."""
    files = ["bin/coaxleak", "bin/coaxleak-cli",
             "share/man/man1/coaxleak.1.gz", "share/man/man1/coaxleak-cli.1.gz",
             "share/bash-completion/completions/coaxleak-cli",
             "share/doc/coaxleak/README.md", "share/doc/coaxleak/CHANGELOG.md", "share/doc/coaxleak/copyright",
             "share/doc/coaxleak/changelog.gz"]
    docs = os.path.join(SOURCE_DIR, "docs")
    files += ["share/doc/coaxleak/docs/" + f for f in os.listdir(docs) if f.endswith((".md", ".svg", ".png"))]
    # Whatever the README links to under docs/ must be there beside it.
    with open(os.path.join(SOURCE_DIR, "README.md")) as f:
        for link in re.findall(r"\]\((docs/[^)#\s]+)", f.read()):
            path = "share/doc/coaxleak/" + link
            check(path in files, "README.md links to %s, which is not installed" % link)
    return sorted(files)


def check_layout(top, prefix, where):
    """The tree top holds exactly the expected files under top/prefix, with
    the usual modes, the built manual pages and the completion script."""
    got = []
    for d, _, names in os.walk(top):
        got += [os.path.relpath(os.path.join(d, n), top) for n in names]
    want = [os.path.normpath(os.path.join(prefix, f)) for f in expected_files()]
    missing, extra = sorted(set(want) - set(got)), sorted(set(got) - set(want))
    check(not missing, "%s: not installed: %s" % (where, missing))
    check(not extra, "%s: installed but not expected: %s" % (where, extra))
    for f in got:
        mode = os.stat(os.path.join(top, f)).st_mode & 0o777
        want_mode = 0o755 if f.startswith(os.path.normpath(os.path.join(prefix, "bin")) + "/") else 0o644
        check(mode == want_mode, "%s: %s has mode %o, not %o" % (where, f, mode, want_mode))
    root = os.path.join(top, prefix)
    for page in ("coaxleak.1", "coaxleak-cli.1"):
        path = os.path.join(root, "share/man/man1", page + ".gz")
        if os.path.exists(path):
            with gzip.open(path, "rt") as z, open(os.path.join(BINARY_DIR, "man", page)) as built:
                check(z.read() == built.read(), "%s: %s is not the built page" % (where, page))
    completion = os.path.join(root, "share/bash-completion/completions/coaxleak-cli")
    if os.path.exists(completion):
        with open(completion) as a, open(os.path.join(SOURCE_DIR, "completions", "coaxleak-cli.bash")) as b:
            check(a.read() == b.read(), "%s: the completion is not completions/coaxleak-cli.bash" % where)


def run_in_pty(argv):
    """argv on a fresh pseudo-terminal: (exit code, bytes written, terminal
    modes before, modes after)."""
    master, slave = pty.openpty()
    before = termios.tcgetattr(slave)
    proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, close_fds=True)
    out = b""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        # We hold the terminal open too, so its end shows only as silence
        # after the program has ended.
        if select.select([master], [], [], 0.1)[0]:
            out += os.read(master, 4096)
        elif proc.poll() is not None:
            break
    rc = proc.wait(timeout=10)
    after = termios.tcgetattr(slave)
    os.close(slave)
    os.close(master)
    return rc, out, before, after


def check_installed_programs(bindir, where):
    """The installed coaxleak and coaxleak-cli answer --version, --help and
    bad arguments, and the installed coaxleak-cli computes what the built one does."""
    bin_, cli = os.path.join(bindir, "coaxleak"), os.path.join(bindir, "coaxleak-cli")
    env = dict(os.environ, PATH="/usr/bin:/bin")  # nothing of the build tree on PATH
    bin_, cli, built_cli = RUNNER + [bin_], RUNNER + [cli], RUNNER + [BUILT_CLI]

    rc, out, err = run([*bin_, "--version"], env=env)
    check(rc == 0 and out.startswith("coaxleak %s\n" % VERSION) and "GPL-3.0-or-later" in out and err == "",
          "%s: coaxleak --version -> %r" % (where, (rc, out, err)))
    rc, out, err = run([*cli, "--version"], env=env)
    check(rc == 0 and out.startswith("coaxleak-cli %s\n" % VERSION) and "GPL-3.0-or-later" in out and err == "",
          "%s: coaxleak-cli --version -> %r" % (where, (rc, out, err)))

    rc, out, err = run([*bin_, "--help"], env=env, stdin=subprocess.DEVNULL)
    check(rc == 0 and out.startswith("Usage: coaxleak ") and err == "",
          "%s: coaxleak --help without a terminal -> %r" % (where, (rc, out[:60], err)))
    rc, out, err = run([*cli, "--help"], env=env)
    check(rc == 0 and "Subcommands:" in out and err == "", "%s: coaxleak-cli --help -> %r" % (where, (rc, err)))

    rc, out, err = run([*bin_, "--bogus"], env=env, stdin=subprocess.DEVNULL)
    check(rc == 2 and out == "" and err.count("\n") == 1 and "--bogus" in err,
          "%s: coaxleak --bogus -> %r" % (where, (rc, out, err)))

    # On a terminal --help and --version write their text and nothing else,
    # and leave the terminal's modes as they were.
    for arg in ("--help", "--version"):
        rc, raw, before, after = run_in_pty([*bin_, arg])
        check(rc == 0 and raw.startswith(b"Usage: coaxleak " if arg == "--help" else b"coaxleak "),
              "%s: coaxleak %s on a terminal -> %d %r" % (where, arg, rc, raw[:60]))
        check(b"\x1b" not in raw, "%s: coaxleak %s on a terminal writes an escape sequence" % (where, arg))
        check(before == after, "%s: coaxleak %s changed the terminal's modes" % (where, arg))

    rc, out, err = run([*cli, *CALC], env=env)
    rc_b, out_b, _ = run([*built_cli, *CALC])
    check(rc == 0 and err == "" and out == out_b and "U3" in out,
          "%s: installed coaxleak-cli calc -> %d %r, the built one %r" % (where, rc, out[:80], out_b[:80]))
