// SPDX-License-Identifier: GPL-3.0-or-later
// The browser edition in a real browser engine (engines.js: chromium,
// firefox or webkit, one a run): the golden screens reached by the key
// scripts the in-process session tests play, every key of the PC table, the
// endings and restarts, printing, the key pad, the live plot against
// coaxleak-cli, and the single file opened from file://. Where the engines
// differ (engines.js DIFFERENCES), the tests check each engine for what it
// does.
//
// Environment: COAXLEAK_SITE (build-web/site), COAXLEAK_SOURCE_DIR,
// COAXLEAK_CLI (the native coaxleak-cli), NODE_PATH (node_modules);
// COAXLEAK_BROWSER, the engine (default chromium; webkit needs an X display:
// xvfb-run); COAXLEAK_ONLY, if set, a pattern of the test names to run.
"use strict";

const assert = require("assert");
const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const web = require("./weblib");
const { DIFFERENCES, STANDARD_KEY_VALUES } = require("./engines");

const SITE = process.env.COAXLEAK_SITE;
const SOURCE = process.env.COAXLEAK_SOURCE_DIR;
const CLI = process.env.COAXLEAK_CLI;
const EXAMPLE1 = "E20\r2\r10\r6.4\r10\r7.1\r";

const tests = [];
function test(name, body) { tests.push({ name, body }); }

async function expectGolden(page, name, context) {
  const diff = web.compareScreen(await web.readScreen(page), web.loadGolden(SOURCE, name));
  assert.strictEqual(diff, null, (context || "") + " golden " + name + ": " + diff);
}

async function exitCode(page) {
  return page.evaluate(() => document.getElementById("screen").dataset.exitCode);
}

// The box of the element SELECTOR in the page's coordinates.
function boxOf(page, selector) {
  return page.evaluate((s) => {
    const r = document.querySelector(s).getBoundingClientRect();
    return { x: r.left + scrollX, y: r.top + scrollY, w: r.width, h: r.height };
  }, selector);
}

// ------------------------------------------------------------- goldens

test("every golden screen, reached by the session tests' key scripts", async ({ page, url }) => {
  const scripts = web.goldenScripts(SOURCE);
  assert.ok(scripts.length >= 15);
  for (const s of scripts) {
    await web.open(page, url);
    await web.press(page, s.keys);
    const where = s.golden + "\t" + s.text;
    assert.strictEqual(await exitCode(page), s.quits ? "0" : undefined, where);
    await expectGolden(page, s.golden, where);
  }
});

test("only the rows that changed are drawn again", async ({ page, url }) => {
  await web.open(page, url);
  await web.play(page, EXAMPLE1);
  for (const key of ["6", "A", "2"]) {
    const before = await web.readScreen(page);
    await page.evaluate(() => {
      for (const row of document.getElementById("screen").children) row.firstChild.coaxleakOld = true;
    });
    await web.play(page, key);
    const after = await web.readScreen(page);
    const redrawn = await page.evaluate(() => Array.from(document.getElementById("screen").children,
                                                          (row) => !row.firstChild.coaxleakOld));
    for (let r = 0; r < 25; r++) {
      const rowCursor = (s) => s.cursor.endsWith("," + (r + 1));
      const moved = before.cursor !== after.cursor && (rowCursor(before) || rowCursor(after));
      const changed = before.text[r] !== after.text[r] || before.fg[r] !== after.fg[r] ||
                      before.bg[r] !== after.bg[r] || moved;
      assert.strictEqual(redrawn[r], changed, "key " + key + ", row " + (r + 1));
    }
    assert.ok(redrawn.includes(true) && redrawn.includes(false), "key " + key + ": " + redrawn);
  }
});

// --------------------------------------------------------------- keys

test("every key of the PC table reaches the program, the browser's default action prevented",
     async ({ page, url, browser }) => {
  // The notes screen waits for any key; so does the program after each of
  // these at the introduction, which only Q, E, F and Ctrl-C leave.
  await web.open(page, url);
  await page.evaluate(() => {
    window.prevented = [];
    window.keyValues = [];
    window.addEventListener("keydown", (e) => {
      window.prevented.push(e.defaultPrevented);
      if (!/^(Shift|Control|Alt)$/.test(e.key)) window.keyValues.push(e.key);
    });
  });
  // The keys some engine gives another key value for: what this one gives.
  const odd = new Set(Object.values(DIFFERENCES).flatMap((d) => Object.keys(d.keyValues)));
  const values = {};
  const table = web.keyTable(SOURCE);
  const wrong = [];
  for (const [key, code] of table) {
    const before = await page.evaluate(() => [window.coaxleakPage.sent.count, window.prevented.length]);
    await page.keyboard.press(key);
    await web.settle(page);
    const [sent, prevented, value] = await page.evaluate(([n, m]) => [window.coaxleakPage.sent.since(n),
                                                                   window.prevented.slice(m),
                                                                   window.keyValues[window.keyValues.length - 1]],
                                                                  before);
    if (odd.has(key)) values[key] = value;
    if (sent.length !== 1 || sent[0] !== code || prevented.indexOf(true) < 0) {
      wrong.push(key + ": sent " + JSON.stringify(sent) + ", expected " + code + ", prevented " + prevented);
    }
    // Keys that leave the introduction: back to it.
    const ended = await exitCode(page);
    if (ended !== undefined) {
      await page.keyboard.press("x");
      await web.settle(page);
    }
  }
  assert.deepStrictEqual(wrong, []);
  assert.ok(table.length > 150);
  const want = {};
  for (const k of odd) want[k] = browser.differences.keyValues[k] || STANDARD_KEY_VALUES[k];
  assert.deepStrictEqual(values, want, "the key values that differ between engines");
});

test("keys without a character act by their scan code, as in the terminal: F3 is =, PgDn is Q",
     async ({ page, url }) => {
  await web.open(page, url);
  await web.play(page, EXAMPLE1);
  await page.keyboard.press("F3");
  await web.settle(page);
  await expectGolden(page, "fast_up", "after F3");
  await page.keyboard.press("PageDown");
  await page.waitForFunction(() => document.getElementById("screen").dataset.exitCode === "0");
  await expectGolden(page, "quit", "after PgDn");
});

test("keys reach the program's line editing: Backspace and Esc while typing a value", async ({ page, url }) => {
  await web.open(page, url);
  // "219" Backspace Backspace "0": 20; "99" Esc: the line wiped, then "2".
  await web.play(page, "E219");
  await page.keyboard.press("Backspace");
  await page.keyboard.press("Backspace");
  await web.play(page, "0\r99");
  await page.keyboard.press("Escape");
  await web.play(page, "2\r");
  await expectGolden(page, "entry_c", "after Backspace and Esc");
});

