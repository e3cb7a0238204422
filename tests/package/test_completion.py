# SPDX-License-Identifier: GPL-3.0-or-later
"""The bash completion of coaxleak-cli, driven from bash itself: the
subcommands, each subcommand's options exactly as its --help lists them,
file names after --plot and -o, band names after --bands (also within a
comma-separated list), regions after --region, routes after --route, the
coax types after --coax-type, nothing after an option that takes a number."""
import os
import re
import shlex
import shutil
import subprocess
import tempfile

from pkglib import (BUILT_CLI, SOURCE_DIR, check, help_option_values, help_options, help_subcommands,
                    help_text, main)

SCRIPT = os.path.join(SOURCE_DIR, "completions", "coaxleak-cli.bash")
NAME = "completions/coaxleak-cli.bash"
# Debian's bash-completion, whose _filedir the script uses for file names
# where it is loaded (as in an interactive shell on most systems).
LIBRARY = "/usr/share/bash-completion/bash_completion"


def complete(words, cwd=None, library=False):
    """What the completion offers for the last of words (the word being
    typed, '' for a fresh one), as bash would call it; with library, after
    loading bash-completion."""
    line = " ".join(words)
    script = "\n".join([
        "source %s || exit 5" % LIBRARY if library else "",
        "source %s || exit 3" % shlex.quote(SCRIPT),
        "complete -p coaxleak-cli | grep -q -- '-F _coaxleak_cli' || exit 4",
        "COMP_WORDS=(%s)" % " ".join(shlex.quote(w) for w in words),
        "COMP_CWORD=%d" % (len(words) - 1),
        "COMP_LINE=%s" % shlex.quote(line),
        "COMP_POINT=%d" % len(line),
        "_coaxleak_cli coaxleak-cli %s %s" % (shlex.quote(words[-1]), shlex.quote(words[-2])),
        "printf '%s\\n' \"${COMPREPLY[@]}\"",
    ])
    p = subprocess.run(["bash", "--norc", "--noprofile", "-c", script], capture_output=True, text=True,
                       timeout=30, cwd=cwd)
    check(p.returncode == 0 and p.stderr == "",
          "%s: bash exits %d for %r: %s" % (NAME, p.returncode, line, p.stderr.strip()))
    return [w for w in p.stdout.split("\n") if w]


def test_subcommands_and_top_level_options():
    top = help_text(BUILT_CLI)
    subs = help_subcommands(top)
    offered = complete(["coaxleak-cli", ""])
    check(sorted(offered) == sorted(subs),
          "%s: offers the subcommands %s, 'coaxleak-cli --help' lists %s" % (NAME, offered, subs))
    check(complete(["coaxleak-cli", "ch"]) == ["choke"], "%s: 'ch' does not complete to choke" % NAME)
    offered = complete(["coaxleak-cli", "-"])
    for opt in help_options(top):
        check(opt in offered, "%s: option %s of 'coaxleak-cli --help' is not offered after 'coaxleak-cli'"
              % (NAME, opt))


def test_each_subcommand_offers_exactly_its_options():
    for sub in help_subcommands(help_text(BUILT_CLI)):
        listed = help_options(help_text(BUILT_CLI, sub))
        offered = complete(["coaxleak-cli", sub, ""])
        for opt in listed:
            check(opt in offered, "%s: option %s of 'coaxleak-cli %s --help' is not offered after "
                  "'coaxleak-cli %s'" % (NAME, opt, sub, sub))
        for opt in offered:
            check(opt in listed, "%s: offers %s after 'coaxleak-cli %s', which 'coaxleak-cli %s --help' "
                  "does not list" % (NAME, opt, sub, sub))
    # An option already given is not offered again.
    offered = complete(["coaxleak-cli", "calc", "--length-m", "20", "--json", "--"])
    check("--length-m" not in offered and "--json" not in offered and "--wire-mm" in offered,
          "%s: after --length-m 20 --json offers %s" % (NAME, offered))


def test_values_after_each_option():
    """After an option whose --help shows its choices (1|2|3, u3|i3) exactly
    those; after one that takes a number, a range or a percentage, nothing
    (not the option list). Files, bands and routes have tests of their own."""
    for sub in help_subcommands(help_text(BUILT_CLI)):
        for opt, value in sorted(help_option_values(help_text(BUILT_CLI, sub)).items()):
            if value is None or "FILE" in value or opt in ("--bands", "--route", "--coax-type"):
                continue
            got = sorted(complete(["coaxleak-cli", sub, opt, ""]))
            if re.fullmatch(r"[a-z0-9]+(\|[a-z0-9]+)+", value):
                want = sorted(value.split("|"))
            else:
                want = []
            check(got == want, "%s: after '%s %s' (%s) offers %s, not %s" % (NAME, sub, opt, value, got, want))


