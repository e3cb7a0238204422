// SPDX-License-Identifier: GPL-3.0-or-later
// The page: starts the program (coaxleak.js, WebAssembly), hands it keys,
// draws its frames and the live plot, prints, and starts the program again
// after it has ended. window.coaxleakPage is for tests and the benchmark.
"use strict";

(function () {
  var screenEl = document.getElementById("screen");
  var screen = new CoaxleakScreen(screenEl);
  var plotEl = document.getElementById("plot");
  var plotPanel = document.getElementById("plot-panel");
  var endedEl = document.getElementById("ended");
  var typing = document.getElementById("typing");
  var keypad = document.getElementById("keypad");
  var module = null;
  var running = false;
  var queue = [];
  var waiting = null;
  var keyAt = -1;  // performance.now() of the key being answered, or -1

  var state = {
    timings: [],      // ms from a key to the updated screen and plot
    firstFrameAt: 0,  // performance.now() of the first complete screen
    runs: 0,
    plotSvg: null,    // the picture last drawn (as the program wrote it)
    plotRange: null,  // its sweep range, start:stop:step in MHz
    plotInputs: null, // the six inputs A to F it was drawn for
    sent: [],         // every key code handed to the program
    printed: [],      // the copies handed to the printer
  };
  window.coaxleakPage = state;
  // True when the program has taken every key and waits for the next.
  state.idle = function () { return running && waiting !== null && queue.length === 0; };

  function placeholder() {
    plotEl.innerHTML = '<p class="placeholder">The plot of U3 and SWR from F/2 to 2F appears here once the six values are in.</p>';
  }
  placeholder();

  var bridge = {
    frame: function (ptr, col, row) {
      var first = ptr >> 1;
      screen.draw(module.HEAPU16.subarray(first, first + 2000), col, row);
      if (!state.firstFrameAt) state.firstFrameAt = performance.now();
    },
    plot: function (svg, inputs, start, stop, step) {
      state.plotSvg = svg;
      state.plotInputs = inputs;
      if (svg === null) {
        state.plotRange = null;
        delete plotEl.dataset.freqMhz;
        placeholder();
        return;
      }
      state.plotRange = start + ":" + stop + ":" + step;
      plotEl.dataset.freqMhz = state.plotRange;
      plotEl.innerHTML = svg.replace(/^<\?xml[^>]*>\s*/, "");
    },
    key: function () {
      if (keyAt >= 0) {
        state.timings.push(performance.now() - keyAt);
        keyAt = -1;
      }
      if (queue.length) return Promise.resolve(queue.shift());
      return new Promise(function (resolve) { waiting = resolve; });
    },
    print: function (text) {
      state.printed.push(text);
      document.getElementById("print-copy").textContent = text;
      var save = document.getElementById("print-save");
      if (save.href.indexOf("blob:") === 0) URL.revokeObjectURL(save.href);
      save.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
      document.getElementById("printout").hidden = false;
      // After the program has drawn its screen and waits again.
      setTimeout(function () { window.print(); }, 0);
    },
  };

  function send(code) {
    if (code === null) return;
    if (!running) {
      start();
      return;
    }
    keyAt = performance.now();
    state.sent.push(code);
    if (waiting) {
      var w = waiting;
      waiting = null;
      w(code);
    } else {
      queue.push(code);
    }
  }

  function start() {
    if (!module || running) return;
    running = true;
    queue = [];
    state.runs++;
    delete screenEl.dataset.exitCode;
    endedEl.hidden = true;
    module.ccall("coaxleak_run", "number", [], [], { async: true }).then(function (code) {
      running = false;
      waiting = null;
      keyAt = -1;
      screenEl.dataset.exitCode = String(code);
      document.getElementById("exit-code").textContent = String(code);
      endedEl.hidden = false;
    });
  }

  document.addEventListener("keydown", function (e) {
    if (e.target === typing && CoaxleakKeys.fromText(e.key) !== null && !e.ctrlKey && !e.altKey) return;
    var code = CoaxleakKeys.fromEvent(e);
    if (code === null) return;
    e.preventDefault();
    send(code);
  });

  // The device's keyboard on a phone: characters arrive as input, not keys.
  typing.addEventListener("input", function () {
    var text = typing.value;
    typing.value = "";
    for (var i = 0; i < text.length; i++) send(CoaxleakKeys.fromText(text[i]));
  });
  document.getElementById("type-numbers").addEventListener("click", function () { typing.focus(); });
  keypad.addEventListener("click", function (e) {
    var b = e.target.closest("button[data-key]");
    if (b) send(CoaxleakKeys.fromName(b.dataset.key));
  });
  document.getElementById("keypad-toggle").addEventListener("click", function () {
    keypad.hidden = !keypad.hidden;
    this.setAttribute("aria-expanded", String(!keypad.hidden));
    fit();
  });
  document.getElementById("plot-toggle").addEventListener("click", function () {
    plotPanel.hidden = !plotPanel.hidden;
    this.setAttribute("aria-expanded", String(!plotPanel.hidden));
    this.textContent = plotPanel.hidden ? "Show the plot" : "Hide the plot";
  });
  document.getElementById("restart").addEventListener("click", start);
  if (window.matchMedia && window.matchMedia("(pointer: coarse)").matches) keypad.hidden = false;

  // The font size at which the 80 columns fill the width (and 25 rows fit
  // the height when the window is wide).
  function fit() {
    var box = document.getElementById("screen-box");
    screenEl.style.fontSize = "100px";
    var w = screenEl.getBoundingClientRect().width / 100;  // width per 1 px of font
    var size = box.clientWidth / w;
    var byHeight = (window.innerHeight * 0.9) / (25 * 1.2);
    if (window.innerWidth > window.innerHeight) size = Math.min(size, byHeight);
    screenEl.style.fontSize = Math.max(4, Math.floor(size * 100) / 100) + "px";
  }
  window.addEventListener("resize", fit);
  fit();

  createCoaxleak({ coaxleak: bridge }).then(function (m) {
    module = m;
    document.getElementById("loading").hidden = true;
    start();
  });
})();
