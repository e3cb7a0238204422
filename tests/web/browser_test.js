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
  // Printed, only the copy shows (the engine's print media, or where it
  // cannot show one, the page's print rules on the screen).
  await page.emulateMedia({ media: "print" });
  assert.strictEqual(await page.evaluate(() => matchMedia("print").matches),
                     browser.differences.printMedia === "engine");
  assert.ok(!(await page.isVisible("#screen")));
  assert.ok(await page.isVisible("#print-copy"));
  assert.ok(!(await page.isVisible("#plot")));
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

test("the live plot is coaxleak-cli sweep's picture at the same inputs, after every key, changed in place",
     async ({ page, url }) => {
  await web.open(page, url);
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
    assert.match(marker[0], new RegExp("F = " + String(f).replace(".", "\\.") + " MHz"));
    const want = cliPlot(p.inputs, p.range);
    assert.strictEqual(p.svg.replace(marker[0], ""), want, "the plot after key " + JSON.stringify(key));
    // The page shows that picture: every line of it in the DOM.
    assert.strictEqual(p.paths, (want.match(/<path /g) || []).length);
    assert.ok(p.paths >= 2);
    seen.add(p.svg);
  }
  assert.strictEqual(seen.size, 10, "the plot did not follow every key");
});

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

test("keys are answered while a slow plot is being worked out, and it is dropped when the inputs change",
     async ({ page, url }) => {
  // Both conductors near 1e5 radians at 2F: seconds of plot for each input.
  await web.open(page, url);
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
  // The plots of the inputs left behind were dropped: the points worked out
  // are fewer than two whole plots, and the last one is of the screen's inputs.
  await web.settlePictures(page, 120000);
  const p = await page.evaluate(() => ({ inputs: window.coaxleakPage.plotInputs, screen: window.coaxleakPage.inputs,
                                         points: window.coaxleakPage.plotPoints }));
  assert.deepStrictEqual(p.inputs, p.screen);
  assert.ok(p.points - t0 < 2 * 301, JSON.stringify(p) + " " + t0);
  const times = await page.evaluate(() => window.coaxleakPage.timings.values());
  assert.ok(Math.max(...times.slice(-3)) < 200, "keys waited for the plot: " + times.slice(-3));
});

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
    assert.ok(await page.evaluate(() => window.coaxleakPage.plotSvg !== null));
    const requests = await page.requests();
    assert.ok(requests.length > 0);
    assert.deepStrictEqual(requests.filter((u) => !u.startsWith("file://") && !u.startsWith("data:")), []);
  } finally {
    await page.close();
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
