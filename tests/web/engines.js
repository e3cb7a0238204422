// SPDX-License-Identifier: GPL-3.0-or-later
// The browser engines the page is tested in, behind one page interface, so
// that every browser test runs unchanged in each of them:
//
//   chromium  Debian's chromium through playwright-core (Chrome DevTools)
//   firefox   Debian's firefox-esr through puppeteer-core (WebDriver BiDi)
//   webkit    WebKitGTK's MiniBrowser through selenium-webdriver and
//             WebKitWebDriver (classic WebDriver); it needs an X display
//             (the tests run it under xvfb-run)
//
// None downloads a browser. A page (newPage()) has, in playwright's terms:
//   goto(url), reload(), close()
//   evaluate(fn, arg), waitForFunction(fn, arg, { timeout }), waitForTimeout(ms)
//   keyboard.press(name), keyboard.type(text)   names as playwright's:
//       "F1", "Shift+Tab", "Control+KeyC", "Alt+Digit1", "Space", "a", ...
//   click(selector), isVisible(selector), textContent(selector)
//   setViewportSize({ width, height })  -> the { width, height } reached
//   emulateMedia({ media })              "print" or "screen"
//   emulateTouch(on)                     -> whether the engine can
//   requests()                           the URLs the page has asked for
//   errors()                             uncaught errors of the page
//   heap()                               { heap, nodes, listeners } or null
// Tests use nothing else of a page, so a test that passes in one engine can
// run in all three.
//
// Where the engines differ, DIFFERENCES says how; the tests assert each of
// these, so a change in an engine shows up as a failure, not as a skip.
"use strict";

const { spawn } = require("child_process");
const fs = require("fs");
const net = require("net");
const os = require("os");
const path = require("path");

const DIFFERENCES = {
  chromium: {
    // How print media is shown: the engine's own emulation, or the page's
    // "@media print" rules switched on (the CSS the page has is all it uses).
    printMedia: "engine",
    // A touch screen (pointer: coarse) can be emulated.
    touch: true,
    // The narrowest viewport a window can have.
    minWidth: 0,
    // Keys whose keydown event carries another key value than the standard one.
    keyValues: {},
    // Page requests seen at the network, or only through the page's
    // resource timing (which lists what it fetched, not what failed early).
    requests: "network",
    // Heap and DOM counters can be read (garbage collected first).
    heap: true,
    // A page opened from a file may fetch the files beside it (the hosted
    // page then runs from disk too).
    fileFetch: false,
  },
  firefox: {
    printMedia: "css",  // media emulation needs CDP, which Firefox no longer has
    touch: false,       // WebDriver BiDi has no touch emulation
    minWidth: 0,
    keyValues: {},
    requests: "network",
    heap: false,
    fileFetch: true,
  },
  webkit: {
    printMedia: "css",
    touch: false,
    minWidth: 447,      // MiniBrowser's window with its tool bar
    // Shift+Tab is X's ISO_Left_Tab, which WebKitGTK gives as "Unidentified"
    // (with the code "Tab"); real X keys do the same.
    keyValues: { "Shift+Tab": "Unidentified" },
    requests: "resource-timing",
    heap: false,
    fileFetch: false,
  },
};
const ENGINES = Object.keys(DIFFERENCES);
// The key values the standards give for the keys in keyValues.
const STANDARD_KEY_VALUES = { "Shift+Tab": "Tab" };

function findOnPath(...names) {
  for (const name of names) {
    for (const dir of (process.env.PATH || "").split(path.delimiter)) {
      const p = path.join(dir, name);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch (e) { /* next */ }
    }
  }
  throw new Error(names.join(" or ") + " is not on PATH (scripts/install-deps installs it)");
}

// The WebDriver key value of a playwright key name: a character, or one of
// WebDriver's private-use code points.
const WEBDRIVER_KEYS = {
  Cancel: "\uE001", Backspace: "\uE003", Tab: "\uE004", Enter: "\uE007", Shift: "\uE008", Control: "\uE009",
  Alt: "\uE00A", Pause: "\uE00B", Escape: "\uE00C", Space: " ", PageUp: "\uE00E", PageDown: "\uE00F",
  End: "\uE010", Home: "\uE011", ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014",
  ArrowDown: "\uE015", Insert: "\uE016", Delete: "\uE017", Minus: "-", Equal: "=",
};
for (let n = 1; n <= 12; n++) WEBDRIVER_KEYS["F" + n] = String.fromCharCode(0xE030 + n);

function webdriverKey(name) {
  if (WEBDRIVER_KEYS[name] !== undefined) return WEBDRIVER_KEYS[name];
  const m = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(name);
  if (m) return m[1] ? m[1].toLowerCase() : m[2];
  if (name.length === 1) return name;
  throw new Error("no WebDriver value for the key " + name);
}