// ---------------------------------------------------------- endings

test("Ctrl-C and Ctrl-Break end the program with 255; any key starts it afresh", async ({ page, url }) => {
  await web.open(page, url);
  for (const brk of ["Control+c", "Control+Pause"]) {
    // As in the terminal: "^C" and a line end, which scrolls the one-row
    // prompt bar blank; the entry never finished.
    await web.play(page, "E12");
    await page.keyboard.press(brk);
    await page.waitForFunction(() => document.getElementById("screen").dataset.exitCode === "255");
    const after = await web.readScreen(page);
    assert.strictEqual(after.text[24], " ".repeat(80), brk);
    assert.strictEqual(after.bg[24], "4".repeat(80), brk);
    assert.strictEqual(after.text[0].substr(33, 8), " ".repeat(8), brk);
    assert.ok(await page.isVisible("#ended"));
    assert.match(await page.textContent("#ended"), /ended \(exit code 255\)/);
    await page.keyboard.press("Enter");
    await web.settle(page);
    assert.strictEqual(await exitCode(page), undefined);
    assert.ok(!(await page.isVisible("#ended")));
    await expectGolden(page, "intro", "after the restart");
  }
  // Fresh: the six values asked again, with empty fields.
  await web.play(page, "E");
  await expectGolden(page, "entry_a", "after the restart");
});

test("Q: the screen emptied, exit code 0, the button starts the program again", async ({ page, url }) => {
  await web.open(page, url);
  await web.play(page, EXAMPLE1 + "Q");
  await page.waitForFunction(() => document.getElementById("screen").dataset.exitCode === "0");
  await expectGolden(page, "quit");
  await page.click("#restart");
  await web.settle(page);
  assert.strictEqual(await exitCode(page), undefined);
  await expectGolden(page, "intro", "after the restart");
  await web.play(page, EXAMPLE1);
  await expectGolden(page, "example1", "the second run");
});

// ----------------------------------------------------------- printing

test("P: the print dialog asked for with the copy of the screen, which can be saved; the screen stays",
     async ({ page, url, browser }) => {
  await web.open(page, url);
  await page.evaluate(() => { window.printCalls = 0; window.print = () => { window.printCalls++; }; });
  await web.play(page, EXAMPLE1);
  const shown = (await web.readScreen(page)).text;
  await web.play(page, "P");
  await page.waitForFunction(() => window.printCalls === 1);
  await expectGolden(page, "example1", "after P");
  const copy = shown.map((r) => r.replace(/ +$/, "") + "\n").join("");
  const printed = await page.evaluate(() => window.coaxleakPage.printed);
  assert.deepStrictEqual(printed, [copy]);
  assert.strictEqual(await page.textContent("#print-copy"), copy);
  const saved = await page.evaluate(async () => {
    const a = document.getElementById("print-save");
    return [a.getAttribute("download"), await (await fetch(a.href)).text()];
  });
  assert.deepStrictEqual(saved, ["coaxleak-screen.txt", copy]);
  // Printed (the engine's print media, or where it cannot show one, the
  // page's print rules on the screen): the copy, then the panel's figures
  // and the two pictures, in that order down the page; not the screen or the
  // controls.
  await web.settlePictures(page);
  await page.emulateMedia({ media: "print" });
  assert.strictEqual(await page.evaluate(() => matchMedia("print").matches),
                     browser.differences.printMedia === "engine");
  assert.ok(!(await page.isVisible("#screen")));
  assert.ok(!(await page.isVisible("#feedline-form")));
  const tops = [];
  for (const id of ["#print-copy", "#figures", "#plot svg", "#profile"]) {
    assert.ok(await page.isVisible(id), id + " is not printed");
    tops.push((await boxOf(page, id)).y);
  }
  assert.deepStrictEqual(tops.slice().sort((x, y) => x - y), tops, "printed out of order: " + tops);
  await page.emulateMedia({ media: "screen" });
});

// ------------------------------------------------------------ key pad

test("the key pad, shown by itself on a touch screen, and the device keyboard's typing work the program on a 360-pixel phone",
     async ({ browser, url }) => {
  const page = await browser.newPage();
  try {
    // A phone's width, or the narrowest the engine's window can be.
    const phone = Math.max(360, browser.differences.minWidth);
    assert.strictEqual((await page.setViewportSize({ width: 360, height: 740 })).width, phone);
    // A touch screen: the key pad is there without asking. Where the engine
    // cannot be a touch screen, its button opens it.
    assert.strictEqual(await page.emulateTouch(true), browser.differences.touch);
    await web.open(page, url);
    assert.strictEqual(await page.evaluate(() => matchMedia("(pointer: coarse)").matches), browser.differences.touch);
    assert.strictEqual(await page.isVisible("#keypad"), browser.differences.touch);
    if (!browser.differences.touch) await page.click("#keypad-toggle");
    assert.ok(await page.isVisible("#keypad"));
    const pad = async (k) => { await page.click('#keypad button[data-key="' + k + '"]'); };
    await pad("E");
    for (const v of ["20", "2", "10"]) {
      for (const d of v) await pad(d);
      await pad("Enter");
    }
    // "6.4" needs the point: the device keyboard, through the typing field.
    await page.click("#type-numbers");
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), "typing");
    await page.keyboard.type("6.4");
    await pad("Enter");
    await pad("1");
    await pad("0");
    await pad("Enter");
    await page.keyboard.type("7.4");
    await pad("Backspace");
    await pad("1");
    await pad("Enter");
    await web.settle(page);
    await expectGolden(page, "example1", "through the key pad");
    await pad("2");
    await web.settle(page);
    await expectGolden(page, "vary_2", "key pad 2");
    // Nothing wider than the phone; the screen and the buttons fit.
    const fit = await page.evaluate(() => ({
      page: document.documentElement.scrollWidth,
      screen: document.getElementById("screen").getBoundingClientRect().right,
      smallest: Math.min(...Array.from(document.querySelectorAll("#keypad button")).map(
        (b) => Math.min(b.getBoundingClientRect().width, b.getBoundingClientRect().height))),
    }));
    assert.ok(fit.page <= phone && fit.screen <= phone, JSON.stringify(fit));
    assert.ok(fit.smallest >= 24, "key pad buttons too small: " + JSON.stringify(fit));
    await pad("Q");
    await page.waitForFunction(() => document.getElementById("screen").dataset.exitCode === "0");
    // Elsewhere its button opens and closes it.
    await page.emulateTouch(false);
    await page.reload();
    await web.settle(page);
    assert.ok(!(await page.isVisible("#keypad")));
    await page.click("#keypad-toggle");
    assert.ok(await page.isVisible("#keypad"));
  } finally {
    await page.close();
  }
});

