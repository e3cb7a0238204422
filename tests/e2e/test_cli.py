"""coaxleak-cli as a user runs it: outputs that parse, an SVG a browser can
read, and exit code 2 with one stderr line and nothing on stdout for bad input."""
import csv
import io
import json
import math
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

BIN = os.path.join(os.environ.get("COAXLEAK_BINARY_DIR", "build"), "src", "cli", "coaxleak-cli")
CASE = ["--length-m", "20", "--wire-mm", "2", "--braid-mm", "6.4", "--ground-ohm", "10"]
SVG = "{http://www.w3.org/2000/svg}"
failures = []


def run(*args):
    p = subprocess.run([BIN, *args], capture_output=True, text=True, timeout=120)
    return p.returncode, p.stdout, p.stderr


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def test_calc_json():
    rc, out, err = run("calc", *CASE, "--coax-m", "10", "--freq-mhz", "7.1", "--json")
    check(rc == 0, "calc --json exit code")
    d = json.loads(out)
    keys = list(d)
    check(keys[0] == "L" and keys[-6] == "SWR" and keys[-5:] == ["TX_LOSS_DB", "RX_LOSS_S", "I3MAX", "S_I3MAX",
                                                                  "I_SHACK"], "calc key order")
    check(len(keys) == 45, "calc has every field: %d" % len(keys))
    # The worked example of the model to nine digits.
    for k, v in {"RIN1": 29.9774832, "XCOAX": 2005.15792, "U3": 1.24834543, "I2": 1.00123282}.items():
        check(abs(d[k] - v) <= 1e-8 * abs(v), "calc %s = %r" % (k, d[k]))
    check(d["TX_LOSS_DB"] == 4.343 * math.log(100 / d["U3"]), "transmitting loss from U3")


def test_sweep_csv_and_jsonl_agree():
    common = ("sweep", *CASE, "--coax-m", "10", "--freq-mhz", "3:30:0.5")
    rc, out, _ = run(*common)
    check(rc == 0, "sweep csv exit code")
    rows = list(csv.DictReader(io.StringIO(out)))
    check(len(rows) == 55, "sweep csv rows: %d" % len(rows))
    rc, outj, _ = run(*common, "--jsonl")
    objs = [json.loads(line) for line in outj.splitlines()]
    check(len(objs) == len(rows), "jsonl rows")
    for r, o in zip(rows, objs):
        for k, v in o.items():
            if float(r[k]) != v:
                check(False, "csv and jsonl differ at %s %s" % (r["F"], k))
                return
    check(float(rows[-1]["F"]) == 3 + 54 * 0.5, "last point of the range")


def svg_classes(path):
    root = ET.parse(path).getroot()
    check(root.tag == SVG + "svg", "svg root element")
    classes = {}
    for el in root.iter():
        c = el.get("class")
        if c:
            classes.setdefault(c, []).append(el)
    texts = [t.text or "" for t in root.iter(SVG + "text")]
    return classes, texts


def test_sweep_plot_line():
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "s.svg")
        rc, _, err = run("sweep", *CASE, "--coax-m", "10", "--freq-mhz", "1:30:0.01", "--plot", path)
        check(rc == 0, "sweep --plot exit code: " + err)
        classes, texts = svg_classes(path)
        for series in ("series-u3", "series-swr"):
            paths = classes.get(series, [])
            check(len(paths) == 1 and paths[0].get("d", "").count("L") > 100, series + " drawn")
        bands = {b.get("data-band") for b in classes.get("band", [])}
        check({"160", "80", "40", "20", "10"} <= bands and "6" not in bands, "bands shaded: %s" % bands)
        check("40 m" in texts and "Frequency (MHz)" in texts, "band labels and x axis label")
        check(any("U3" in t and "%" in t for t in texts) and any(t.startswith("SWR") for t in texts), "y axis labels")


def test_sweep_plot_of_a_spot_list():
    # The rows in the order given, the line drawn left to right.
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "s.svg")
        rc, out, err = run("sweep", *CASE, "--coax-m", "10", "--freq-mhz", "14.2,3.6,7.1", "--plot", path)
        check(rc == 0, "spot list --plot exit code: " + err)
        check([float(r["F"]) for r in csv.DictReader(io.StringIO(out))] == [14.2, 3.6, 7.1], "spot rows in order")
        classes, _ = svg_classes(path)
        for series in ("series-u3", "series-swr", "series-i3"):
            d = classes.get(series, [{}])[0].get("d", "")
            xs = [float(p.split()[0]) for p in d.replace("M", "L").split("L") if p.strip()]
            check(len(xs) == 3 and xs == sorted(xs) and xs[0] == 80 and xs[-1] == 850,
                  series + " left to right across the axis: %s" % xs)


def test_sweep_plot_heatmap():
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "h.svg")
        rc, out, _ = run("sweep", *CASE, "--coax-m", "5:30:0.5", "--freq-mhz", "1:30:0.1", "--plot", path)
        check(rc == 0, "2-D sweep exit code")
        check(out.count("\n") == 1 + 51 * 291, "2-D sweep rows")
        classes, texts = svg_classes(path)
        check(len(classes.get("heatmap", [])) == 1, "heat map group")
        check(len(list(classes["heatmap"][0])) > 100, "heat map cells")
        check("Coax length = antenna height (m)" in texts, "coax axis label")


