// SPDX-License-Identifier: GPL-3.0-or-later
// The page: starts the program (coaxleak.js, WebAssembly), hands it keys,
// draws its frames, works out the pictures while the program waits, prints,
// and starts the program again after it has ended. window.coaxleakPage is
// for tests and the benchmark.
"use strict";

(function () {
  var screenEl = document.getElementById("screen");
  var screen = new CoaxleakScreen(screenEl);
  var plotEl = document.getElementById("plot");
  var plotPanel = document.getElementById("plot-panel");
  var plotPicture = new CoaxleakSvg.Picture(plotEl);
  var endedEl = document.getElementById("ended");
  var typing = document.getElementById("typing");
  var keypad = document.getElementById("keypad");
  var module = null;
  var running = false;
  var queue = [];
  var waiting = null;
  var keyAt = -1;  // when the key being answered was pressed (performance.now() time), or -1

  // The last N values of a series, in a fixed amount of memory.
  function Ring(size, Kind) {
    this.buf = new Kind(size);
    this.count = 0;  // values ever added
  }
  Ring.prototype.push = function (v) { this.buf[this.count % this.buf.length] = v; this.count++; };
  // The values added since the COUNT-th (all that are kept when it is older).
  Ring.prototype.since = function (count) {
    var from = Math.max(count || 0, this.count - this.buf.length), out = [];
    for (var i = from; i < this.count; i++) out.push(this.buf[i % this.buf.length]);
    return out;
  };
  Ring.prototype.values = function () { return this.since(0); };
  Ring.prototype.clear = function () { this.count = 0; };

  var state = {
    timings: new Ring(4096, Float64Array),   // ms from a key to the updated screen
    pictured: new Ring(4096, Float64Array),  // ms from a key to the screen and every shown picture updated
    firstFrameAt: 0,  // performance.now() of the first complete screen
    runs: 0,
    inputs: null,     // the six inputs A to F of the screen, at the last wait
    plotSvg: null,    // the picture last drawn (as the program wrote it)
    plotRange: null,  // its sweep range, start:stop:step in MHz
    plotInputs: null, // the six inputs A to F it was drawn for
    plotPoints: 0,    // points of the live plot worked out, all plots together
    sent: new Ring(4096, Int32Array),  // the key codes handed to the program
    printed: [],      // the copies handed to the printer
  };
  window.coaxleakPage = state;
  // True when the program has taken every key and waits for the next.
  state.idle = function () { return running && waiting !== null && queue.length === 0; };
  // True when, besides, every shown picture is the one of the screen's inputs.
  state.settled = function () { return state.idle() && !pictures.pending(); };

  function placeholder() {
    plotPicture.forget();
    plotEl.innerHTML = '<p class="placeholder">The plot of U3 and SWR from F/2 to 2F appears here once the six values are in.</p>';
  }
  placeholder();

  // ------------------------------------------------------------ pictures
  // Worked out after the screen, in slices of at most SLICE_MS between the
  // page's events, so that a key is never kept waiting by more than one
  // slice; a picture for inputs that have changed since is dropped, and a
  // hidden one is not worked out at all.
  var SLICE_MS = 4;
  var pictures = (function () {
    var want = null;     // the inputs the pictures are to show (as text, a key)
    var wantInputs = null;
    var plotShows = null;  // the inputs of the plot in the page
    var job = null;        // the plot being worked out: { key, inputs, left }
    var perPoint = 0.05;   // ms a point of the plot took last
    var since = -1;        // when the key that the pictures follow was pressed
    var scheduled = false;
    var channel = new MessageChannel();
    channel.port1.onmessage = slice;

    // The first slice after a key runs as soon as the program has drawn its
    // screen and waits (before the browser paints, so that on most inputs
    // the screen and the pictures appear together), when a point is quick
    // enough for it; the next ones come after the browser's other events.
    function schedule(first) {
      if (scheduled) return;
      scheduled = true;
      if (first && perPoint < SLICE_MS / 4) Promise.resolve().then(slice);
      else channel.port2.postMessage(0);
    }
    function plotWanted() { return !plotPanel.hidden && want !== null && plotShows !== want; }
    function pending() { return plotWanted(); }

    function finished() {
      if (since >= 0) {
        state.pictured.push(performance.now() - since);
        since = -1;
      }
    }

    function slice() {
      scheduled = false;
      if (!module || !state.idle()) return;  // the program is answering a key: its wait asks again
      var t0 = performance.now();
      while (plotWanted() && performance.now() - t0 < SLICE_MS) {
        if (!job || job.key !== want) {
          var v = wantInputs;
          job = { key: want, inputs: v, left: module._coaxleak_plot_begin(v[0], v[1], v[2], v[3], v[4], v[5]) };
          if (job.left === 0) {
            job = null;
            plotShows = want;
            state.plotSvg = state.plotRange = null;
            state.plotInputs = v;
            delete plotEl.dataset.freqMhz;
            placeholder();
            continue;
          }
        }
        var n = Math.max(1, Math.min(job.left, Math.floor((SLICE_MS - (performance.now() - t0)) / perPoint)));
        var t1 = performance.now();
        var doing = job;
        doing.left = module._coaxleak_plot_step(n);
        state.plotPoints += n;
        perPoint = Math.max(0.001, (performance.now() - t1) / n);
        if (doing.left === 0) {
          job = null;
          plotShows = doing.key;
          state.plotInputs = doing.inputs;
        }
      }
      if (pending()) schedule();
      else finished();
    }

    return {
      pending: pending,
      // The program waits with INPUTS on the screen; the key it answered was
      // pressed at KEYAT (or -1).
      follow: function (inputs, keyAt) {
        want = inputs.join(" ");
        wantInputs = inputs;
        if (keyAt >= 0) since = keyAt;
        if (pending()) schedule(true);
        else finished();
      },
      // A picture was shown again: work it out if it is out of date.
      shown: function () { if (pending()) schedule(); },
      // Called by the program with the finished live plot.
      plotDone: function (svg, start, stop, step) {
        state.plotSvg = svg;
        state.plotRange = start + ":" + stop + ":" + step;
        plotEl.dataset.freqMhz = state.plotRange;
        plotPicture.set(svg);
      },
    };
  })();

  var bridge = {
    frame: function (ptr, col, row) {
      var first = ptr >> 1;
      screen.draw(module.HEAPU16.subarray(first, first + 2000), col, row);
      if (!state.firstFrameAt) state.firstFrameAt = performance.now();
    },
    plot: function (svg, start, stop, step) { pictures.plotDone(svg, start, stop, step); },
    key: function (inputs) {
      var pressed = keyAt;
      if (keyAt >= 0) {
        state.timings.push(performance.now() - keyAt);
        keyAt = -1;
      }
      state.inputs = inputs;
      var next = queue.length ? Promise.resolve(queue.shift()) :
        new Promise(function (resolve) { waiting = resolve; });
      pictures.follow(inputs, pressed);
      return next;
    },
    print: function (text) {
      state.printed.push(text);
      if (state.printed.length > 8) state.printed.shift();
      document.getElementById("print-copy").textContent = text;
      var save = document.getElementById("print-save");
      if (save.href.indexOf("blob:") === 0) URL.revokeObjectURL(save.href);
      save.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
      document.getElementById("printout").hidden = false;
      // After the program has drawn its screen and waits again.
      setTimeout(function () { window.print(); }, 0);
    },
  };

  // AT: when the key was pressed (an event's timeStamp), else now.
  function send(code, at) {
    if (code === null) return;
    if (!running) {
      start();
      return;
    }
    keyAt = at > 0 && at <= performance.now() ? at : performance.now();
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
    send(code, e.timeStamp);
  });

  // The device's keyboard on a phone: characters arrive as input, not keys.
  typing.addEventListener("input", function (e) {
    var text = typing.value;
    typing.value = "";
    for (var i = 0; i < text.length; i++) send(CoaxleakKeys.fromText(text[i]), e.timeStamp);
  });
  document.getElementById("type-numbers").addEventListener("click", function () { typing.focus(); });
  keypad.addEventListener("click", function (e) {
    var b = e.target.closest("button[data-key]");
    if (b) send(CoaxleakKeys.fromName(b.dataset.key), e.timeStamp);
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
    pictures.shown();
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
    size = Math.max(1, Math.floor(size * 100) / 100);
    screenEl.style.fontSize = size + "px";
    // Where glyph advances are rounded to whole pixels (WebKitGTK), the
    // screen can come out wider than the box at that size: a little smaller
    // until it fits.
    for (var i = 0; i < 20 && size > 1 && screenEl.getBoundingClientRect().width > box.clientWidth; i++) {
      size = Math.max(1, Math.floor(size * 98) / 100);
      screenEl.style.fontSize = size + "px";
    }
  }
  window.addEventListener("resize", fit);
  fit();

  // Opened from disk, the hosted page cannot fetch its program (browsers
  // refuse file:// fetches): say what to do instead.
  function failed(why) {
    var p = document.getElementById("loading");
    p.hidden = false;
    p.className = "failed";
    p.textContent = location.protocol === "file:" ?
      "This page cannot load its program from a file: open coaxleak.html (the single file) instead, or serve this folder (make serve)." :
      "The program could not be loaded (" + why + "): reload the page.";
  }

  var loading;
  try {
    loading = createCoaxleak({ coaxleak: bridge, onAbort: function (what) { failed(String(what)); } });
  } catch (e) {
    failed(String(e));
    return;
  }
  loading.then(function (m) {
    module = m;
    document.getElementById("loading").hidden = true;
    start();
  }, function (e) { failed(String(e && e.message || e)); });
})();