def test_file_names_after_plot_and_output():
    tmp = tempfile.mkdtemp(prefix="coaxleak-completion-")
    try:
        for f in ("sweep.svg", "map one.svg", "case.nec"):
            open(os.path.join(tmp, f), "w").close()
        os.mkdir(os.path.join(tmp, "plots"))
        for words, want in [
            (["coaxleak-cli", "sweep", "--plot", ""], ["case.nec", "map one.svg", "plots", "sweep.svg"]),
            (["coaxleak-cli", "sweep", "--plot", "sw"], ["sweep.svg"]),
            (["coaxleak-cli", "sweep", "--plot", "map"], ["map one.svg"]),
            (["coaxleak-cli", "sweep", "--plot", "=", "sw"], ["sweep.svg"]),
            (["coaxleak-cli", "nec", "-o", "ca"], ["case.nec"]),
            (["coaxleak-cli", "nec", "--output", "pl"], ["plots"]),
        ]:
            for library in ([False, True] if os.path.exists(LIBRARY) else [False]):
                got = sorted(complete(words, cwd=tmp, library=library))
                check(got == want, "%s: for %r offers %s, not %s%s" % (
                    NAME, " ".join(words), got, want, " (with bash-completion loaded)" if library else ""))
        if not os.path.exists(LIBRARY):
            print("SKIP: %s not installed: file names completed without it only" % LIBRARY)
    finally:
        shutil.rmtree(tmp)


def test_band_names_after_bands():
    text = help_text(BUILT_CLI, "bands")
    m = re.search(r"comma-separated: ([\d ]+), or all", text)
    if not check(m, "'coaxleak-cli bands --help' no longer lists the bands as 'comma-separated: ..., or all'"):
        return
    bands = m.group(1).split()
    for sub in ("bands", "advise"):
        got = complete(["coaxleak-cli", sub, "--bands", ""])
        check(sorted(got) == sorted(bands + ["all"]),
              "%s: after '%s --bands' offers %s, 'coaxleak-cli bands --help' lists %s or all" % (NAME, sub, got, bands))
    for typed, want in [("1", ["160", "15", "17", "12", "10"]),
                        ("80,4", ["80,40"]),
                        ("80,40,1", ["80,40,160", "80,40,15", "80,40,17", "80,40,12", "80,40,10"]),
                        ("80,8", []),          # each band once
                        ("80,a", [])]:         # 'all' stands alone
        got = complete(["coaxleak-cli", "bands", "--bands", typed])
        check(sorted(got) == sorted(want), "%s: '--bands %s' offers %s, not %s" % (NAME, typed, got, want))
    check(sorted(complete(["coaxleak-cli", "sweep", "--region", ""])) == ["1", "2", "3"],
          "%s: --region does not offer 1 2 3" % NAME)


def test_routes_after_route():
    text = help_text(BUILT_CLI, "calc")
    if "--route" not in help_options(text):
        return
    routes = ["down", "ground", "slope"]
    for r in routes:
        check(re.search(r"\b%s \(" % r, text), "'coaxleak-cli calc --help' no longer describes --route %s" % r)
    got = sorted(complete(["coaxleak-cli", "calc", "--route", ""]))
    check(got == routes, "%s: after --route offers %s, not %s" % (NAME, got, routes))
    check(complete(["coaxleak-cli", "calc", "--route", "gr"]) == ["ground"], "%s: '--route gr' is not ground" % NAME)


def test_coax_types_after_coax_type():
    p = subprocess.run([BUILT_CLI, "types", "--csv"], capture_output=True, text=True, timeout=30)
    check(p.returncode == 0, "coaxleak-cli types --csv exits %d: %s" % (p.returncode, p.stderr))
    types = sorted(line.split(",")[0] for line in p.stdout.splitlines()[1:])
    check(len(types) >= 10, "coaxleak-cli types --csv lists %s" % types)
    for sub in ("calc", "sweep", "advise", "nec"):
        got = sorted(complete(["coaxleak-cli", sub, "--coax-type", ""]))
        check(got == types, "%s: after '%s --coax-type' offers %s, 'coaxleak-cli types' lists %s"
              % (NAME, sub, got, types))
    check(complete(["coaxleak-cli", "calc", "--coax-type", "RG-21"]) == ["RG-213", "RG-214"],
          "%s: '--coax-type RG-21' is not RG-213 and RG-214" % NAME)


if __name__ == "__main__":
    main(globals())