// "Control+Shift+F5" -> { mods: ["Control", "Shift"], key: "F5" }; a lone
// "+" is the key itself.
function chord(name) {
  if (name.length === 1) return { mods: [], key: name };
  const parts = name.split("+");
  return { mods: parts.slice(0, -1), key: parts[parts.length - 1] };
}

// In the page: the page's own "@media print" rules applied to the screen
// (MEDIA "print") or back to print only ("screen").
function cssMedia(media) {
  if (!window.coaxleakPrintRules) {
    window.coaxleakPrintRules = [];
    const walk = (rules) => {
      for (const r of rules) {
        if (r.media && r.media.mediaText === "print") window.coaxleakPrintRules.push(r);
        if (r.cssRules) walk(r.cssRules);
      }
    };
    for (const sheet of document.styleSheets) walk(sheet.cssRules);
  }
  for (const r of window.coaxleakPrintRules) r.media.mediaText = media === "print" ? "all" : "print";
  return window.coaxleakPrintRules.length;
}

// In the page: playwright's idea of visible (a box, and not visibility: hidden).
function visible(selector) {
  const el = document.querySelector(selector);
  if (!el) return false;
  const box = el.getBoundingClientRect();
  return box.width > 0 && box.height > 0 && getComputedStyle(el).visibility !== "hidden";
}

function textOf(selector) {
  const el = document.querySelector(selector);
  return el ? el.textContent : null;
}

// What every page has on top of its engine's few primitives.
function common(page) {
  page.isVisible = (selector) => page.evaluate(visible, selector);
  page.textContent = (selector) => page.evaluate(textOf, selector);
  page.waitForTimeout = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  page.keyboard.press = async (name) => {
    const { mods, key } = chord(name);
    await page.keys(mods, key);
  };
  return page;
}

// ------------------------------------------------------------ chromium

async function launchChromium() {
  const { chromium } = require("playwright-core");
  const root = typeof process.getuid === "function" && process.getuid() === 0;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "coaxleak-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findOnPath("chromium"),
    headless: true,
    chromiumSandbox: !root,
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
    viewport: { width: 1280, height: 1000 },
  });
  // The persistent context opens with a blank page of its own.
  for (const p of context.pages()) await p.close();
  return {
    context,
    async newPage() {
      const pw = await context.newPage();
      const requests = [], errors = [];
      pw.on("request", (r) => requests.push(r.url()));
      pw.on("pageerror", (e) => errors.push(String(e)));
      let cdp = null;
      const session = async () => cdp || (cdp = await context.newCDPSession(pw));
      return common({
        goto: (url) => pw.goto(url),
        reload: () => pw.reload(),
        close: () => pw.close(),
        evaluate: (fn, arg) => pw.evaluate(fn, arg),
        waitForFunction: (fn, arg, options) => pw.waitForFunction(fn, arg, options),
        keyboard: { type: (text) => pw.keyboard.type(text) },
        keys: (mods, key) => pw.keyboard.press([...mods, key].join("+")),
        click: (selector) => pw.click(selector),
        async setViewportSize(size) {
          await pw.setViewportSize(size);
          return pw.evaluate(() => ({ width: innerWidth, height: innerHeight }));
        },
        emulateMedia: (options) => pw.emulateMedia(options),
        async emulateTouch(on) {
          await (await session()).send("Emulation.setTouchEmulationEnabled", { enabled: on, maxTouchPoints: 5 });
          return true;
        },
        requests: () => requests.slice(),
        errors: () => errors.slice(),
        async heap() {
          const s = await session();
          await s.send("HeapProfiler.collectGarbage");
          await s.send("HeapProfiler.collectGarbage");
          const heap = await s.send("Runtime.getHeapUsage");
          const dom = await s.send("Memory.getDOMCounters");
          return { heap: heap.usedSize, nodes: dom.nodes, listeners: dom.jsEventListeners };
        },
      });
    },
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// ------------------------------------------------------------- firefox

async function launchFirefox() {
  const puppeteer = require("puppeteer-core");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "coaxleak-firefox-"));
  const browser = await puppeteer.launch({
    browser: "firefox",
    executablePath: findOnPath("firefox-esr", "firefox"),
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: {
      // window.print() opens a modal dialog that stalls the driver: printed
      // silently instead.
      "print.always_print_silent": true,
      "print.show_print_progress": false,
      // Loopback only: nothing of the browser's own goes out.
      "app.update.enabled": false,
      "browser.safebrowsing.malware.enabled": false,
      "browser.safebrowsing.phishing.enabled": false,
      "network.captive-portal-service.enabled": false,
      "network.connectivity-service.enabled": false,
      "extensions.update.enabled": false,
      "datareporting.policy.dataSubmissionEnabled": false,
      "toolkit.telemetry.enabled": false,
    },
  });
  const toKey = (name) => (WEBDRIVER_KEYS[name] !== undefined && name.length > 1 && !/^(Space|Minus|Equal)$/.test(name)
    ? name : webdriverKey(name));
  return {
    async newPage() {
      const pp = await browser.newPage();
      await pp.setViewport({ width: 1280, height: 1000 });
      const requests = [], errors = [];
      pp.on("request", (r) => requests.push(r.url()));
      pp.on("pageerror", (e) => errors.push(String(e)));
      return common({
        goto: (url) => pp.goto(url),
        reload: () => pp.reload(),
        close: () => pp.close(),
        // The value comes back as JSON, as it does over classic WebDriver:
        // WebDriver BiDi sends an object met twice as a reference to the
        // first, which puppeteer gives back as undefined.
        async evaluate(fn, arg) {
          const json = await pp.evaluate("(async () => { const v = await (" + fn.toString() + ")(" +
                                         JSON.stringify(arg === undefined ? null : arg) +
                                         "); return v === undefined ? undefined : JSON.stringify(v); })()");
          return json === undefined ? undefined : JSON.parse(json);
        },
        waitForFunction: (fn, arg, options) =>
          pp.waitForFunction(fn, { polling: 10, timeout: (options && options.timeout) || 30000 }, arg),
        keyboard: { type: (text) => pp.keyboard.type(text) },
        async keys(mods, key) {
          for (const m of mods) await pp.keyboard.down(m);
          await pp.keyboard.press(toKey(key));
          for (const m of mods.slice().reverse()) await pp.keyboard.up(m);
        },
        click: (selector) => pp.click(selector),
        async setViewportSize(size) {
          await pp.setViewport(size);
          return pp.evaluate(() => ({ width: innerWidth, height: innerHeight }));
        },
        emulateMedia: ({ media }) => pp.evaluate(cssMedia, media),
        emulateTouch: async () => false,
        requests: () => requests.slice(),
        errors: () => errors.slice(),
        heap: async () => null,
      });
    },
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// -------------------------------------------------------------- webkit

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on("error", reject);
    s.listen(0, "127.0.0.1", () => {
      const port = s.address().port;
      s.close(() => resolve(port));
    });
  });
}