// --------------------------------------------------------- live plot

function cliPlot(inputs, range) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "coaxleak-plot-"));
  try {
    const file = path.join(dir, "sweep.svg");
    const num = (v) => String(v);
    execFileSync(CLI, ["sweep", "--length-m", num(inputs[0]), "--wire-mm", num(inputs[1]),
                       "--coax-m", num(inputs[2]), "--braid-mm", num(inputs[3]), "--ground-ohm", num(inputs[4]),
                       "--freq-mhz", range, "--plot", file], { stdio: ["ignore", "ignore", "pipe"] });
    return fs.readFileSync(file, "utf8");
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The pictures are worked out in a worker of their own; where none can be
// started (?pictures=page asks for that), on the page between its events.
const PAINTERS = [["worker", ""], ["page", "?pictures=page"]];

async function expectPainter(page, where) {
  await page.waitForFunction(() => window.coaxleakPage.picturesIn !== undefined);
  const p = await page.evaluate(() => [window.coaxleakPage.picturesIn, window.coaxleakPage.picturesWhy || null]);
  assert.deepStrictEqual(p, [where, where === "page" ? "asked for" : null]);
}

for (const [where, query] of PAINTERS) {
test("the live plot is coaxleak-cli sweep's picture at the same inputs, after every key, changed in place (" +
     where + ")", async ({ page, url }) => {
  await web.open(page, url + query);
  await expectPainter(page, where);
  assert.strictEqual(await page.evaluate(() => window.coaxleakPage.plotSvg), null);
  assert.ok(await page.isVisible("#plot .placeholder"));
  await web.play(page, EXAMPLE1);
  await web.settlePictures(page);
  await page.evaluate(() => { document.querySelector("#plot svg").coaxleakFirst = true; });
  const seen = new Set();
  // Each key changes an input: L, L, C, C, D, E, F slowly, F fast twice.
  for (const key of ["", "2", "2", "4", "4", "6", "8", "0", "=", "="]) {
    if (key) await web.play(page, key);
    await web.settlePictures(page);
    const p = await page.evaluate(() => {
      const svg = document.querySelector("#plot svg");
      // The picture in the page, changed in place from the first one, is
      // the picture the program wrote, read afresh.
      const fresh = new DOMParser().parseFromString(window.coaxleakPage.plotSvg, "image/svg+xml").documentElement;
      const text = (n) => new XMLSerializer().serializeToString(n).replace(/ xmlns="[^"]*"/g, "");
      return { svg: window.coaxleakPage.plotSvg, inputs: window.coaxleakPage.plotInputs,
               screenInputs: window.coaxleakPage.inputs, range: window.coaxleakPage.plotRange,
               dataset: document.getElementById("plot").dataset.freqMhz, first: svg.coaxleakFirst === true,
               same: text(svg) === text(fresh), paths: document.querySelectorAll("#plot svg path").length };
    });
    assert.ok(p.svg, "no plot after key " + key);
    assert.deepStrictEqual(p.inputs, p.screenInputs, "the plot is not of the screen's inputs after key " + key);
    assert.ok(p.first, "the picture was put in anew after key " + key);
    assert.ok(p.same, "the picture in the page is not the program's after key " + key);
    const f = p.inputs[5];
    const [start, stop] = p.range.split(":").map(Number);
    assert.strictEqual(start, f / 2);
    assert.strictEqual(stop, f * 2);
    assert.strictEqual(p.dataset, p.range);
    // The page's picture is the CLI's with the marker at F added.
    const marker = /<g class="marker">[\s\S]*?<\/g>\n/.exec(p.svg);
    assert.ok(marker, "no marker at F after key " + key);
    // F as the screen's input panel shows it.
    const shownF = (await web.readScreen(page)).text[2].split("......")[1].trim();
    assert.ok(marker[0].includes("F = " + shownF + " MHz"), marker[0] + " does not show F = " + shownF);
    const want = cliPlot(p.inputs, p.range);
    assert.strictEqual(p.svg.replace(marker[0], ""), want, "the plot after key " + JSON.stringify(key));
    // The page shows that picture: every line of it in the DOM.
    assert.strictEqual(p.paths, (want.match(/<path /g) || []).length);
    assert.ok(p.paths >= 2);
    seen.add(p.svg);
  }
  assert.strictEqual(seen.size, 10, "the plot did not follow every key");
});
}

test("a hidden plot is not worked out; shown again, it catches up with the inputs", async ({ page, url }) => {
  await web.open(page, url);
  await web.play(page, EXAMPLE1);
  await web.settlePictures(page);
  const before = await page.evaluate(() => [window.coaxleakPage.plotPoints, window.coaxleakPage.plotSvg]);
  await page.click("#plot-toggle");
  assert.ok(!(await page.isVisible("#plot")));
  await web.play(page, "224");
  await web.settlePictures(page);
  assert.deepStrictEqual(await page.evaluate(() => [window.coaxleakPage.plotPoints, window.coaxleakPage.plotSvg]),
                         before);
  await page.click("#plot-toggle");
  assert.ok(await page.isVisible("#plot"));
  await web.settlePictures(page);
  const after = await page.evaluate(() => ({ inputs: window.coaxleakPage.plotInputs, screen: window.coaxleakPage.inputs,
                                             points: window.coaxleakPage.plotPoints }));
  assert.deepStrictEqual(after.inputs, after.screen);
  assert.strictEqual(after.points, before[0] + 301);
});

for (const [where, query] of PAINTERS) {
test("keys are answered while a slow plot is being worked out, and it is dropped when the inputs change (" + where +
     ")", async ({ page, url }) => {
  // Both conductors near 1e5 radians at 2F: seconds of plot for each input.
  await web.open(page, url + query);
  await expectPainter(page, where);
  await web.play(page, EXAMPLE1);
  await web.settlePictures(page);
  await web.play(page, "A31830.98\rC15915.49\rF150\r");
  const t0 = await page.evaluate(() => window.coaxleakPage.plotPoints);
  for (const key of ["2", "1", "2"]) {
    await page.waitForTimeout(150);
    await web.play(page, key);
    // The screen is the program's at once; the plot is not yet of its inputs.
    const now = await page.evaluate(() => ({ idle: window.coaxleakPage.idle(), settled: window.coaxleakPage.settled(),
                                             plot: window.coaxleakPage.plotInputs, screen: window.coaxleakPage.inputs }));
    assert.ok(now.idle && !now.settled, JSON.stringify(now));
    assert.notDeepStrictEqual(now.plot, now.screen);
  }
  // The slow plots of the inputs left behind were dropped before their end:
  // of those at 150 MHz only the last, of the screen's inputs, was worked out
  // to its end.
  await web.settlePictures(page, 120000);
  const p = await page.evaluate(() => ({ inputs: window.coaxleakPage.plotInputs, screen: window.coaxleakPage.inputs,
                                         points: window.coaxleakPage.plotPoints, answers: window.coaxleakPage.plotAnswers }));
  assert.deepStrictEqual(p.inputs, p.screen);
  assert.deepStrictEqual(p.answers.filter((k) => / 150$/.test(k)), [p.screen.join(" ")], JSON.stringify(p));
  assert.ok(p.points - t0 < 4 * 301, JSON.stringify(p) + " " + t0);
  const times = await page.evaluate(() => window.coaxleakPage.timings.values());
  assert.ok(Math.max(...times.slice(-3)) < 200, "keys waited for the plot: " + times.slice(-3));
});
}

test("10^5 keys leave the page's memory and its DOM where 10^3 left them", async ({ page, url, browser }) => {
  await web.open(page, url);
  await web.play(page, EXAMPLE1);
  await web.settlePictures(page);
  // N keys straight into the page: mostly keys the command loop ignores,
  // every 50th one changing an input, so that the plot is changed too.
  const keys = (n) => page.evaluate(async (n) => {
    const idle = () => new Promise((resolve) => {
      const poll = () => (window.coaxleakPage.settled() ? resolve() : setTimeout(poll, 0));
      poll();
    });
    for (let i = 0; i < n; i++) {
      const key = i % 50 === 49 ? (i % 100 === 99 ? "1" : "2") : "x";
      document.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
      if (i % 50 === 49) await idle();
      else while (!window.coaxleakPage.idle()) await null;
    }
    await idle();
  }, n);
  // The heap and the DOM's counters where the engine tells them; the
  // elements everywhere.
  const measure = async () => ({ ...(await page.heap()),
                                 elements: await page.evaluate(() => document.getElementsByTagName("*").length) });
  await keys(1000);
  const at1e3 = await measure();
  await keys(99000);
  const at1e5 = await measure();
  console.log("     (after 10^3 keys " + JSON.stringify(at1e3) + ", after 10^5 " + JSON.stringify(at1e5) + ")");
  assert.strictEqual(await page.evaluate(() => window.coaxleakPage.sent.count), EXAMPLE1.length + 100000);
  assert.strictEqual(at1e5.elements, at1e3.elements, JSON.stringify([at1e3, at1e5]));
  assert.strictEqual("heap" in at1e3, browser.differences.heap);
  if (browser.differences.heap) {
    assert.strictEqual(at1e5.listeners, at1e3.listeners, JSON.stringify([at1e3, at1e5]));
    assert.ok(at1e5.nodes <= at1e3.nodes + 50, JSON.stringify([at1e3, at1e5]));
    // A record of every key would be 100000 * 8 bytes at least.
    assert.ok(at1e5.heap <= at1e3.heap + 200 * 1024, JSON.stringify([at1e3, at1e5]));
  }
  assert.ok(await page.evaluate(() => window.coaxleakPage.settled()));
});

// --------------------------------------------------------- single file

test("the single file works from file:// with no server", async ({ browser }) => {
  const page = await browser.newPage();
  try {
    const file = path.resolve(SITE, "coaxleak.html");
    await web.open(page, "file://" + file);
    await web.play(page, EXAMPLE1);
    await expectGolden(page, "example1", "single file");
    await web.settlePictures(page);
    await expectPainter(page, "worker");
    assert.ok(await page.evaluate(() => window.coaxleakPage.plotSvg !== null));
    // The record of the page's requests sees them (the page fetches
    // nothing of its own: its program is in it).
    await page.evaluate(() => fetch("data:text/plain,seen").then((r) => r.text()));
    const requests = await page.requests();
    assert.ok(requests.length > 0);
    // The pictures' worker is made from text in the page (a blob: URL).
    assert.deepStrictEqual(requests.filter((u) => !/^(file|data|blob):/.test(u)), []);
  } finally {
    await page.close();
  }
});

// ---------------------------------------------------- feedline panel

// A small generator of the same cases every run.
function random(seed) {
  let x = seed >>> 0;
  return () => {
    x = (Math.imul(x ^ (x >>> 15), 0x2c1b3c6d) + 0x9e3779b9) >>> 0;
    x = (x ^ (x >>> 13)) >>> 0;
    return x / 4294967296;
  };
}

// coaxleak-cli's arguments for the six inputs V (as the program has them)
// and the panel's settings P, as the page's controls hold them.
function cliArgs(v, p) {
  const a = ["--length-m", String(v[0]), "--wire-mm", String(v[1]), "--coax-m", String(v[2]),
             "--braid-mm", String(v[3]), "--ground-ohm", String(v[4]), "--freq-mhz", String(v[5]),
             "--route", p.route];
  if (p.height !== "") a.push("--height-m", p.height);
  if (p.route === "ground" && p.run !== "") a.push("--run-height-m", p.run);
  if (p.at !== "" || p.r !== "" || p.x !== "") {
    a.push("--choke-at-m", p.at || "0", "--choke-r", p.r || "0", "--choke-x", p.x || "0");
  }
  if (p.z0 !== "") a.push("--z0", p.z0);
  // The panel's junction: as the screen (with its currents' U3_FIELD), or the field junction.
  a.push("--junction", p.junction === "field" ? "field" : "line");
  return a;
}

function cli(args) {
  return execFileSync(CLI, args, { stdio: ["ignore", "pipe", "pipe"] }).toString();
}

// Sets the panel's control ID to VALUE as a user would: focused, the value
// in, then its input and change events.
async function setControl(page, id, value) {
  await page.evaluate(([i, v]) => {
    const el = document.getElementById(i);
    el.focus();
    el.value = v;
    el.dispatchEvent(new Event("input", { bubbles: true }));
    el.dispatchEvent(new Event("change", { bubbles: true }));
  }, [id, value]);
}
const valueOf = (page, id) => page.evaluate((i) => document.getElementById(i).value, id);
const attrOf = (page, id, name) => page.evaluate(([i, n]) => document.getElementById(i).getAttribute(n), [id, name]);

async function setPanel(page, p) {
  await setControl(page, "route", p.route);
  await setControl(page, "junction", p.junction === "field" ? "field" : "screen");
  for (const [id, v] of [["height-m", p.height], ["run-height-m", p.run], ["choke-at-m", p.at], ["choke-r", p.r],
                         ["choke-x", p.x], ["z0", p.z0]]) {
    if (await page.isVisible("#" + id)) await setControl(page, id, v);
  }
  await web.settlePictures(page);
}

async function panelFigures(page) {
  return page.evaluate(() => Object.fromEntries(Array.from(document.querySelectorAll("#feedline [data-field]"),
    (e) => [e.dataset.field, { value: e.dataset.value, text: e.textContent }])));
}

// Keys go to the program again, not to the panel's control last used.
async function leavePanel(page) {
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
}

// Types the six inputs V from the command loop (A to F, each a value).
async function typeCase(page, v) {
  await leavePanel(page);
  let keys = "";
  for (let i = 0; i < 6; i++) keys += "ABCDEF"[i] + v[i] + "\r";
  await web.play(page, keys);
}

function randomCase(rnd, i) {
  const pick = (lo, hi, digits) => String(Number((lo + (hi - lo) * rnd()).toFixed(digits)));
  const v = [pick(4, 60, 2), pick(0.5, 4, 2), pick(4, 60, 2), pick(2, 12, 1), pick(1, 40, 1), pick(1.8, 30, 3)];
  const route = ["down", "ground", "slope"][i % 3];
  const coax = Number(v[2]);
  const p = { route, height: "", run: "", at: "", r: "", x: "", z0: ["", "50", "100+j25", "75-j2"][i % 4],
              junction: i % 5 === 1 || i % 5 === 4 ? "field" : "" };
  if (route !== "down" || rnd() < 0.3) p.height = route === "down" ? v[2] : pick(1, coax, 2);
  if (route === "ground" && rnd() < 0.5) p.run = pick(0.05, Math.min(2, Number(p.height || coax)), 2);
  if (i % 2 === 1) {
    p.at = pick(0, coax, 2);
    p.r = pick(0, 3000, 0);
    p.x = pick(-1500, 1500, 0);
  }
  return { v, p };
}

test("the panel's figures are coaxleak-cli calc --json's for 50 cases over every route, with and without a choke, " +
     "under both junctions",
     async ({ page, url }) => {
  await web.open(page, url);
  await web.play(page, EXAMPLE1);
  const rnd = random(23);
  let compared = 0;
  for (let i = 0; i < 50; i++) {
    const { v, p } = randomCase(rnd, i);
    await typeCase(page, v);
    await setPanel(page, p);
    const inputs = await page.evaluate(() => window.coaxleakPage.inputs);
    const where = "case " + i + ": " + cliArgs(inputs, p).join(" ");
    assert.strictEqual(await page.evaluate(() => document.querySelectorAll(".refused:not(:empty)").length), 0, where);
    const want = JSON.parse(cli(["calc", "--json"].concat(cliArgs(inputs, p))));
    const got = await panelFigures(page);
    const shown = Object.keys(got);
    for (const name of ["I3", "I3MAX", "S_I3MAX", "I_SHACK", "U3", "U3_FIELD", "RIN1", p.z0 ? "SWR_Z0" : "SWR"]) {
      assert.ok(shown.includes(name), where + ": no " + name + " in " + shown);
    }
    assert.strictEqual(shown.includes("CHOKE_SHARE"), p.at !== "", where);
    for (const [name, { value, text }] of Object.entries(got)) {
      assert.ok(name in want, where + ": calc --json has no " + name);
      const w = want[name];
      assert.ok(text.length > 0, where + ": " + name + " shows nothing");
      if (w === null) {
        assert.ok(["nan", "inf", "-inf"].includes(value), where + ": " + name + " " + value + " for null");
        continue;
      }
      compared++;
      // The same number bit for bit (the model's maths are the project's own
      // on every target).
      assert.strictEqual(Number(value), w, where + ": " + name + " " + value + " against " + w);
    }
  }
  assert.ok(compared >= 50 * 8, compared + " figures compared");
});

test("the picture of the current along the braid is coaxleak-cli profile --plot's, after keys and panel changes",
     async ({ page, url }) => {
  await web.open(page, url);
  assert.ok(await page.isVisible("#profile-box .placeholder"));
  await web.play(page, EXAMPLE1);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "coaxleak-profile-"));
  try {
    const steps = [
      { keys: "", p: { route: "down", height: "", run: "", at: "", r: "", x: "", z0: "" } },
      { keys: "4", p: { route: "ground", height: "7", run: "0.5", at: "", r: "", x: "", z0: "" } },
      { keys: "", p: { route: "ground", height: "7", run: "0.5", at: "3", r: "800", x: "-300", z0: "" } },
      { keys: "2", p: { route: "slope", height: "6", run: "", at: "9.5", r: "1500", x: "0", z0: "" } },
      // The field junction's braid current, from its own top current.
      { keys: "", p: { route: "slope", height: "6", run: "", at: "9.5", r: "1500", x: "0", z0: "", junction: "field" } },
      { keys: "1", p: { route: "ground", height: "7", run: "0.5", at: "", r: "", x: "", z0: "", junction: "field" } },
    ];
    await page.evaluate(() => { window.first = null; });
    for (const s of steps) {
      if (s.keys) await web.play(page, s.keys);
      await setPanel(page, s.p);
      const got = await page.evaluate(() => {
        const el = document.getElementById("profile");
        if (!window.first) window.first = el;
        const fresh = new DOMParser().parseFromString(window.coaxleakPage.profileSvg, "image/svg+xml").documentElement;
        const text = (n) => new XMLSerializer().serializeToString(n).replace(/ xmlns="[^"]*"/g, "").replace(/ id="profile"/, "");
        return { svg: window.coaxleakPage.profileSvg, inputs: window.coaxleakPage.inputs, same: text(el) === text(fresh),
                 kept: window.first === el, tag: el.localName };
      });
      const file = path.join(dir, "profile.svg");
      cli(["profile"].concat(cliArgs(got.inputs, s.p), ["--plot", file]));
      assert.strictEqual(got.svg, fs.readFileSync(file, "utf8"), JSON.stringify(s));
      assert.strictEqual(got.tag, "svg");
      assert.ok(got.same, "the picture in the page is not the program's: " + JSON.stringify(s));
      assert.ok(got.kept, "the picture was put in anew: " + JSON.stringify(s));
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test("panel values the program refuses: the message beside the control, the figures kept", async ({ page, url }) => {
  await web.open(page, url);
  await web.play(page, EXAMPLE1);
  // The coax is 10 m, the braid 6.4 mm.
  const base = { route: "ground", height: "8", run: "", at: "", r: "", x: "", z0: "" };
  const refused = [
    ["height-m", { height: "0.5" }, /at least 1 m/],
    ["height-m", { height: "12" }, /must reach the ground/],
    ["height-m", { height: "abc" }, /not a number/],
    ["height-m", { route: "down", height: "8" }, /straight down/],
    ["run-height-m", { run: "0.001" }, /braid's radius/],
    ["run-height-m", { run: "9" }, /above the antenna height/],
    ["choke-at-m", { at: "11" }, /0 to 10 m/, true],
    ["choke-at-m", { at: "-1" }, /0 to 10 m/, true],
    ["choke-r", { r: "-5" }, /0 ohms or more/, true],
    ["choke-x", { x: "1e999" }, /not a number/, true],
    ["z0", { z0: "0" }, /above 0/],
    ["z0", { z0: "75+j-2" }, /impedance/],
    ["z0", { z0: "<b>x</b>" }, /impedance/],
  ];
  const choke = { at: "2", r: "500", x: "100" };
  for (const [id, change, message, withChoke] of refused) {
    const from = withChoke ? Object.assign({}, base, choke) : base;
    await setPanel(page, from);
    const before = await panelFigures(page);
    const picture = await page.evaluate(() => window.coaxleakPage.profileSvg);
    await setPanel(page, Object.assign({}, from, change));
    const where = id + " " + JSON.stringify(change);
    assert.match(await page.textContent("#" + id + "-refused"), message,
                 where + ": " + (await page.evaluate(() => Array.from(document.querySelectorAll(".refused"), (e) => e.id + ":" + e.textContent).join(" "))));
    assert.strictEqual(await attrOf(page, id, "aria-invalid"), "true", where + ": aria-invalid");
    assert.strictEqual(await page.evaluate(() => document.querySelectorAll(".refused:not(:empty)").length), 1,
                       where + ": messages");
    assert.deepStrictEqual(await panelFigures(page), before, where + ": figures");
    assert.strictEqual(await page.evaluate(() => window.coaxleakPage.profileSvg), picture, where);
    assert.strictEqual(await page.evaluate(() => document.querySelectorAll("#feedline b").length), 0, where);
    // Nothing else moved: the screen is the example's still.
    await expectGolden(page, "example1", where);
  }
  // Put right, the message goes and the figures follow.
  await setPanel(page, base);
  assert.strictEqual(await page.evaluate(() => document.querySelectorAll(".refused:not(:empty)").length), 0);
});

test("metres or feet for the panel's lengths: the same case either way, the figures in metres", async ({ page, url }) => {
  await web.open(page, url);
  await web.play(page, EXAMPLE1);
  await setPanel(page, { route: "ground", height: "7.62", run: "0.3048", at: "3.048", r: "500", x: "0", z0: "" });
  const metres = await panelFigures(page);
  await setControl(page, "units", "ft");
  await web.settlePictures(page);
  assert.strictEqual(await valueOf(page, "height-m"), "25");
  assert.strictEqual(await valueOf(page, "run-height-m"), "1");
  assert.strictEqual(await valueOf(page, "choke-at-m"), "10");
  assert.deepStrictEqual(await panelFigures(page), metres);
  // Typed in feet.
  await setControl(page, "height-m", "30");
  await web.settlePictures(page);
  const want = JSON.parse(cli(["calc", "--json"].concat(cliArgs(await page.evaluate(() => window.coaxleakPage.inputs),
    { route: "ground", height: String(30 * 0.3048), run: String(1 * 0.3048), at: String(10 * 0.3048), r: "500",
      x: "0", z0: "" }))));
  const got = await panelFigures(page);
  assert.ok(Math.abs(Number(got.I3MAX.value) - want.I3MAX) <= 1e-12 * want.I3MAX, JSON.stringify([got.I3MAX, want.I3MAX]));
  assert.match(await page.textContent("#feedline-form"), /ft/);
});

test("the panel says where a figure misleads for the route, and flags a high-impedance dipole", async ({ page, url }) => {
  await web.open(page, url);
  await web.play(page, EXAMPLE1);
  const caution = async () => page.evaluate(() => {
    const c = {};
    for (const e of document.querySelectorAll("#feedline [data-field]")) {
      const t = e.parentElement.querySelector(".caution");
      if (t && !t.hidden && t.textContent) c[e.dataset.field] = t.textContent;
    }
    return c;
  });
  assert.deepStrictEqual(await caution(), {});
  await setPanel(page, { route: "slope", height: "6", run: "", at: "", r: "", x: "", z0: "" });
  assert.match((await caution()).U3 || "", /slop/);
  await setPanel(page, { route: "ground", height: "6", run: "", at: "", r: "", x: "", z0: "" });
  assert.match((await caution()).U3 || "", /near the ground/);
  // The field junction's U3 is its far-field share, the ground's image in it:
  // no caution on either route; the screen is the example's still.
  for (const route of ["slope", "ground"]) {
    await setPanel(page, { route, height: "6", run: "", at: "", r: "", x: "", z0: "", junction: "field" });
    assert.deepStrictEqual(await caution(), {}, route);
    await expectGolden(page, "example1", "the field junction, " + route);
  }
  // 40 m of dipole at 7.1 MHz: about a full wave, RIN1 far above 1000 ohms.
  await setPanel(page, { route: "down", height: "", run: "", at: "", r: "", x: "", z0: "" });
  await leavePanel(page);
  await web.play(page, "A40\r");
  await web.settlePictures(page);
  const f = await panelFigures(page);
  assert.ok(Number(f.RIN1.value) > 1000, JSON.stringify(f.RIN1));
  assert.match((await caution()).RIN1 || "", /1000 ohms/);
});

// ------------------------------------------------------------- sharing

test("a shared link, opened in a fresh page, gives the same screen and panel", async ({ page, url, browser }) => {
  await web.open(page, url);
  await web.play(page, EXAMPLE1 + "2");
  await setPanel(page, { route: "ground", height: "7.5", run: "0.5", at: "2.5", r: "900", x: "-250", z0: "50",
                         junction: "field" });
  await page.click("#share");
  const link = await page.textContent("#share-url");
  assert.match(link, /&junction=field(&|$)/);
  assert.strictEqual(await attrOf(page, "share-url", "href"), link);
  assert.ok(await page.isVisible("#share-url"));
  assert.ok(link.startsWith(url + "#"), link);
  const screen = await web.readScreen(page);
  const figures = await panelFigures(page);
  const profile = await page.evaluate(() => window.coaxleakPage.profileSvg);
  const fresh = await browser.newPage();
  try {
    await web.open(fresh, link);
    await web.settlePictures(fresh);
    // The same screen; the cursor where the entry of the six values leaves it.
    const opened = await web.readScreen(fresh);
    assert.strictEqual(web.compareScreen(opened, Object.assign({}, screen, { cursor: opened.cursor })), null);
    await expectGolden(fresh, "vary_2", "the link opened");
    assert.deepStrictEqual(await panelFigures(fresh), figures);
    assert.strictEqual(await fresh.evaluate(() => window.coaxleakPage.profileSvg), profile);
    assert.strictEqual(await valueOf(fresh, "z0"), "50");
    assert.strictEqual(await valueOf(fresh, "junction"), "field");
    assert.ok(!(await fresh.isVisible("#share-note")));
    // Typed after E as a user types them: the values are the program's own
    // screens' (the six entry screens went by).
    const sent = await fresh.evaluate(() => window.coaxleakPage.sent.values());
    assert.strictEqual(String.fromCharCode(...sent.map((c) => c & 255)), "E" +
      link.split("#")[1].split("&").slice(0, 6).map((kv) => kv.split("=")[1]).join("\r") + "\r");
  } finally {
    await fresh.close();
  }
});

test("a link with bad values is left out with a note; the program is at its introduction", async ({ page, url }) => {
  const good = "A=20&B=2&C=10&D=6.4&E=10&F=7.1";
  const bad = [
    "A=20&B=2&C=10&D=6.4&E=10&F=1e999",
    "A=20&B=2&C=10&D=6.4&E=10&F=7.1abc",
    "A=20&B=2&C=10",
    good + "&A=21",
    good + "&route=sideways",
    good + "&junction=nec",
    good + "&zz=1",
    good + "&at=2",
    "A=%3Cimg%20src%3Dx%20onerror%3Dwindow.hit%3D1%3E&B=2&C=10&D=6.4&E=10&F=7.1",
    good + "&route=%3Cb%3Eground%3C%2Fb%3E",
    "A=20&B=2&C=10&D=6.4&E=10&F=0x7",
    "%E0%A4%A",
  ];
  for (const f of bad) {
    await page.goto("about:blank");
    await web.open(page, url + "#" + f);
    await web.settle(page);
    await expectGolden(page, "intro", f);
    assert.ok(await page.isVisible("#share-note"), f);
    assert.match(await page.textContent("#share-note"), /could not be read/);
    assert.strictEqual(await page.evaluate(() => window.hit), undefined, f);
    assert.strictEqual(await page.evaluate(() => document.querySelectorAll("img, b").length), 0, f);
    assert.strictEqual(await page.evaluate(() => window.coaxleakPage.sent.count), 0, f);
    assert.strictEqual(await valueOf(page, "route"), "down", f);
    assert.strictEqual(await valueOf(page, "junction"), "screen", f);
  }
});

// ----------------------------------------------------------- installed

test("installed, offline: a reload and a new page work from the worker's cache", async ({ browser }) => {
  // A server of this test's own, stopped once the worker is in: offline.
  const own = await web.serve(SITE);
  let stopped = false;
  const page = await browser.newPage();
  try {
    await web.open(page, own.url);
    const manifest = await page.evaluate(async () => {
      const m = await (await fetch(document.querySelector('link[rel="manifest"]').href)).json();
      const icons = await Promise.all(m.icons.map(async (i) => {
        const b = await createImageBitmap(await (await fetch(i.src)).blob());
        return [i.sizes, b.width + "x" + b.height];
      }));
      return { name: m.short_name, display: m.display, start: m.start_url, icons };
    });
    assert.deepStrictEqual(manifest, { name: "coaxleak", display: "standalone", start: "./",
                                       icons: [["192x192", "192x192"], ["512x512", "512x512"]] });
    if (!(await page.evaluate(() => "serviceWorker" in navigator))) {
      console.log("     (this engine's page has no service worker: the offline part is left out)");
      return;
    }
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
    const cache = await page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith("coaxleak-")));
    assert.strictEqual(cache.length, 1);
    assert.match(cache[0], /^coaxleak-[0-9a-f]{16}$/);
    own.close();
    stopped = true;
    assert.ok(!(await page.evaluate(async () => {
      try {
        await fetch("/not-cached-" + Math.random());
        return true;
      } catch (e) {
        return false;
      }
    })), "the server still answers");
    await page.reload();
    await web.open(page, own.url);
    await web.play(page, EXAMPLE1);
    await expectGolden(page, "example1", "offline, reloaded");
    const other = await browser.newPage();
    try {
      await web.open(other, own.url);
      await web.play(other, EXAMPLE1);
      await expectGolden(other, "example1", "offline, a new page");
      await web.settlePictures(other);
      await expectPainter(other, "worker");
      assert.ok(await other.evaluate(() => window.coaxleakPage.plotSvg !== null));
    } finally {
      await other.close();
    }
  } finally {
    await page.close();
    if (!stopped) own.close();
  }
});

// ------------------------------------------------------------- layouts

// The boxes of the page's parts that are shown, by id.
async function boxes(page) {
  return page.evaluate(() => {
    const out = {};
    for (const id of ["screen", "controls", "keypad", "feedline", "figures", "plot-panel", "profile-panel"]) {
      const e = document.getElementById(id);
      if (!e || e.hidden || e.offsetParent === null) continue;
      const r = e.getBoundingClientRect();
      out[id] = { x: r.left + scrollX, y: r.top + scrollY, w: r.width, h: r.height };
    }
    return out;
  });
}

function overlap(a, b) {
  return a.x < b.x + b.w - 0.5 && b.x < a.x + a.w - 0.5 && a.y < b.y + b.h - 0.5 && b.y < a.y + a.h - 0.5;
}

test("layouts at 360x640, 390x844, 1280x800 and 1920x1080: no boxes over each other, the stated parts in view",
     async ({ browser, url }) => {
  for (const [w, h, phone] of [[360, 640, true], [390, 844, true], [1280, 800, false], [1920, 1080, false]]) {
    const page = await browser.newPage();
    try {
      // Where the engine's window cannot be that narrow, as narrow as it goes.
      const size = await page.setViewportSize({ width: Math.max(w, browser.differences.minWidth), height: h });
      const touch = phone && await page.emulateTouch(true);
      await web.open(page, url);
      if (phone && !touch) await page.click("#keypad-toggle");
      await web.play(page, EXAMPLE1);
      await web.settlePictures(page);
      const where = size.width + "x" + size.height;
      const b = await boxes(page);
      const ids = Object.keys(b).filter((id) => id !== "figures");  // inside #feedline
      for (let i = 0; i < ids.length; i++) {
        for (let j = i + 1; j < ids.length; j++) {
          const [p, q] = [ids[i], ids[j]];
          if (p === "screen" && q === "controls") continue;
          assert.ok(!overlap(b[p], b[q]), where + ": " + p + " and " + q + " overlap " + JSON.stringify([b[p], b[q]]));
        }
      }
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth), where + ": sideways scroll");
      const inView = (r) => r.x >= 0 && r.y >= 0 && r.x + r.w <= size.width + 0.5 && r.y + r.h <= size.height + 0.5;
      if (phone) {
        // The screen, the key pad, then the panel, down the page.
        assert.ok(b.keypad, where + ": no key pad");
        assert.ok(b.screen.y + b.screen.h <= b.keypad.y && b.keypad.y + b.keypad.h <= b.feedline.y, where);
        // The key pad's rows fill its width: 6 or 7 keys each, no lone key.
        const rows = await page.evaluate(() => {
          const byRow = new Map();
          for (const k of document.querySelectorAll("#keypad button")) {
            const r = k.getBoundingClientRect();
            const top = Math.round(r.top);
            const row = byRow.get(top) || { keys: 0, right: 0, left: Infinity };
            row.keys++;
            row.left = Math.min(row.left, r.left);
            row.right = Math.max(row.right, r.right);
            byRow.set(top, row);
          }
          const pad = document.getElementById("keypad").getBoundingClientRect();
          return Array.from(byRow.values(), (r) => ({ keys: r.keys, fill: (r.right - r.left) / pad.width }));
        });
        for (const r of rows) {
          assert.ok(r.keys >= 4 && r.fill > 0.98, where + ": key pad row " + JSON.stringify(rows));
        }
        assert.ok(rows.filter((r) => r.keys === 6 || r.keys === 7).length >= 3, where + ": " + JSON.stringify(rows));
      } else if (w < 1400) {
        assert.ok(inView(b.screen), where + ": the screen is not in view " + JSON.stringify(b.screen));
        assert.ok(inView(b.figures), where + ": the panel's figures are not in view " + JSON.stringify(b.figures));
      } else {
        assert.ok(inView(b.screen), where + ": the screen is not in view");
        // Side by side: the pictures to the right of the screen, level with it.
        assert.ok(b["plot-panel"].x >= b.screen.x + b.screen.w && b["plot-panel"].y < b.screen.y + b.screen.h, where);
        assert.ok(b["profile-panel"].x >= b.screen.x + b.screen.w, where);
      }
      // The marker shows F as the screen does.
      assert.match(await page.textContent("#plot"), /F = 7\.100 MHz/);
    } finally {
      await page.close();
    }
  }
});

