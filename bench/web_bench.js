// SPDX-License-Identifier: GPL-3.0-or-later
// The browser edition's speed in headless chromium (make bench-web):
//   - key to updated screen and plot: from the keydown handler to the moment
//     the program waits for the next key, its frame and (when the inputs
//     changed) the plot in the DOM; command-loop keys that change an input,
//     so every one redraws the plot;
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
const LOADS = 20;
const EXAMPLE1 = "E20\r2\r10\r6.4\r10\r7.1\r";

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

(async () => {
  if (!SITE) throw new Error("usage: node bench/web_bench.js SITE_DIR [KEYS]");
  const server = await web.serve(SITE);
  const chrome = await web.launch();
  try {
    const page = await chrome.context.newPage();
    await web.open(page, server.url);
    await web.play(page, EXAMPLE1);
    await page.evaluate(() => { window.coaxleakPage.timings.length = 0; });
    // Up and down again, so the inputs stay near the worked example.
    const cycle = ["2", "1", "4", "3", "6", "5", "8", "7", "0", "9", "=", "-"];
    for (let i = 0; i < KEYS; i++) {
      await page.keyboard.press(cycle[i % cycle.length]);
      await web.settle(page);
    }
    const t = (await page.evaluate(() => window.coaxleakPage.timings.slice())).sort((a, b) => a - b);
    await page.close();

    const hosted = await firstScreen(chrome.context, server.url);
    const single = await firstScreen(chrome.context, "file://" + path.resolve(SITE, "coaxleak.html"));

    const files = ["index.html", "style.css", "js/screen.js", "js/keys.js", "js/page.js", "coaxleak.js", "coaxleak.wasm"];
    let raw = 0, gz = 0;
    const rows = files.map((f) => {
      const body = fs.readFileSync(path.join(SITE, f));
      const z = zlib.gzipSync(body, { level: 9 }).length;
      raw += body.length;
      gz += z;
      return "| " + f + " | " + body.length + " | " + z + " |";
    });
    const singleBody = fs.readFileSync(path.join(SITE, "coaxleak.html"));

    console.log("| Key to updated screen and plot (" + t.length + " keys) | median " + ms(quantile(t, 0.5)) +
                " | 95th percentile " + ms(quantile(t, 0.95)) + " | max " + ms(t[t.length - 1]) + " |");
    console.log("| Navigation to first screen, hosted, loopback (" + LOADS + " loads) | median " +
                ms(quantile(hosted, 0.5)) + " | min " + ms(hosted[0]) + " | max " + ms(hosted[hosted.length - 1]) + " |");
    console.log("| Navigation to first screen, single file, file:// (" + LOADS + " loads) | median " +
                ms(quantile(single, 0.5)) + " | min " + ms(single[0]) + " | max " + ms(single[single.length - 1]) + " |");
    console.log("");
    console.log("| File | bytes | gzip -9 |");
    console.log("|---|---:|---:|");
    for (const r of rows) console.log(r);
    console.log("| **hosted site in all** | " + raw + " | " + gz + " |");
    console.log("| coaxleak.html (single file) | " + singleBody.length + " | " +
                zlib.gzipSync(singleBody, { level: 9 }).length + " |");
    console.log("");
    const target = (ok, what) => console.log((ok ? "  PASS  " : "  MISS  ") + what);
    target(quantile(t, 0.5) <= 2, "key to updated screen and plot, median <= 2 ms");
    target(quantile(t, 0.95) <= 8, "key to updated screen and plot, 95th percentile <= 8 ms");
    target(quantile(hosted, 0.5) <= 150, "navigation to the first complete screen <= 150 ms (median)");
    target(gz <= 120 * 1024, "the hosted site <= 120 KB gzipped");
    target(singleBody.length <= 250 * 1024, "the single file <= 250 KB");
  } finally {
    await chrome.close();
    server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
