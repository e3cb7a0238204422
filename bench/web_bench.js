// SPDX-License-Identifier: GPL-3.0-or-later
// The browser edition's speed in headless chromium (make bench-web):
//   - a reference measured in the same page in the same run (a fixed loop
//     of floating-point arithmetic), so that every time below is also given
//     as a ratio to it: figures from a loaded machine compare;
//   - a change in the feedline panel to its updated figures and picture,
//     under each junction the panel offers, and the panel's entry alone (the
//     program's work and the page showing it), timed over many calls, since
//     the page's clock counts in steps of 0.1 ms;
//   - key to updated screen: from the key event's time stamp to the moment
//     the program waits for the next key with its frame in the DOM; and key
//     to updated screen and pictures: until every shown picture is the one
//     of the new inputs; command-loop keys that change an input, so every one
//     redraws the pictures. On the worked example (with the panel's junction
//     as the screen, then the field junction's), and on a long-conductor
//     case (a few seconds of plot per input) with keys arriving while its
//     pictures are still being worked out, and there again with the plot
//     hidden;
//   - navigation to the first complete screen over loopback, the hosted
//     site and the single file from file://;
//   - the sizes, as served and gzipped.
// Prints Markdown tables for docs/performance.md, then PASS or MISS for
// each target (a miss does not fail the run: machines vary).
//
//   node bench/web_bench.js SITE_DIR [KEYS]
"use strict";

const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const web = require("../tests/web/weblib");

const SITE = process.argv[2];
const KEYS = Number(process.argv[3] || 600);
const FIELD_KEYS = Math.ceil(KEYS / 2);
const LONG_KEYS = 30;
const PANEL_CHANGES = 200;
const LOADS = 20;
const EXAMPLE1 = "E20\r2\r10\r6.4\r10\r7.1\r";
const LONG = "A31830.98\rC15915.49\rF150\r";  // from the command loop
const FRAME_MS = 1000 / 60;

function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}
const ms = (v) => v.toFixed(2) + " ms";

async function firstScreen(context, url) {
  const times = [];
  for (let i = 0; i < LOADS; i++) {
    const page = await context.newPage();
    await web.open(page, url);
    times.push(await page.evaluate(() => window.coaxleakPage.firstFrameAt));
    await page.close();
  }
  return times.sort((a, b) => a - b);
}

// The reference: the median time of a fixed loop in the page, ms.
async function reference(page) {
  return page.evaluate(() => {
    const t = [];
    for (let r = 0; r < 31; r++) {
      const t0 = performance.now();
      let s = 0, x = 0.5;
      for (let i = 0; i < 200000; i++) {
        x = x * 1.0000001 + 1e-9;
        s += x / (1 + s * 1e-12);
      }
      t.push(performance.now() - t0 + (s === 42 ? 1 : 0));
    }
    return t.sort((a, b) => a - b)[15];
  });
}

// Up and down again, so that the inputs stay near where they started.
const CYCLE = ["2", "1", "4", "3", "6", "5", "8", "7", "0", "9", "=", "-"];

