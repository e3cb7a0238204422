// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the browser tests and the web benchmark: a static server for the
// site on a random free loopback port, the browser engines (engines.js: no
// browser download), and the screen read back from the page's DOM.
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");
const engines = require("./engines");

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".txt": "text/plain", ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

// Serves DIR on 127.0.0.1 at a port the system picks; resolves to
// { url, close() }.
function serve(dir) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    let rel = decodeURIComponent(new URL(req.url, "http://x").pathname);
    if (rel.endsWith("/")) rel += "index.html";
    const file = path.resolve(root, "." + rel);
    if (!file.startsWith(root + path.sep)) {
      res.writeHead(403);
      res.end();
      return;
    }
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream" });
      res.end(body);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      resolve({ url: "http://127.0.0.1:" + server.address().port + "/", close: () => {
        server.close();
        server.closeAllConnections();  // the kept-alive ones too: nothing answers after this
      } });
    });
  });
}

// Starts a browser engine (tests/web/engines.js: chromium, firefox or
// webkit; default chromium) with a fresh profile, loopback only.
function launch(engine) {
  return engines.launch(engine);
}

// Opens URL in PAGE and waits for the program's first screen.
async function open(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.coaxleakPage && window.coaxleakPage.firstFrameAt > 0 &&
                             window.coaxleakPage.idle());
}

// Plays KEYS (each character one key, "\r" Enter) and waits until the
// program has taken them all.
async function play(page, keys) {
  for (const ch of keys) {
    if (ch === "\r") await page.keyboard.press("Enter");
    else await page.keyboard.type(ch);
  }
  await settle(page);
}

async function settle(page) {
  await page.waitForFunction(() => window.coaxleakPage.idle() || "exitCode" in document.getElementById("screen").dataset);
}

// Waits, besides, until every shown picture is the one of the screen's inputs
// (the page works them out after the screen).
async function settlePictures(page, timeout) {
  await page.waitForFunction(() => window.coaxleakPage.settled() || "exitCode" in document.getElementById("screen").dataset,
                             null, { timeout: timeout || 30000 });
}

const HEX = "0123456789abcdef";

// The screen in the page as the layers of a golden file: the cursor line,
// then 25 rows of characters, text colours and backgrounds.
async function readScreen(page) {
  return page.evaluate((hex) => {
    const out = { cursor: null, text: [], fg: [], bg: [], rowLengths: [] };
    const rows = document.getElementById("screen").children;
    for (let r = 0; r < rows.length; r++) {
      let text = "", fg = "", bg = "";
      for (const span of rows[r].children) {
        const f = /\bf(\d+)\b/.exec(span.className), b = /\bb(\d+)\b/.exec(span.className);
        const t = span.textContent;
        if (span.classList.contains("cursor")) out.cursor = "cursor " + (text.length + 1) + "," + (r + 1);
        text += t;
        fg += hex[Number(f[1])].repeat(t.length);
        bg += hex[Number(b[1])].repeat(t.length);
      }
      out.rowLengths.push(rows[r].textContent.length);
      out.text.push(text);
      out.fg.push(fg);
      out.bg.push(bg);
    }
    out.rows = rows.length;
    return out;
  }, HEX);
}

function loadGolden(sourceDir, name) {
  const lines = fs.readFileSync(path.join(sourceDir, "tests", "golden", name + ".txt"), "utf8").split("\n");
  const g = { cursor: lines[0], text: [], fg: [], bg: [] };
  for (let r = 0; r < 25; r++) {
    g.text.push(lines[2 + r].slice(1, -1));
    g.fg.push(lines[28 + r]);
    g.bg.push(lines[54 + r]);
  }
  return g;
}

// The first difference between a screen read from the page and a golden,
// or null.
function compareScreen(got, want) {
  if (got.rows !== 25) return "the screen has " + got.rows + " rows";
  for (let r = 0; r < 25; r++) {
    if (got.rowLengths[r] !== 80) return "row " + (r + 1) + " has " + got.rowLengths[r] + " characters";
  }
  if (got.cursor !== want.cursor) return "expected " + want.cursor + ", got " + got.cursor;
  for (const layer of ["text", "fg", "bg"]) {
    for (let r = 0; r < 25; r++) {
      if (got[layer][r] === want[layer][r]) continue;
      let c = 0;
      while (got[layer][r][c] === want[layer][r][c]) c++;
      return layer + " layer differs at row " + (r + 1) + ", column " + (c + 1) +
        "\n  expected |" + want[layer][r] + "|\n  actual   |" + got[layer][r] + "|";
    }
  }
  return null;
}

