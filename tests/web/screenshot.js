// SPDX-License-Identifier: GPL-3.0-or-later
// Takes docs/web.png: the page after the first worked example, 1500 pixels
// wide (the screen and the pictures side by side), with the feedline panel
// set to a run along the ground with a choke.
//   NODE_PATH=node_modules node tests/web/screenshot.js build-web/site docs/web.png
"use strict";

const web = require("./weblib");

(async () => {
  const [site, out] = process.argv.slice(2);
  const server = await web.serve(site);
  const chrome = await web.launch();
  try {
    const page = await chrome.context.newPage();
    await page.setViewportSize({ width: 1500, height: 1000 });
    await web.open(page, server.url);
    await web.play(page, "E20\r2\r15\r6.4\r10\r7.1\r");
    await page.selectOption("#route", "ground");
    await page.fill("#height-m", "10");
    await page.fill("#choke-at-m", "4");
    await page.fill("#choke-r", "800");
    await page.fill("#choke-x", "300");
    await page.evaluate(() => document.activeElement.blur());
    await web.settlePictures(page);
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: out, fullPage: true });
  } finally {
    await chrome.close();
    server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
