# SPDX-License-Identifier: GPL-3.0-or-later
"""The Debian package that `make package` builds: made here by cpack into a
temporary directory, it must be named coaxleak_VERSION_ARCH.deb, say what it
is for, depend on the libraries the binaries link (and only suggest nec2c),
hold exactly the installed files under /usr, run from `dpkg-deb -x`, and
pass lintian without an error. ARCH is the build's target's
(COAXLEAK_DEB_ARCH, for a build for another CPU; else the host's), and it is
the architecture of the programs inside."""
import os
import shutil
import struct
import subprocess
import tempfile

from pkglib import BINARY_DIR, VERSION, check, check_installed_programs, check_layout, main, run


def field(deb, name):
    rc, out, _ = run(["dpkg-deb", "-f", deb, name])
    return out.strip() if rc == 0 else None


def check_control(deb):
    check(field(deb, "Package") == "coaxleak", "Package: %r" % field(deb, "Package"))
    check(field(deb, "Version") == VERSION, "Version: %r, the project's is %s" % (field(deb, "Version"), VERSION))
    check(field(deb, "Section") == "hamradio", "Section: %r" % field(deb, "Section"))
    check(field(deb, "Priority") == "optional", "Priority: %r" % field(deb, "Priority"))
    depends = field(deb, "Depends") or ""
    # Computed from the binaries: the C and C++ run times and ncurses.
    for lib in ("libc6", "libstdc++6", "libncursesw6"):
        check(lib + " " in depends + " " or lib + "," in depends, "Depends lacks %s: %r" % (lib, depends))
    check("nec2c" not in depends, "nec2c is a Depends: %r" % depends)
    check("nec2c" in (field(deb, "Suggests") or ""), "Suggests lacks nec2c: %r" % field(deb, "Suggests"))
    description = field(deb, "Description") or ""
    check("radio amateurs" in description and "coax" in description.split("\n")[0],
          "Description does not say what it is for: %r" % description[:120])
    check(field(deb, "Maintainer"), "no Maintainer")


# (ELF class, e_machine, float ABI flag in e_flags or 0) -> Debian architecture.
ELF_ARCH = {(2, 62, 0): "amd64", (2, 183, 0): "arm64", (1, 40, 0x400): "armhf", (1, 40, 0): "armel"}


def elf_arch(path):
    """The Debian architecture of ELF program `path`, or a description of what it is."""
    with open(path, "rb") as f:
        head = f.read(64)
    if head[:4] != b"\x7fELF":
        return "not an ELF file"
    cls, order = head[4], "<" if head[5] == 1 else ">"
    machine = struct.unpack(order + "H", head[18:20])[0]
    flags = struct.unpack(order + "I", head[36:40] if cls == 1 else head[48:52])[0]
    hard_float = flags & 0x400 if machine == 40 else 0
    return ELF_ARCH.get((cls, machine, hard_float), "ELF class %d, machine %d" % (cls, machine))


def test_package():
    tmp = tempfile.mkdtemp(prefix="coaxleak-deb-")
    try:
        rc, out, err = run(["cpack", "--config", os.path.join(BINARY_DIR, "CPackConfig.cmake"), "-B", tmp])
        if not check(rc == 0, "cpack: %d %s %s" % (rc, out[-2000:], err[-2000:])):
            return
        arch = os.environ.get("COAXLEAK_DEB_ARCH") or subprocess.run(
            ["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()
        deb = os.path.join(tmp, "coaxleak_%s_%s.deb" % (VERSION, arch))
        if not check(os.path.exists(deb), "no %s among %s" % (os.path.basename(deb), os.listdir(tmp))):
            return
        check_control(deb)
        check(field(deb, "Architecture") == arch, "Architecture: %r, expected %s" % (field(deb, "Architecture"), arch))

        root = os.path.join(tmp, "root")
        rc, _, err = run(["dpkg-deb", "-x", deb, root])
        if check(rc == 0, "dpkg-deb -x: %s" % err):
            for program in ("coaxleak", "coaxleak-cli"):
                got = elf_arch(os.path.join(root, "usr", "bin", program))
                check(got == arch, "%s in the %s package is for %s" % (program, arch, got))
            check_layout(root, "usr", ".deb")
            check_installed_programs(os.path.join(root, "usr", "bin"), ".deb")

        if shutil.which("lintian"):
            rc, out, err = run(["lintian", "--fail-on", "error", deb])
            print(out, end="")
            errors = [line for line in out.splitlines() if line.startswith("E:")]
            check(rc == 0 and not errors, "lintian: exit %d, errors %s %s" % (rc, errors, err.strip()))
        else:
            print("SKIP: lintian not installed (scripts/install-deps package)")
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main(globals())