def test_bands_advise_choke_json():
    rc, out, _ = run("bands", *CASE, "--coax-m", "10", "--bands", "40,17", "--json")
    d = json.loads(out)
    check(rc == 0 and [b["band"] for b in d["bands"]] == ["40", "17"], "bands json")
    check(any(r["f"] > 18.168 for r in d["bands"][1]["resonances"]), "17 m resonance just above the band")
    rc, out, _ = run("advise", *CASE, "--coax-m", "5:30:0.5", "--bands", "40,20", "--top", "3", "--json")
    d = json.loads(out)
    check(rc == 0 and len(d["lengths"]) == 3 and "antenna height" in d["note"], "advise json")
    rc, out, _ = run("choke", *CASE, "--coax-m", "10", "--freq-mhz", "7:7.2:0.1", "--target-u3", "1")
    rows = list(csv.DictReader(io.StringIO(out)))
    check(rc == 0 and len(rows) == 3 and all(float(r["U3"]) <= 1 for r in rows), "choke --target-u3 rows")


def test_bad_input():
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
        rc, out, err = run(*args)
        check(rc == 2 and out == "" and err.count("\n") == 1 and err.endswith("\n"),
              "bad input %s -> rc %d, out %r, err %r" % (" ".join(args), rc, out[:40], err))


def test_routes():
    """The antenna height apart from the coax length: every route meets the straight braid at C = H, a
    longer coax moves the braid's resonance, and the figures along the route are appended."""
    base = ("calc", *CASE, "--freq-mhz", "7.1", "--json")
    _, down, _ = run(*base, "--coax-m", "10")
    d0 = json.loads(down)
    for route in ("ground", "slope"):
        rc, out, err = run(*base, "--coax-m", "10", "--height-m", "10", "--route", route)
        check(rc == 0 and json.loads(out) == d0, "route %s at C = H is the straight braid" % route)
        check(("caution" in err) == (route == "slope"), "route %s: the caution on U3 only for a slope: %r"
              % (route, err))
    rc, out, err = run(*base, "--coax-m", "21.13", "--height-m", "10", "--route", "ground")
    g = json.loads(out)
    check(rc == 0 and g["H"] == 10 and g["I3"] > 10 * d0["I3"], "ground route: a half-wave coax at 10 m takes "
          "the braid current (I3 %r against %r)" % (g.get("I3"), d0["I3"]))
    check(g["I3MAX"] >= g["I3"] and 0 <= g["S_I3MAX"] <= 21.13 and g["I_SHACK"] <= g["I3MAX"],
          "ground route: I3MAX, where and I_SHACK")
    rc, out, _ = run("sweep", *CASE, "--freq-mhz", "7.1", "--coax-m", "10:30:10", "--height-m", "10", "--route",
                     "ground")
    rows = list(csv.DictReader(io.StringIO(out)))
    check(rc == 0 and [float(r["C"]) for r in rows] == [10, 20, 30] and "I_SHACK" in rows[0],
          "sweep of the coax length at a fixed height")
    rc, out, _ = run("bands", *CASE, "--coax-m", "25", "--height-m", "10", "--route", "ground", "--bands", "40,20",
                     "--json")
    d = json.loads(out)
    check(rc == 0 and all(b["worst_i3max"] >= b["worst_i3"] > 0 for b in d["bands"]),
          "bands: the worst I3MAX per band, never below the worst I3")
    rc, out, _ = run("advise", *CASE, "--height-m", "8", "--route", "ground", "--coax-m", "8:40:0.5", "--bands",
                     "40", "--top", "2", "--json")
    d = json.loads(out)
    check(rc == 0 and all(x["coax_m"] >= 8 for x in d["lengths"]) and "worst_i3max" in d["lengths"][0],
          "advise at a fixed height")
    rc, out, _ = run("choke", *CASE, "--coax-m", "20", "--height-m", "10", "--route", "ground", "--freq-mhz", "7.1",
                     "--choke-r", "1000", "--choke-at-m", "10.56", "--json")
    d = json.loads(out)
    check(rc == 0 and d["with"]["I3MAX"] != d["without"]["I3MAX"], "a choke a quarter wave down")
    for args in [("calc", *CASE, "--freq-mhz", "7.1", "--coax-m", "12", "--height-m", "10"),
                 ("calc", *CASE, "--freq-mhz", "7.1", "--coax-m", "8", "--height-m", "10", "--route", "slope"),
                 ("calc", *CASE, "--freq-mhz", "7.1", "--coax-m", "12", "--route", "uphill"),
                 ("choke", *CASE, "--freq-mhz", "7.1", "--coax-m", "12", "--choke-at-m", "13")]:
        rc, out, err = run(*args)
        check(rc == 2 and out == "" and err.count("\n") == 1, "refused: %s -> %d %r" % (" ".join(args[-4:]), rc, err))


def test_help_and_version():
    for sub in ("calc", "sweep", "bands", "advise", "choke"):
        rc, out, _ = run(sub, "--help")
        check(rc == 0 and "Example:" in out, sub + " --help")
    rc, out, _ = run("--version")
    check(rc == 0 and out.startswith("coaxleak-cli "), "--version")


if __name__ == "__main__":
    if not os.path.exists(BIN):
        print("coaxleak-cli not built at", BIN, file=sys.stderr)
        sys.exit(1)
    for name, fn in sorted(globals().items()):
        if name.startswith("test_") and callable(fn):
            fn()
    sys.exit(1 if failures else 0)