async function launchWebKit() {
  const { Builder, By } = require("selenium-webdriver");
  const port = await freePort();
  const driverProcess = spawn(findOnPath("WebKitWebDriver"), ["--port=" + port, "--host=127.0.0.1"],
                              { stdio: ["ignore", "ignore", "inherit"] });
  const ended = new Promise((resolve) => driverProcess.on("exit", resolve));
  const url = "http://127.0.0.1:" + port;
  const deadline = Date.now() + 20000;
  for (;;) {
    try {
      const res = await fetch(url + "/status");
      if (res.ok) break;
    } catch (e) { /* not listening yet */ }
    if (Date.now() > deadline) {
      driverProcess.kill();
      throw new Error("WebKitWebDriver did not answer on " + url);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const miniBrowser = [process.env.COAXLEAK_MINIBROWSER, "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
                       "/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser"].find((p) => p && fs.existsSync(p));
  if (!miniBrowser) {
    driverProcess.kill();
    throw new Error("MiniBrowser is not installed (scripts/install-deps installs webkit2gtk-driver)");
  }
  let driver;
  try {
    driver = await new Builder().usingServer(url).withCapabilities({
      browserName: "MiniBrowser",
      "webkitgtk:browserOptions": { binary: miniBrowser, args: ["--automation"] },
    }).build();
  } catch (e) {
    driverProcess.kill();
    throw e;
  }
  await driver.manage().setTimeouts({ script: 120000, pageLoad: 60000 });
  // One window a page; commands go to the window of the page they are for.
  const firstWindow = await driver.getWindowHandle();
  let current = firstWindow, firstTaken = false;
  const open = new Set();
  const on = async (handle) => {
    if (current !== handle) {
      await driver.switchTo().window(handle);
      current = handle;
    }
  };
  const run = async (handle, fn, arg) => {
    await on(handle);
    const r = await driver.executeAsyncScript(
      "const done = arguments[arguments.length - 1];" +
      "Promise.resolve().then(() => (" + fn.toString() + ")(arguments[0]))" +
      ".then((v) => done({ v: v === undefined ? null : v, u: v === undefined })," +
      " (e) => done({ e: String(e && e.stack || e) }));", arg === undefined ? null : arg);
    if (r.e !== undefined) throw new Error("in the page: " + r.e);
    return r.u ? undefined : r.v;
  };
  // Errors are noted by a listener set after each load (classic WebDriver
  // cannot set one before the page's scripts run; an error while they start
  // keeps the program's first screen from ever coming, which open() sees).
  const listen = () => {
    if (!window.coaxleakErrors) {
      window.coaxleakErrors = [];
      window.addEventListener("error", (e) => window.coaxleakErrors.push(String(e.error || e.message)));
      window.addEventListener("unhandledrejection", (e) => window.coaxleakErrors.push(String(e.reason)));
    }
  };
  return {
    async newPage() {
      let handle;
      if (!firstTaken) {
        handle = firstWindow;
        firstTaken = true;
      } else {
        await driver.switchTo().newWindow("window");
        handle = current = await driver.getWindowHandle();
      }
      open.add(handle);
      const errors = [];
      const collect = async () => {
        try {
          errors.push(...(await run(handle, () => (window.coaxleakErrors || []).splice(0))));
        } catch (e) { /* the page is going */ }
      };
      const page = common({
        async goto(u) {
          await collect();
          await on(handle);
          await driver.get(u);
          await run(handle, listen);
        },
        async reload() {
          await collect();
          await on(handle);
          await driver.navigate().refresh();
          await run(handle, listen);
        },
        async close() {
          open.delete(handle);
          await on(handle);
          if (open.size === 0) {
            // The session's last window stays, blank, for the next page.
            await driver.get("about:blank");
            firstTaken = false;
            return;
          }
          await driver.close();
          current = null;
          await on([...open][0]);
        },
        evaluate: (fn, arg) => run(handle, fn, arg),
        async waitForFunction(fn, arg, options) {
          const until = Date.now() + ((options && options.timeout) || 30000);
          for (;;) {
            if (await run(handle, fn, arg)) return;
            if (Date.now() > until) throw new Error("waitForFunction: timed out: " + fn.toString().slice(0, 200));
            await new Promise((resolve) => setTimeout(resolve, 10));
          }
        },
        keyboard: {
          async type(text) {
            await on(handle);
            await driver.actions().sendKeys(text).perform();
          },
        },
        async keys(mods, key) {
          await on(handle);
          let a = driver.actions();
          for (const m of mods) a = a.keyDown(webdriverKey(m));
          a = a.keyDown(webdriverKey(key)).keyUp(webdriverKey(key));
          for (const m of mods.slice().reverse()) a = a.keyUp(webdriverKey(m));
          await a.perform();
        },
        async click(selector) {
          await on(handle);
          await driver.findElement(By.css(selector)).click();
        },
        async setViewportSize({ width, height }) {
          await on(handle);
          const [dw, dh] = await driver.executeScript("return [outerWidth - innerWidth, outerHeight - innerHeight]");
          await driver.manage().window().setRect({ width: width + dw, height: height + dh });
          // The window takes its size a moment later: wait until it has it,
          // or (below the narrowest window) until it stops changing.
          const size = () => run(handle, () => ({ width: innerWidth, height: innerHeight }));
          let got = await size();
          for (let i = 0, same = 0; i < 200 && same < 10; i++) {
            if (got.width === Math.max(width, DIFFERENCES.webkit.minWidth) && got.height === height) break;
            await new Promise((resolve) => setTimeout(resolve, 10));
            const now = await size();
            same = now.width === got.width && now.height === got.height ? same + 1 : 0;
            got = now;
          }
          return got;
        },
        emulateMedia: ({ media }) => run(handle, cssMedia, media),
        emulateTouch: async () => false,
        requests: () => run(handle, () => [location.href, ...performance.getEntriesByType("resource").map((e) => e.name)]),
        errors: async () => {
          await collect();
          return errors.slice();
        },
        heap: async () => null,
      });
      return page;
    },
    async close() {
      try {
        await driver.quit();
      } finally {
        driverProcess.kill();
        await ended;
      }
    },
  };
}

// ---------------------------------------------------------------------

// Starts ENGINE (one of ENGINES; default chromium): resolves to
// { engine, differences, newPage(), close() } (and, for chromium,
// playwright's context, which the benchmark drives directly).
async function launch(engine) {
  engine = engine || "chromium";
  const starts = { chromium: launchChromium, firefox: launchFirefox, webkit: launchWebKit };
  if (!starts[engine]) throw new Error("unknown browser engine " + engine + " (" + ENGINES.join(", ") + ")");
  const b = await starts[engine]();
  b.engine = engine;
  b.differences = DIFFERENCES[engine];
  return b;
}

module.exports = { ENGINES, DIFFERENCES, STANDARD_KEY_VALUES, launch, findOnPath };