// ------------------------------------------------------------ widths

test("no sideways scroll at any width, the key pad and the plot shown", async ({ page, url, browser }) => {
  await web.open(page, url);
  await page.click("#keypad-toggle");
  await web.play(page, EXAMPLE1);
  await web.settlePictures(page);
  const wide = [];
  for (let width of [200, 240, 280, 300, 319, 320, 360, 390, 600, 1024, 1280, 1920]) {
    // Below the narrowest window the engine has, that width instead.
    const reached = (await page.setViewportSize({ width, height: 700 })).width;
    assert.strictEqual(reached, Math.max(width, browser.differences.minWidth), width + " px");
    width = reached;
    // After the page has had the resize (and fitted the screen to it).
    const w = await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(
      () => resolve(document.documentElement.scrollWidth)))));
    if (w > width) wide.push(width + " px wide: the page is " + w + " px");
  }
  assert.deepStrictEqual(wide, []);
});

test("the hosted page opened from disk says in one line what to do, or runs where the engine lets it",
     async ({ browser }) => {
  const page = await browser.newPage();
  try {
    const file = "file://" + path.resolve(SITE, "index.html");
    if (browser.differences.fileFetch) {
      await web.open(page, file);
      assert.ok(!(await page.isVisible("#loading")));
      await web.play(page, EXAMPLE1);
      await expectGolden(page, "example1", "the hosted page from disk");
      return;
    }
    await page.goto(file);
    await page.waitForFunction(() => /coaxleak\.html/.test(document.getElementById("loading").textContent), null,
                               { timeout: 10000 });
    const text = await page.textContent("#loading");
    assert.match(text, /open coaxleak\.html .*make serve/);
    assert.ok(await page.isVisible("#loading"));
  } finally {
    await page.close();
  }
});