// The key scripts of tests/golden/scripts.txt: [{ golden, quits, keys }],
// where keys is a list of playwright key names (a character stands for
// itself, \r is Enter, \\ a backslash, \sNNN the key with PC scan code NNN).
function goldenScripts(sourceDir) {
  const byScan = new Map();
  for (const [key, code] of keyTable(sourceDir)) {
    if (code >= 256 && !byScan.has(code - 256)) byScan.set(code - 256, key);
  }
  const out = [];
  const lines = fs.readFileSync(path.join(sourceDir, "tests", "golden", "scripts.txt"), "utf8").split("\n");
  for (const line of lines) {
    if (line === "" || line[0] === "#") continue;
    const [golden, end, text = ""] = line.split("\t");
    if (!golden || (end !== "waits" && end !== "quits")) throw new Error("scripts.txt: cannot read: " + line);
    const keys = [];
    for (let i = 0; i < text.length; i++) {
      const c = text[i];
      if (c !== "\\") {
        keys.push(c);
      } else if (text[i + 1] === "r") {
        keys.push("Enter");
        i += 1;
      } else if (text[i + 1] === "\\") {
        keys.push("\\");
        i += 1;
      } else if (text[i + 1] === "s" && /^\d{3}$/.test(text.substr(i + 2, 3))) {
        const scan = Number(text.substr(i + 2, 3));
        if (!byScan.has(scan)) throw new Error("scripts.txt: no key gives scan code " + scan);
        keys.push(byScan.get(scan));
        i += 4;
      } else {
        throw new Error("scripts.txt: unknown escape in: " + line);
      }
    }
    out.push({ golden, quits: end === "quits", keys, text });
  }
  return out;
}

// Presses KEYS (playwright key names) and waits until the program has taken
// them all or has ended.
async function press(page, keys) {
  for (const k of keys) await page.keyboard.press(k);
  await settle(page);
}

// Every key of the PC table (tests/golden/keys.txt) that a browser gives, as
// playwright names it, with the code the program gets for it: kind * 256 +
// code (kind 0 a character, 1 a scan code, 2 Break), in the table's order.
// Keys without a code and those the table leaves to the layout or the
// system are left out, and so is Ctrl-2: a browser gives no character 0.
function keyTable(sourceDir) {
  const names = { Up: "ArrowUp", Down: "ArrowDown", Left: "ArrowLeft", Right: "ArrowRight", PgUp: "PageUp",
                  PgDn: "PageDown", Ins: "Insert", Del: "Delete", Esc: "Escape", "-": "Minus", "=": "Equal" };
  const mods = ["", "Shift+", "Control+", "Alt+"];
  const notInABrowser = new Set(["Control+Digit2"]);
  const t = [];
  const text = fs.readFileSync(path.join(sourceDir || process.env.COAXLEAK_SOURCE_DIR, "tests", "golden", "keys.txt"),
                               "utf8");
  for (const line of text.split("\n")) {
    if (line === "" || line[0] === "#") continue;
    const [key, ...cells] = line.split("\t");
    if (cells.length !== 5) throw new Error("keys.txt: cannot read: " + line);
    let name = names[key] || key;
    if (/^[A-Z]$/.test(key)) name = "Key" + key;
    else if (/^[0-9]$/.test(key)) name = "Digit" + key;
    for (let m = 0; m < 4; m++) {
      const cell = cells[m], pressed = mods[m] + name;
      if (cell === "." || cell === "none" || notInABrowser.has(pressed)) continue;
      const code = cell === "brk" ? 512 + 3 : (cell[0] === "s" ? 256 : 0) + Number(cell.slice(1));
      t.push([pressed, code]);
    }
  }
  // Characters beyond the table's keys: typed as themselves.
  for (const ch of ".+_") t.push([ch, ch.charCodeAt(0)]);
  return t;
}

module.exports = { serve, launch, ENGINES: engines.ENGINES, open, play, press, settle, settlePictures, readScreen, loadGolden, compareScreen, goldenScripts,
                   keyTable };
