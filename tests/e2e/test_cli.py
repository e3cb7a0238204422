# SPDX-License-Identifier: GPL-3.0-or-later
"""coaxleak-cli as a user runs it: outputs that parse, an SVG a browser can
read, and exit code 2 with one stderr line and nothing on stdout for bad input."""
import csv
import io
import json
import math
import os
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

BIN = os.path.join(os.environ.get("COAXLEAK_BINARY_DIR", "build"), "src", "cli", "coaxleak-cli")
CASE = ["--length-m", "20", "--wire-mm", "2", "--braid-mm", "6.4", "--ground-ohm", "10"]
SVG = "{http://www.w3.org/2000/svg}"


def run(*args):
    p = subprocess.run([BIN, *args], capture_output=True, text=True, timeout=120)
    return p.returncode, p.stdout, p.stderr


def svg_classes(test, path):
    root = ET.parse(path).getroot()
    test.assertEqual(root.tag, SVG + "svg", "svg root element")
    classes = {}
    for el in root.iter():
        c = el.get("class")
        if c:
            classes.setdefault(c, []).append(el)
    texts = [t.text or "" for t in root.iter(SVG + "text")]
    return classes, texts


class Cli(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(BIN):
            raise AssertionError("coaxleak-cli not built at " + BIN)

    def test_calc_json(self):
        rc, out, err = run("calc", *CASE, "--coax-m", "10", "--freq-mhz", "7.1", "--json")
        self.assertEqual(rc, 0, "calc --json exit code: " + err)
        d = json.loads(out)
        keys = list(d)
        self.assertEqual(keys[0], "L", "calc key order")
        self.assertEqual(keys[-6:], ["SWR", "TX_LOSS_DB", "RX_LOSS_S", "I3MAX", "S_I3MAX", "I_SHACK"], "calc key order")
        self.assertEqual(len(keys), 45, "calc has every field")
        # The worked example of the model to nine digits.
        for k, v in {"RIN1": 29.9774832, "XCOAX": 2005.15792, "U3": 1.24834543, "I2": 1.00123282}.items():
            self.assertLessEqual(abs(d[k] - v), 1e-8 * abs(v), "calc %s = %r" % (k, d[k]))
        self.assertEqual(d["TX_LOSS_DB"], 4.343 * math.log(100 / d["U3"]), "transmitting loss from U3")

    def test_sweep_csv_and_jsonl_agree(self):
        common = ("sweep", *CASE, "--coax-m", "10", "--freq-mhz", "3:30:0.5")
        rc, out, _ = run(*common)
        self.assertEqual(rc, 0, "sweep csv exit code")
        rows = list(csv.DictReader(io.StringIO(out)))
        self.assertEqual(len(rows), 55, "sweep csv rows")
        rc, outj, _ = run(*common, "--jsonl")
        objs = [json.loads(line) for line in outj.splitlines()]
        self.assertEqual(len(objs), len(rows), "jsonl rows")
        for r, o in zip(rows, objs):
            for k, v in o.items():
                if float(r[k]) != v:
                    self.fail("csv and jsonl differ at %s %s" % (r["F"], k))
        self.assertEqual(float(rows[-1]["F"]), 3 + 54 * 0.5, "last point of the range")

    def test_sweep_plot_line(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "s.svg")
            rc, _, err = run("sweep", *CASE, "--coax-m", "10", "--freq-mhz", "1:30:0.01", "--plot", path)
            self.assertEqual(rc, 0, "sweep --plot exit code: " + err)
            classes, texts = svg_classes(self, path)
            for series in ("series-u3", "series-swr"):
                paths = classes.get(series, [])
                self.assertTrue(len(paths) == 1 and paths[0].get("d", "").count("L") > 100, series + " drawn")
            bands = {b.get("data-band") for b in classes.get("band", [])}
            self.assertTrue({"160", "80", "40", "20", "10"} <= bands and "6" not in bands, "bands shaded: %s" % bands)
            self.assertTrue("40 m" in texts and "Frequency (MHz)" in texts, "band labels and x axis label")
            self.assertTrue(any("U3" in t and "%" in t for t in texts) and any(t.startswith("SWR") for t in texts),
                            "y axis labels")

    def test_sweep_plot_of_a_spot_list(self):
        # The rows in the order given, the line drawn left to right.
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "s.svg")
            rc, out, err = run("sweep", *CASE, "--coax-m", "10", "--freq-mhz", "14.2,3.6,7.1", "--plot", path)
            self.assertEqual(rc, 0, "spot list --plot exit code: " + err)
            self.assertEqual([float(r["F"]) for r in csv.DictReader(io.StringIO(out))], [14.2, 3.6, 7.1],
                             "spot rows in order")
            classes, _ = svg_classes(self, path)
            for series in ("series-u3", "series-swr", "series-i3"):
                d = classes.get(series, [{}])[0].get("d", "")
                xs = [float(p.split()[0]) for p in d.replace("M", "L").split("L") if p.strip()]
                self.assertTrue(len(xs) == 3 and xs == sorted(xs) and xs[0] == 80 and xs[-1] == 850,
                                series + " left to right across the axis: %s" % xs)

    def test_sweep_plot_heatmap(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "h.svg")
            rc, out, _ = run("sweep", *CASE, "--coax-m", "5:30:0.5", "--freq-mhz", "1:30:0.1", "--plot", path)
            self.assertEqual(rc, 0, "2-D sweep exit code")
            self.assertEqual(out.count("\n"), 1 + 51 * 291, "2-D sweep rows")
            classes, texts = svg_classes(self, path)
            self.assertEqual(len(classes.get("heatmap", [])), 1, "heat map group")
            self.assertGreater(len(list(classes["heatmap"][0])), 100, "heat map cells")
            self.assertIn("Coax length = antenna height (m)", texts, "coax axis label")

    def test_bands_advise_choke_json(self):
        rc, out, _ = run("bands", *CASE, "--coax-m", "10", "--bands", "40,17", "--json")
        d = json.loads(out)
        self.assertTrue(rc == 0 and [b["band"] for b in d["bands"]] == ["40", "17"], "bands json")
        self.assertTrue(any(r["f"] > 18.168 for r in d["bands"][1]["resonances"]),
                        "17 m resonance just above the band")
        rc, out, _ = run("advise", *CASE, "--coax-m", "5:30:0.5", "--bands", "40,20", "--top", "3", "--json")
        d = json.loads(out)
        self.assertTrue(rc == 0 and len(d["lengths"]) == 3 and "antenna height" in d["note"], "advise json")
        rc, out, _ = run("choke", *CASE, "--coax-m", "10", "--freq-mhz", "7:7.2:0.1", "--target-u3", "1")
        rows = list(csv.DictReader(io.StringIO(out)))
        self.assertTrue(rc == 0 and len(rows) == 3 and all(float(r["U3"]) <= 1 for r in rows),
                        "choke --target-u3 rows")

    def test_bad_input(self):
        sweep = ("sweep", *CASE, "--coax-m", "10")
        cases = [
            ("calc", *CASE, "--coax-m", "10"),
            ("calc", *CASE, "--coax-m", "ten", "--freq-mhz", "7"),
            (*sweep, "--freq-mhz", "1:30:0"),
            (*sweep, "--freq-mhz", "30:1:1"),
            ("bands", *CASE, "--coax-m", "10", "--bands", "11"),
            ("advise", *CASE, "--coax-m", "5:30:-1"),
            ("nosuch",),
        ]
        for args in cases:
            with self.subTest(args=" ".join(args)):
                rc, out, err = run(*args)
                self.assertTrue(rc == 2 and out == "" and err.count("\n") == 1 and err.endswith("\n"),
                                "bad input -> rc %d, out %r, err %r" % (rc, out[:40], err))

    def test_routes(self):
        """The antenna height apart from the coax length: every route meets the straight braid at C = H, a
        longer coax moves the braid's resonance, and the figures along the route are appended."""
        base = ("calc", *CASE, "--freq-mhz", "7.1", "--json")
        _, down, _ = run(*base, "--coax-m", "10")
        d0 = json.loads(down)
        for route in ("ground", "slope"):
            with self.subTest(route=route):
                rc, out, err = run(*base, "--coax-m", "10", "--height-m", "10", "--route", route)
                self.assertTrue(rc == 0 and json.loads(out) == d0, "at C = H it is the straight braid")
                self.assertEqual("caution" in err, route == "slope", "the caution on U3 only for a slope: %r" % err)
        rc, out, err = run(*base, "--coax-m", "21.13", "--height-m", "10", "--route", "ground")
        g = json.loads(out)
        self.assertTrue(rc == 0 and g["H"] == 10 and g["I3"] > 10 * d0["I3"],
                        "ground route: a half-wave coax at 10 m takes the braid current (I3 %r against %r)"
                        % (g.get("I3"), d0["I3"]))
        self.assertTrue(g["I3MAX"] >= g["I3"] and 0 <= g["S_I3MAX"] <= 21.13 and g["I_SHACK"] <= g["I3MAX"],
                        "ground route: I3MAX, where and I_SHACK")
        rc, out, _ = run("sweep", *CASE, "--freq-mhz", "7.1", "--coax-m", "10:30:10", "--height-m", "10", "--route",
                         "ground")
        rows = list(csv.DictReader(io.StringIO(out)))
        self.assertTrue(rc == 0 and [float(r["C"]) for r in rows] == [10, 20, 30] and "I_SHACK" in rows[0],
                        "sweep of the coax length at a fixed height")
        rc, out, _ = run("bands", *CASE, "--coax-m", "25", "--height-m", "10", "--route", "ground", "--bands", "40,20",
                         "--json")
        d = json.loads(out)
        self.assertTrue(rc == 0 and all(b["worst_i3max"] >= b["worst_i3"] > 0 for b in d["bands"]),
                        "bands: the worst I3MAX per band, never below the worst I3")
        rc, out, _ = run("advise", *CASE, "--height-m", "8", "--route", "ground", "--coax-m", "8:40:0.5", "--bands",
                         "40", "--top", "2", "--json")
        d = json.loads(out)
        self.assertTrue(rc == 0 and all(x["coax_m"] >= 8 for x in d["lengths"]) and "worst_i3max" in d["lengths"][0],
                        "advise at a fixed height")
        rc, out, _ = run("choke", *CASE, "--coax-m", "20", "--height-m", "10", "--route", "ground", "--freq-mhz", "7.1",
                         "--choke-r", "1000", "--choke-at-m", "10.56", "--json")
        d = json.loads(out)
        self.assertTrue(rc == 0 and d["with"]["I3MAX"] != d["without"]["I3MAX"], "a choke a quarter wave down")
        for args in [("calc", *CASE, "--freq-mhz", "7.1", "--coax-m", "12", "--height-m", "10"),
                     ("calc", *CASE, "--freq-mhz", "7.1", "--coax-m", "8", "--height-m", "10", "--route", "slope"),
                     ("calc", *CASE, "--freq-mhz", "7.1", "--coax-m", "12", "--route", "uphill"),
                     ("choke", *CASE, "--freq-mhz", "7.1", "--coax-m", "12", "--choke-at-m", "13")]:
            with self.subTest(refused=" ".join(args[-4:])):
                rc, out, err = run(*args)
                self.assertTrue(rc == 2 and out == "" and err.count("\n") == 1, "refused -> %d %r" % (rc, err))

    def test_help_and_version(self):
        for sub in ("calc", "sweep", "bands", "advise", "choke"):
            rc, out, _ = run(sub, "--help")
            self.assertTrue(rc == 0 and "Example:" in out, sub + " --help")
        rc, out, _ = run("--version")
        self.assertTrue(rc == 0 and out.startswith("coaxleak-cli "), "--version")

if __name__ == "__main__":
    unittest.main(verbosity=2)
