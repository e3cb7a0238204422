// SPDX-License-Identifier: GPL-3.0-or-later
// The feedline panel beside the screen: its controls (route, antenna height,
// run height, choke, the SWR's feedline, metres or feet), what they say as
// numbers for the program's panel entry, the figures it sends back (each an
// element with data-field, the key of coaxleak-cli calc --json, and
// data-value, the figure's shortest exact text) and the share link's
// fragment. Every figure comes from the program; this file only reads the
// controls and writes what it is given.
"use strict";

var CoaxleakPanel = (function () {
  var FOOT = 0.3048;
  var ROUTES = { down: 0, ground: 1, slope: 2 };
  // The length controls (shown in the chosen unit, kept in metres).
  var LENGTHS = ["height-m", "run-height-m", "choke-at-m"];
  var CONTROLS = ["route", "height-m", "run-height-m", "choke-at-m", "choke-r", "choke-x", "z0"];
  var NUMBER = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

  var $ = function (id) { return document.getElementById(id); };
  var figuresEl = $("figures");
  var form = $("feedline-form");
  var unitsEl = $("units");
  var changed = function () {};
  var shownNames = "";   // the names the figure list was built for
  var cells = {};        // name -> { value, caution } elements

  // A number typed in a control: null when empty, NaN when not a number.
  function read(id) {
    var t = $(id).value.trim();
    if (t === "") return null;
    return NUMBER.test(t) ? Number(t) : NaN;
  }
  function toMetres(v) { return unitsEl.value === "ft" ? v * FOOT : v; }

  // The feedline impedance: "" (as the screen), R, R+jX or R-jX.
  function readZ0() {
    var t = $("z0").value.replace(/\s+/g, "");
    if (t === "") return { given: false, r: 75, x: -2 };
    var m = /^([^j]*?)(?:([+-])j(.+))?$/.exec(t);
    if (!m || !NUMBER.test(m[1]) || (m[3] !== undefined && !NUMBER.test(m[3])) || (m[3] && /^[+-]/.test(m[3]))) {
      return null;
    }
    return { given: true, r: Number(m[1]), x: m[3] === undefined ? 0 : (m[2] === "-" ? -1 : 1) * Number(m[3]) };
  }

  function refuse(id, message) {
    for (var i = 0; i < CONTROLS.length; i++) {
      var el = $(CONTROLS[i] + "-refused");
      if (el) el.textContent = CONTROLS[i] === id ? message : "";
      $(CONTROLS[i]).removeAttribute("aria-invalid");
    }
    if (id) $(id).setAttribute("aria-invalid", "true");
  }

  // The panel's settings as the program's entry takes them, or the control
  // that cannot be read.
  function settings() {
    var route = $("route").value;
    var v = {};
    for (var i = 0; i < LENGTHS.length; i++) {
      var n = read(LENGTHS[i]);
      if (n !== null && !isFinite(n)) return { refused: LENGTHS[i], message: "not a number" };
      v[LENGTHS[i]] = n === null ? null : toMetres(n);
    }
    var r = read("choke-r"), x = read("choke-x");
    if (r !== null && !isFinite(r)) return { refused: "choke-r", message: "not a number" };
    if (x !== null && !isFinite(x)) return { refused: "choke-x", message: "not a number" };
    var z0 = readZ0();
    if (!z0) return { refused: "z0", message: "an impedance R, R+jX or R-jX in ohms (e.g. 50, 75-j2)" };
    var choke = v["choke-at-m"] !== null || r !== null || x !== null;
    var args = [ROUTES[route] || 0, v["height-m"] === null ? NaN : v["height-m"],
                v["run-height-m"] === null ? 0.3 : v["run-height-m"], choke ? 1 : 0,
                v["choke-at-m"] || 0, r || 0, x || 0, z0.given ? 1 : 0, z0.r, z0.x,
                $("junction").value === "field" ? 1 : 2];
    return { args: args, key: args.join(" "), z0: z0, choke: choke };
  }

  // V as coaxleak-cli writes a figure: the shortest digits that read back
  // as V, in the plain form unless the exponent form (two exponent digits at
  // least) is shorter; nan, inf, -inf where it is not finite.
  function shortest(v) {
    if (isNaN(v)) return "nan";
    if (!isFinite(v)) return v > 0 ? "inf" : "-inf";
    if (v === 0) return Object.is(v, -0) ? "-0" : "0";
    var m = /^(-?)(\d)(?:\.(\d+))?e([+-])(\d+)$/.exec(v.toExponential());
    var sign = m[1], digits = m[2] + (m[3] || ""), exp = Number(m[4] + m[5]);
    var sci = sign + digits[0] + (digits.length > 1 ? "." + digits.slice(1) : "") + "e" + m[4] +
      (m[5].length < 2 ? "0" : "") + m[5];
    var fixed;
    if (exp >= digits.length - 1) fixed = digits + "0".repeat(exp - digits.length + 1);
    else if (exp >= 0) fixed = digits.slice(0, exp + 1) + "." + digits.slice(exp + 1);
    else fixed = "0." + "0".repeat(-exp - 1) + digits;
    fixed = sign + fixed;
    return fixed.length <= sci.length ? fixed : sci;
  }

  function fmt(text) {
    var v = Number(text);
    if (!isFinite(v)) return text === "inf" ? "\u221e" : text === "-inf" ? "-\u221e" : "n/a";
    if (v !== 0 && (Math.abs(v) >= 1e6 || Math.abs(v) < 1e-4)) return v.toExponential(3).replace("e+", "E+").replace("e-", "E-");
    var s = v.toPrecision(4);
    return s.indexOf(".") < 0 ? s : s.replace(/0+$/, "").replace(/\.$/, "");
  }

  function label(name, z0) {
    if (name === "SWR") return "SWR on 75 \u2212 j2 ohms, the screen's line";
    if (name === "SWR_Z0") {
      return "SWR on " + z0.r + (z0.x ? (z0.x < 0 ? " \u2212 j" : " + j") + Math.abs(z0.x) : "") + " ohms";
    }
    return name;
  }

  function build(shown, z0) {
    figuresEl.textContent = "";
    cells = {};
    for (var i = 0; i < shown.length; i++) {
      var name = shown[i][0];
      var row = document.createElement("div");
      row.className = "figure";
      var dt = document.createElement("dt");
      var abbr = document.createElement("span");
      abbr.className = "name";
      abbr.textContent = label(name, z0);
      var what = document.createElement("span");
      what.className = "meaning";
      what.textContent = shown[i][2];
      dt.appendChild(abbr);
      dt.appendChild(document.createTextNode(" "));
      dt.appendChild(what);
      var dd = document.createElement("dd");
      var value = document.createElement("span");
      value.className = "value";
      value.setAttribute("data-field", name);
      var unit = document.createElement("span");
      unit.className = "unit";
      unit.textContent = " " + shown[i][1];
      var caution = document.createElement("span");
      caution.className = "caution";
      dd.appendChild(value);
      dd.appendChild(unit);
      dd.appendChild(caution);
      row.appendChild(dt);
      row.appendChild(dd);
      figuresEl.appendChild(row);
      cells[name] = { value: value, caution: caution };
    }
  }

  // The program's answer for the settings S: the figures, or a refusal
  // (the figures shown stay as they were).
  function show(answer, s) {
    if (answer.none) {
      refuse(null);
      return;
    }
    if (answer.refused) {
      refuse(answer.refused, answer.message);
      return;
    }
    refuse(null);
    var names = answer.shown.map(function (x) { return x[0]; }).join(" ") + "|" + (s.z0.given ? s.z0.r + "," + s.z0.x : "");
    if (names !== shownNames) {
      build(answer.shown, s.z0);
      shownNames = names;
    }
    for (var name in cells) {
      var text = answer.figures[name] === undefined ? "nan" : answer.figures[name];
      var c = cells[name];
      if (c.value.getAttribute("data-value") !== text) {
        c.value.setAttribute("data-value", text);
        c.value.textContent = fmt(text);
      }
      var caution = answer.cautions[name] || "";
      if (c.caution.textContent !== caution) c.caution.textContent = caution;
      c.caution.hidden = caution === "";
    }
  }

  // Metres or feet: the lengths typed so far are converted, the labels follow.
  var unitShown = "m";
  function units() {
    var to = unitsEl.value;
    if (to !== unitShown) {
      for (var i = 0; i < LENGTHS.length; i++) {
        var n = read(LENGTHS[i]);
        if (n !== null && isFinite(n)) {
          var m = unitShown === "ft" ? n * FOOT : n;
          $(LENGTHS[i]).value = String(Number((to === "ft" ? m / FOOT : m).toPrecision(10)));
        }
      }
      unitShown = to;
    }
    var spans = document.querySelectorAll("[data-length]");
    for (var j = 0; j < spans.length; j++) spans[j].textContent = to === "ft" ? "ft" : "m";
    $("run-height-m").placeholder = to === "ft" ? "1 ft" : "0.3 m";
  }

  function routeShown() {
    var ground = $("route").value === "ground";
    var rows = document.querySelectorAll("[data-route]");
    for (var i = 0; i < rows.length; i++) rows[i].hidden = rows[i].getAttribute("data-route") !== $("route").value;
    return ground;
  }

  form.addEventListener("input", function (e) {
    if (e.target === unitsEl) units();
    routeShown();
    changed();
  });
  form.addEventListener("change", function (e) {
    if (e.target === unitsEl) units();
    routeShown();
    changed();
  });
  form.addEventListener("submit", function (e) { e.preventDefault(); });
  units();
  routeShown();

  // ------------------------------------------------------------- sharing
  var INPUTS = ["A", "B", "C", "D", "E", "F"];

  // The fragment for the six inputs INPUTS (or null) and the panel as set.
  function fragment(inputs) {
    var parts = [];
    if (inputs) for (var i = 0; i < 6; i++) parts.push(INPUTS[i] + "=" + String(inputs[i]));
    var s = settings();
    if (!s.args) return parts.join("&");
    var a = s.args;
    parts.push("route=" + $("route").value);
    if (!isNaN(a[1])) parts.push("height=" + String(a[1]));
    if ($("route").value === "ground" && read("run-height-m") !== null) parts.push("run=" + String(a[2]));
    if (a[3]) parts.push("at=" + String(a[4]), "r=" + String(a[5]), "x=" + String(a[6]));
    if (a[7]) parts.push("z0r=" + String(a[8]), "z0x=" + String(a[9]));
    if (a[10] === 1) parts.push("junction=field");
    return parts.join("&");
  }

  // The fragment TEXT read as numbers only: { inputs: [six texts] or null,
  // set() to put the panel's values in }, or null when anything in it is
  // not what a share link holds.
  function readFragment(text) {
    var v = {};
    var pairs = text.replace(/^#/, "").split("&");
    for (var i = 0; i < pairs.length; i++) {
      var m = /^([A-Za-z0-9]+)=(.*)$/.exec(pairs[i]);
      if (!m || v[m[1]] !== undefined) return null;
      var key = m[1], val;
      try {
        val = decodeURIComponent(m[2]);
      } catch (e) {
        return null;
      }
      if (key === "route") {
        if (!Object.prototype.hasOwnProperty.call(ROUTES, val)) return null;
      } else if (key === "junction") {
        if (val !== "screen" && val !== "field") return null;
      } else if (["A", "B", "C", "D", "E", "F", "height", "run", "at", "r", "x", "z0r", "z0x"].indexOf(key) < 0 ||
                 !NUMBER.test(val) || !isFinite(Number(val))) {
        return null;
      }
      v[key] = val;
    }
    var have = INPUTS.filter(function (k) { return v[k] !== undefined; }).length;
    if (have !== 0 && have !== 6) return null;
    if ((v.at !== undefined) !== (v.r !== undefined) || (v.r !== undefined) !== (v.x !== undefined)) return null;
    if ((v.z0r !== undefined) !== (v.z0x !== undefined)) return null;
    return {
      inputs: have ? INPUTS.map(function (k) { return v[k]; }) : null,
      set: function () {
        unitsEl.value = "m";
        units();
        $("route").value = v.route || "down";
        $("junction").value = v.junction || "screen";
        $("height-m").value = v.height !== undefined ? v.height : "";
        $("run-height-m").value = v.run !== undefined ? v.run : "";
        $("choke-at-m").value = v.at !== undefined ? v.at : "";
        $("choke-r").value = v.r !== undefined ? v.r : "";
        $("choke-x").value = v.x !== undefined ? v.x : "";
        var x = v.z0x !== undefined ? Number(v.z0x) : 0;
        $("z0").value = v.z0r !== undefined ? v.z0r + (x ? (x < 0 ? "-j" : "+j") + String(Math.abs(x)) : "") : "";
        routeShown();
      },
    };
  }

  return {
    settings: settings,
    shortest: shortest,
    show: show,
    refuse: refuse,
    fragment: fragment,
    readFragment: readFragment,
    onChange: function (f) { changed = f; },
  };
})();