// ---------------------------------------------------------------- run

(async () => {
  for (const v of ["COAXLEAK_SITE", "COAXLEAK_SOURCE_DIR", "COAXLEAK_CLI"]) {
    if (!process.env[v]) throw new Error(v + " is not set");
  }
  const server = await web.serve(SITE);
  const engine = process.env.COAXLEAK_BROWSER || "chromium";
  const browser = await web.launch(engine);
  console.log("engine: " + engine);
  let failed = 0, ran = 0;
  try {
    // COAXLEAK_ONLY: a pattern, to run only the tests whose names match it.
    const only = process.env.COAXLEAK_ONLY ? new RegExp(process.env.COAXLEAK_ONLY) : null;
    for (const t of tests.filter((x) => !only || only.test(x.name))) {
      ran++;
      const page = await browser.newPage();
      const t0 = Date.now();
      try {
        await t.body({ page, url: server.url, browser });
        assert.deepStrictEqual(await page.errors(), [], "errors in the page");
        console.log("ok   " + t.name + " (" + (Date.now() - t0) + " ms)");
      } catch (e) {
        failed++;
        console.log("FAIL " + t.name + "\n" + (e && e.stack || e));
      } finally {
        await page.close();
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
  console.log(engine + ": " + (failed ? failed + " of " + ran + " failed" : "all " + ran + " passed"));
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.error(e);
  process.exit(2);
});
