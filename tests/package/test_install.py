# SPDX-License-Identifier: GPL-3.0-or-later
"""make install's layout: `cmake --install` into a temporary DESTDIR with the
default prefix, and with a prefix of its own as for PREFIX=$HOME/.local. Each
must hold both programs, the manual pages, the completion and the documents
and nothing else (no test, benchmark or build file), and the installed
programs must run from there."""
import os
import shutil
import tempfile

from pkglib import BINARY_DIR, check, check_installed_programs, check_layout, main, run


def install(prefix, destdir=None):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = destdir
    rc, out, err = run(["cmake", "--install", BINARY_DIR, "--prefix", prefix], env=env)
    return check(rc == 0, "cmake --install --prefix %s (DESTDIR %s): %d %s" % (prefix, destdir, rc, err))


def test_destdir_with_the_default_prefix():
    tmp = tempfile.mkdtemp(prefix="coaxleak-destdir-")
    try:
        if install("/usr/local", destdir=tmp):
            check_layout(tmp, "usr/local", "DESTDIR install")
            check_installed_programs(os.path.join(tmp, "usr/local/bin"), "DESTDIR install")
    finally:
        shutil.rmtree(tmp)


def test_a_prefix_of_ones_own():
    tmp = tempfile.mkdtemp(prefix="coaxleak-home-")
    try:
        prefix = os.path.join(tmp, "home", ".local")
        if install(prefix):
            check_layout(prefix, "", "PREFIX install")
            check_installed_programs(os.path.join(prefix, "bin"), "PREFIX install")
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main(globals())
