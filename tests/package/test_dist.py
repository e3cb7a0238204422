# SPDX-License-Identifier: GPL-3.0-or-later
"""scripts/make-dist, on small stand-ins for the built files: every artefact
in the folder under its release name, SHA256SUMS that sha256sum accepts, the
Windows zip with or without coaxleak-cli.exe (and its README saying which,
with CR LF line ends), the site under one top folder, the source of the
given revision. A step that fails leaves the file of the same name from the
last run as it was and no temporary file; other files there are not touched."""
import os
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

SOURCE_DIR = os.path.abspath(os.environ.get("COAXLEAK_SOURCE_DIR",
                                            os.path.join(os.path.dirname(__file__), "..", "..")))
MAKE_DIST = os.path.join(SOURCE_DIR, "scripts", "make-dist")
V = "9.8.7"
RELEASE = ["coaxleak_%s_amd64.deb" % V, "coaxleak_%s_arm64.deb" % V, "coaxleak_%s_armhf.deb" % V,
           "coaxleak-%s-windows-x86_64.zip" % V, "coaxleak-%s.html" % V, "coaxleak-%s-site.tar.gz" % V,
           "coaxleak-%s.tar.gz" % V, "SHA256SUMS"]


class MakeDist(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="coaxleak-dist-")
        self.addCleanup(self.tmp.cleanup)
        self.inputs = os.path.join(self.tmp.name, "in")
        self.out = os.path.join(self.tmp.name, "dist")
        os.makedirs(os.path.join(self.inputs, "site", "js"))
        self.files = {}
        for name in ["coaxleak_%s_%s.deb" % (V, a) for a in ("amd64", "arm64", "armhf")] + [
                "coaxleak.exe", "coaxleak-cli.exe", "coaxleak.html", "site/index.html", "site/js/page.js"]:
            self.files[name] = ("contents of %s\n" % name).encode()
            with open(os.path.join(self.inputs, name), "wb") as f:
                f.write(self.files[name])

    def make_dist(self, *extra, cli=True):
        i = lambda name: os.path.join(self.inputs, name)  # noqa: E731
        argv = [sys.executable, MAKE_DIST, "--out", self.out, "--version", V,
                "--deb", i("coaxleak_%s_amd64.deb" % V), "--deb", i("coaxleak_%s_arm64.deb" % V),
                "--deb", i("coaxleak_%s_armhf.deb" % V), "--windows-exe", i("coaxleak.exe"),
                "--license", os.path.join(SOURCE_DIR, "LICENSE"),
                "--windows-readme", os.path.join(SOURCE_DIR, "packaging", "windows", "README.txt"),
                "--page", i("coaxleak.html"), "--site", i("site")]
        if cli:
            argv += ["--windows-cli", i("coaxleak-cli.exe")]
        return subprocess.run(argv + list(extra), cwd=SOURCE_DIR, capture_output=True, text=True)

    def test_every_artefact_whole_and_summed(self):
        r = self.make_dist()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(sorted(os.listdir(self.out)), sorted(RELEASE))
        for deb in RELEASE[:3]:
            with open(os.path.join(self.out, deb), "rb") as f:
                self.assertEqual(f.read(), self.files[deb])
        with open(os.path.join(self.out, "coaxleak-%s.html" % V), "rb") as f:
            self.assertEqual(f.read(), self.files["coaxleak.html"])

        check = subprocess.run(["sha256sum", "-c", "--strict", "SHA256SUMS"], cwd=self.out,
                               capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        with open(os.path.join(self.out, "SHA256SUMS")) as f:
            self.assertEqual(sorted(line.split("  ")[1].strip() for line in f), sorted(RELEASE[:-1]))

        with tarfile.open(os.path.join(self.out, "coaxleak-%s-site.tar.gz" % V)) as t:
            names = t.getnames()
            self.assertEqual(t.extractfile("coaxleak-%s-site/js/page.js" % V).read(), self.files["site/js/page.js"])
        self.assertTrue(all(n == "coaxleak-%s-site" % V or n.startswith("coaxleak-%s-site/" % V) for n in names),
                        names)

        # The source: every file of the last commit, under coaxleak-VERSION/.
        with tarfile.open(os.path.join(self.out, "coaxleak-%s.tar.gz" % V)) as t:
            files = {m.name for m in t.getmembers() if m.isfile()}
        committed = subprocess.run(["git", "ls-tree", "-r", "--name-only", "HEAD"], cwd=SOURCE_DIR,
                                   capture_output=True, text=True, check=True).stdout.split()
        want = {"coaxleak-%s/%s" % (V, f) for f in committed}
        self.assertEqual(sorted(files ^ want), [], "in one of the tarball and the commit only")

    def test_windows_zip_with_and_without_the_cli(self):
        for cli in (True, False):
            with self.subTest(cli=cli):
                r = self.make_dist(cli=cli)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual("no coaxleak-cli.exe" in r.stdout, not cli, r.stdout)
                with zipfile.ZipFile(os.path.join(self.out, "coaxleak-%s-windows-x86_64.zip" % V)) as z:
                    want = ["coaxleak.exe"] + (["coaxleak-cli.exe"] if cli else []) + ["README.txt", "LICENSE.txt"]
                    self.assertEqual(z.namelist(), want)
                    self.assertEqual(z.read("coaxleak.exe"), self.files["coaxleak.exe"])
                    readme = z.read("README.txt").decode()
                    licence = z.read("LICENSE.txt").decode()
                self.assertNotIn("@", readme.replace("users.noreply", ""))
                self.assertIn("coaxleak %s for Windows" % V, readme)
                self.assertEqual("coaxleak-cli.exe" in readme, cli)
                for text in (readme, licence):
                    self.assertNotIn("\n", text.replace("\r\n", ""))
                self.assertIn("GNU GENERAL PUBLIC LICENSE", licence)

    def test_a_failed_step_keeps_the_last_file_and_leaves_no_temporary(self):
        self.assertEqual(self.make_dist().returncode, 0)
        mine = os.path.join(self.out, "notes-of-my-own.txt")
        with open(mine, "w") as f:
            f.write("mine")
        source = os.path.join(self.out, "coaxleak-%s.tar.gz" % V)
        with open(source, "rb") as f:
            before = f.read()
        r = self.make_dist("--source-ref", "no-such-revision")
        self.assertNotEqual(r.returncode, 0)
        with open(source, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertEqual(sorted(os.listdir(self.out)), sorted(RELEASE + ["notes-of-my-own.txt"]))

    def test_refused_inputs_write_nothing(self):
        for what, argv in [
                ("a missing input", ["--page", os.path.join(self.inputs, "nowhere.html")]),
                ("a package of another version", ["--deb", os.path.join(self.inputs, "coaxleak.exe")])]:
            with self.subTest(what):
                r = self.make_dist(*argv)
                self.assertNotEqual(r.returncode, 0)
                self.assertIn("make-dist:", r.stderr)
                self.assertFalse(os.path.exists(self.out) and any(
                    n.endswith(".zip") or n == "SHA256SUMS" for n in os.listdir(self.out)), r.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
