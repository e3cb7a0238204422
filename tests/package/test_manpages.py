# SPDX-License-Identifier: GPL-3.0-or-later
"""The manual pages coaxleak(1) and coaxleak-cli(1): they render without a
warning (groff, and mandoc where it is installed), have the sections a user
looks for, and name every option that the programs' --help prints, each
subcommand's options in that subcommand's own section (or, for those that
go with every case, in a subsection of DESCRIPTION such as "The case")."""
import os
import re
import shutil

from pkglib import (BINARY_DIR, BUILT_BIN, BUILT_CLI, VERSION, check, help_options,
                    help_subcommands, help_text, main, run)

PAGES = {"coaxleak": BUILT_BIN, "coaxleak-cli": BUILT_CLI}


def built(page):
    return os.path.join(BINARY_DIR, "man", page + ".1")


def source_name(page):
    return "man/%s.1.in" % page


def plain(roff):
    """The page's text with the escapes that can sit inside an option name
    undone: \\- is -, font changes and non-breaking spaces dropped."""
    text = roff.replace("\\-", "-").replace("\\~", " ").replace("\\%", "").replace("\\&", "")
    return re.sub(r"\\f(\[[^\]]*\]|\(..|.)", "", text)


def sections(roff):
    """{'NAME': text, ...} for .SH, and {('SUBCOMMANDS', 'calc'): text} for .SS."""
    out, sh, ss = {}, None, None
    for line in roff.splitlines():
        m = re.match(r'^\.(SH|SS)\s+"?([^"]*)"?\s*$', line)
        if m and m.group(1) == "SH":
            sh, ss = m.group(2).strip(), None
            out[sh] = ""
            continue
        if m:
            ss = m.group(2).strip()
            out[(sh, ss)] = ""
            continue
        if sh:
            out[sh] += line + "\n"
        if ss:
            out[(sh, ss)] += line + "\n"
    return out


def names(text, option):
    return re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(option), text) is not None


def test_pages_render_without_a_warning():
    for page in PAGES:
        rc, out, err = run(["groff", "-man", "-ww", "-z", built(page)])
        check(rc == 0 and err == "", "%s: groff -man -ww -z warns: %s" % (source_name(page), err.strip()))
        if shutil.which("mandoc"):
            rc, out, err = run(["mandoc", "-T", "lint", "-W", "warning", built(page)])
            check(rc == 0 and out + err == "",
                  "%s: mandoc -T lint -W warning: %s" % (source_name(page), (out + err).strip()))
        else:
            print("SKIP: mandoc not installed, %s linted by groff only" % page)


def test_pages_have_the_usual_sections():
    wanted = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES",
              "EXAMPLES", "SEE ALSO"]
    extra = {"coaxleak": ["KEYS"], "coaxleak-cli": ["SUBCOMMANDS"]}
    for page in PAGES:
        with open(built(page)) as f:
            roff = f.read()
        found = sections(roff)
        for sh in wanted + extra[page]:
            check(sh in found, "%s: no section %s" % (source_name(page), sh))
        th = re.search(r"^\.TH .*$", roff, re.M)
        check(th is not None and ('"coaxleak %s"' % VERSION) in th.group(0),
              "%s: .TH does not carry the version %s: %s" % (source_name(page), VERSION, th and th.group(0)))
        see = plain(found.get("SEE ALSO", ""))
        for ref in ("nec2c (1)", "lp (1)"):
            check(ref in see, "%s: SEE ALSO lacks %s" % (source_name(page), ref.replace(" ", "")))
    with open(built("coaxleak")) as f:
        found = sections(f.read())
    for var in ("TERM", "PATH", "LC_CTYPE"):
        check(names(plain(found.get("ENVIRONMENT", "")), var), "man/coaxleak.1.in: ENVIRONMENT lacks " + var)
    check("coaxleak.prn" in found.get("FILES", ""), "man/coaxleak.1.in: FILES lacks coaxleak.prn")
    for sub in ("The command loop", "The line editor"):
        check(("KEYS", sub) in found, "man/coaxleak.1.in: KEYS has no subsection '%s'" % sub)


def test_every_option_of_coaxleak_help_is_in_its_page():
    with open(built("coaxleak")) as f:
        text = plain(sections(f.read()).get("OPTIONS", ""))
    opts = help_options(help_text(BUILT_BIN))
    check(opts, "coaxleak --help lists no option")
    for opt in opts:
        check(names(text, opt), "man/coaxleak.1.in: option %s of 'coaxleak --help' is missing from OPTIONS" % opt)


def test_every_option_of_coaxleak_cli_help_is_in_its_page():
    with open(built("coaxleak-cli")) as f:
        found = sections(f.read())
    top = help_text(BUILT_CLI)
    for opt in help_options(top):
        check(names(plain(found.get("OPTIONS", "")), opt),
              "man/coaxleak-cli.1.in: option %s of 'coaxleak-cli --help' is missing from OPTIONS" % opt)
    subs = help_subcommands(top)
    check(len(subs) >= 6, "coaxleak-cli --help lists the subcommands %s" % subs)
    documented = [ss for sh, ss in (k for k in found if isinstance(k, tuple)) if sh == "SUBCOMMANDS"]
    for sub in documented:
        check(sub in subs, "man/coaxleak-cli.1.in: SUBCOMMANDS documents '%s', which coaxleak-cli has not" % sub)
    synopsis = plain(found.get("SYNOPSIS", ""))
    common = "".join(text for key, text in found.items() if isinstance(key, tuple) and key[0] == "DESCRIPTION")
    for sub in subs:
        if not check(("SUBCOMMANDS", sub) in found,
                     "man/coaxleak-cli.1.in: subcommand '%s' has no section .SS %s under SUBCOMMANDS" % (sub, sub)):
            continue
        check(names(synopsis, sub), "man/coaxleak-cli.1.in: subcommand '%s' is missing from SYNOPSIS" % sub)
        # Options that every subcommand with a case takes may be described
        # once, in a subsection of DESCRIPTION ("The case", "The route").
        text = plain(found[("SUBCOMMANDS", sub)] + common)
        for opt in help_options(help_text(BUILT_CLI, sub)):
            if opt in ("-h", "--help"):
                continue  # described once, under OPTIONS, for every subcommand
            check(names(text, opt), "man/coaxleak-cli.1.in: option %s of 'coaxleak-cli %s --help' is missing "
                  "from the section of '%s' (under SUBCOMMANDS) and from the subsections of DESCRIPTION"
                  % (opt, sub, sub))


if __name__ == "__main__":
    main(globals())