(async () => {
  if (!SITE) throw new Error("usage: node bench/web_bench.js SITE_DIR [KEYS]");
  const server = await web.serve(SITE);
  const chrome = await web.launch();
  try {
    const page = await chrome.context.newPage();
    await web.open(page, server.url);
    const ref = await reference(page);
    await web.play(page, EXAMPLE1);
    await web.settlePictures(page);
    await page.evaluate(() => { window.coaxleakPage.timings.clear(); window.coaxleakPage.pictured.clear(); });
    for (let i = 0; i < KEYS; i++) {
      await page.keyboard.press(CYCLE[i % CYCLE.length]);
      await web.settlePictures(page);
      // The next key at another point of the browser's frame each time, as
      // a hand's keys come: not always just after the frame that shows the
      // pictures (which the wait above sees first), when the browser is
      // still drawing them.
      await page.waitForTimeout((i * 7) % 29);
    }
    const sorted = (a) => a.slice().sort((x, y) => x - y);
    const t = sorted(await page.evaluate(() => window.coaxleakPage.timings.values()));
    const tp = sorted(await page.evaluate(() => window.coaxleakPage.pictured.values()));

    // The same keys with the field junction chosen in the panel: the screen
    // is the same; the panel worked out after it is the field junction's.
    await page.selectOption("#junction", "field");
    await web.settlePictures(page);
    await page.evaluate(() => { document.activeElement.blur(); window.coaxleakPage.timings.clear(); window.coaxleakPage.pictured.clear(); });
    for (let i = 0; i < FIELD_KEYS; i++) {
      await page.keyboard.press(CYCLE[i % CYCLE.length]);
      await web.settlePictures(page);
      await page.waitForTimeout((i * 7) % 29);
    }
    const tf = sorted(await page.evaluate(() => window.coaxleakPage.timings.values()));
    const tfp = sorted(await page.evaluate(() => window.coaxleakPage.pictured.values()));

    // Panel changes: the antenna height along the ground, back and forth,
    // each to updated figures and picture of the current; under each junction.
    await page.selectOption("#route", "ground");
    const panelChanges = async (junction) => {
      await page.selectOption("#junction", junction);
      await web.settlePictures(page);
      await page.evaluate(() => { window.coaxleakPage.paneled.clear(); });
      for (let i = 0; i < PANEL_CHANGES; i++) {
        await page.fill("#height-m", String(6 + (i % 8) * 0.5));
        await web.settlePictures(page);
      }
      return sorted(await page.evaluate(() => window.coaxleakPage.paneled.values()));
    };
    const tc = await panelChanges("screen");
    const tcf = await panelChanges("field");
    // The entry alone, the worked example along the ground at 6 to 9.5 m:
    // junction 0 (no U3_FIELD, the panel as it was before the choice), 2 (as
    // the screen, with U3_FIELD) and 1 (the field junction); mean ms a call.
    const entry = await page.evaluate((calls) => {
      const m = window.coaxleakPage.module, v = window.coaxleakPage.inputs.map(Number), out = {};
      for (const j of [0, 2, 1]) {
        const t0 = performance.now();
        for (let i = 0; i < calls; i++) {
          m._coaxleak_panel(v[0], v[1], v[2], v[3], v[4], v[5], 1, 6 + (i % 8) * 0.5, 0.3, 0, 0, 0, 0, 0, 75, -2, j);
        }
        out[j] = (performance.now() - t0) / calls;
      }
      return out;
    }, 400);
    await page.fill("#height-m", "7");
    await web.settlePictures(page);
    await page.selectOption("#junction", "screen");
    await page.selectOption("#route", "down");
    await page.fill("#height-m", "");
    await page.evaluate(() => document.activeElement.blur());
    await web.settlePictures(page);

    // The long case: keys 0 to 3 s apart, most of them while the plot of the
    // one before is being worked out (its points at the top of the band, the
    // slowest, come last).
    // Besides, how long each key waited before the page could take it (the
    // page's thread busy with something else: a picture's slice, say).
    await web.play(page, LONG);
    await page.evaluate(() => {
      window.coaxleakPage.timings.clear();
      window.benchWaits = [];
      document.addEventListener("keydown", (e) => { window.benchWaits.push(performance.now() - e.timeStamp); }, true);
    });
    for (let i = 0; i < LONG_KEYS; i++) {
      await page.keyboard.press(CYCLE[i % 2]);
      await web.settle(page);
      await page.waitForTimeout((i * 397) % 3001);
    }
    const tl = sorted(await page.evaluate(() => window.coaxleakPage.timings.values()));
    const tw = sorted(await page.evaluate(() => window.benchWaits));
    // The last key's plot, in full: its work, where the page does none of it.
    await web.settlePictures(page, 120000);
    const longPlot = await page.evaluate(() => [window.coaxleakPage.plotWork ? window.coaxleakPage.plotWork.values().pop() : NaN,
                                                window.coaxleakPage.picturesIn || "page"]);

    // The same case with the plot hidden: keys 0 to 0.5 s apart.
    await page.click("#plot-toggle");
    await web.settlePictures(page, 120000);
    await page.evaluate(() => { window.coaxleakPage.timings.clear(); });
    for (let i = 0; i < LONG_KEYS; i++) {
      await page.keyboard.press(CYCLE[i % 2]);
      await web.settle(page);
      await page.waitForTimeout((i * 397) % 501);
    }
    const th = sorted(await page.evaluate(() => window.coaxleakPage.timings.values()));
    await page.click("#plot-toggle");
    await page.close();

    const hosted = await firstScreen(chrome.context, server.url);
    const single = await firstScreen(chrome.context, "file://" + path.resolve(SITE, "coaxleak.html"));

    const files = ["index.html", "style.css", "coaxleak.js", "coaxleak.wasm", "manifest.webmanifest", "icon-192.png",
                   "icon-512.png", "sw.js"];
    for (const f of fs.readdirSync(path.join(SITE, "js")).sort()) files.splice(2, 0, "js/" + f);
    let raw = 0, gz = 0;
    const rows = files.map((f) => {
      const body = fs.readFileSync(path.join(SITE, f));
      const z = zlib.gzipSync(body, { level: 9 }).length;
      raw += body.length;
      gz += z;
      return "| " + f + " | " + body.length + " | " + z + " |";
    });
    const singleBody = fs.readFileSync(path.join(SITE, "coaxleak.html"));

    const r = (v) => (v / ref).toFixed(2) + " ref";
    const line = (what, a) => console.log("| " + what + " (" + a.length + " keys) | median " + ms(quantile(a, 0.5)) +
      " (" + r(quantile(a, 0.5)) + ") | 95th percentile " + ms(quantile(a, 0.95)) + " (" + r(quantile(a, 0.95)) +
      ") | max " + ms(a[a.length - 1]) + " (" + r(a[a.length - 1]) + ") |");
    console.log("Reference (a fixed loop in the page): " + ms(ref));
    console.log("");
    line("Worked example: key to updated screen", t);
    line("Worked example: key to updated screen, panel and pictures", tp);
    line("Field junction in the panel: key to updated screen", tf);
    line("Field junction in the panel: key to updated screen, panel and pictures", tfp);
    line("Long conductors: key to updated screen", tl);
    line("Long conductors: the key's wait before the page takes it", tw);
    line("Long conductors, plot hidden: key to updated screen", th);
    console.log("| Long conductors: one plot's work, in the " + longPlot[1] + " | " + ms(longPlot[0]) + " (" + r(longPlot[0]) +
                ") | | |");
    const changes = (what, a) => console.log("| " + what + " (" + a.length + " changes) | median " +
      ms(quantile(a, 0.5)) + " (" + r(quantile(a, 0.5)) + ") | 95th percentile " + ms(quantile(a, 0.95)) +
      " (" + r(quantile(a, 0.95)) + ") | max " + ms(a[a.length - 1]) + " (" + r(a[a.length - 1]) + ") |");
    changes("Panel change to updated figures and picture, junction as the screen", tc);
    changes("Panel change to updated figures and picture, field junction", tcf);
    console.log("| The panel's entry alone, mean of 400 calls | without U3_FIELD " + ms(entry[0]) + " (" + r(entry[0]) +
                ") | as the screen " + ms(entry[2]) + " (" + r(entry[2]) + ") | field junction " + ms(entry[1]) + " (" +
                r(entry[1]) + ") |");
    console.log("| Navigation to first screen, hosted, loopback (" + LOADS + " loads) | median " +
                ms(quantile(hosted, 0.5)) + " | min " + ms(hosted[0]) + " | max " + ms(hosted[hosted.length - 1]) + " |");
    console.log("| Navigation to first screen, single file, file:// (" + LOADS + " loads) | median " +
                ms(quantile(single, 0.5)) + " | min " + ms(single[0]) + " | max " + ms(single[single.length - 1]) + " |");
    console.log("");
    console.log("| File | bytes | gzip -9 |");
    console.log("|---|---:|---:|");
    for (const row of rows) console.log(row);
    console.log("| **hosted site in all** | " + raw + " | " + gz + " |");
    console.log("| coaxleak.html (single file) | " + singleBody.length + " | " +
                zlib.gzipSync(singleBody, { level: 9 }).length + " |");
    console.log("");
    const target = (ok, what) => console.log((ok ? "  PASS  " : "  MISS  ") + what);
    target(quantile(t, 0.5) <= 2, "key to updated screen, median <= 2 ms");
    // The pictures come from their worker after the screen: in chromium,
    // which draws a frame after a key before it runs other tasks, a frame
    // after it (16.7 ms at 60 Hz).
    target(quantile(tp, 0.5) <= 2 * FRAME_MS, "key to updated screen, panel and pictures, median <= 2 frames");
    target(quantile(tp, 0.95) <= 3 * FRAME_MS, "key to updated screen, panel and pictures, 95th percentile <= 3 frames");
    target(t[t.length - 1] <= 20, "key to updated screen, worst <= 20 ms");
    target(quantile(tf, 0.5) <= 2, "field junction in the panel: key to updated screen, median <= 2 ms");
    target(quantile(tl, 0.5) <= 2, "long conductors: key to updated screen, median <= 2 ms");
    target(tl[tl.length - 1] <= 20, "long conductors: key to updated screen, worst <= 20 ms");
    target(th[th.length - 1] <= 20, "long conductors, plot hidden: key to updated screen, worst <= 20 ms");
    target(quantile(tc, 0.5) <= 2, "panel change to updated figures and picture (as the screen), median <= 2 ms");
    target(quantile(tcf, 0.5) <= 2, "panel change to updated figures and picture (field junction), median <= 2 ms");
    target(quantile(hosted, 0.5) <= 150, "navigation to the first complete screen <= 150 ms (median)");
    target(gz <= 120 * 1024, "the hosted site <= 120 KB gzipped");
    target(singleBody.length <= 300 * 1024, "the single file <= 300 KB");
  } finally {
    await chrome.close();
    server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
