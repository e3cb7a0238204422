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
  var profileBox = document.getElementById("profile-box");
  var profilePicture = new CoaxleakSvg.Picture(profileBox, "profile");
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
    pictured: new Ring(4096, Float64Array),  // ms from a key to the screen, the panel and every shown picture updated
    paneled: new Ring(4096, Float64Array),   // ms from a change in the panel to its figures and picture updated
    plotWork: new Ring(4096, Float64Array),  // ms of work of each plot shown (in the worker, or on the page)
    firstFrameAt: 0,  // performance.now() of the first complete screen
    runs: 0,
    inputs: null,     // the six inputs A to F of the screen, at the last wait
    plotSvg: null,    // the picture last drawn (as the program wrote it)
    plotRange: null,  // its sweep range, start:stop:step in MHz
    plotInputs: null, // the six inputs A to F it was drawn for
    plotPoints: 0,    // points of the live plot worked out, all plots together
    plotAnswers: [],  // the inputs of the last plots worked out to their end (shown, or dropped as no longer wanted)
    panel: null,      // the panel's last answer from the program (figures, or a refusal)
    panelRuns: 0,     // the panel worked out, times
    profileSvg: null, // the picture of the current along the braid last drawn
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
  // Worked out after the screen, in a worker of their own (pictures.js), so
  // that no key waits for them: the page asks for what it wants whenever the
  // screen's inputs, the panel's settings or the plot's being shown change,
  // and keeps an answer only while it is still the one wanted. A hidden plot
  // is not asked for. Where no worker can be started, the same work runs on
  // the page in slices of at most PAGE_SLICE_MS while the program waits.
  var PAGE_SLICE_MS = 4;
  var pictures = (function () {
    var want = null;       // the inputs the pictures are to show (as text, a key)
    var wantInputs = null;
    var panelSet = null;   // the panel's settings read last
    var panelShows = null; // the inputs and settings of the panel on the page
    var panelSince = -1;   // when the panel was changed, for its record
    var plotShows = null;  // the inputs of the plot in the page
    var since = -1;        // when the key that the pictures follow was pressed
    var painter = null;    // { post(request) }, once the program is loaded
    var asked = { plot: null, panel: null, plotAsk: 0, panelAsk: 0 };  // the last request: what it asked for
    var pageAnswer = null; // on the page: where the program's answers go

    function plotWanted() { return !plotPanel.hidden && want !== null && plotShows !== want; }
    function panelWanted() {
      return want !== null && panelSet !== null && panelSet.args !== undefined && panelShows !== want + "|" + panelSet.key;
    }
    function pending() { return panelWanted() || plotWanted(); }

    function finished() {
      if (since >= 0) {
        state.pictured.push(performance.now() - since);
        since = -1;
      }
    }

    // Tells the painter what is wanted now, if that has changed: each
    // picture wanted afresh gets a new number.
    function ask() {
      if (!pending()) finished();
      if (!painter || want === null) return;
      var plot = plotWanted() ? want : null, panel = panelWanted() ? want + "|" + panelSet.key : null;
      if (plot === asked.plot && panel === asked.panel) return;
      if (plot !== null && plot !== asked.plot) asked.plotAsk++;
      if (panel !== null && panel !== asked.panel) asked.panelAsk++;
      asked.plot = plot;
      asked.panel = panel;
      painter.post({ key: want, inputs: wantInputs, plotAsk: plot === null ? 0 : asked.plotAsk,
                     panel: panel === null ? null : panelSet.args, panelAsk: asked.panelAsk, panelKey: panelSet && panelSet.key });
    }

    function panelDone(m) {
      state.panelRuns++;
      if (!panelWanted() || m.key + "|" + m.panelKey !== want + "|" + panelSet.key) return;  // no longer wanted
      panelShows = want + "|" + panelSet.key;
      var answer = JSON.parse(m.json);
      if (answer.names) {
        answer.figures = {};
        for (var i = 0; i < answer.names.length; i++) answer.figures[answer.names[i]] = CoaxleakPanel.shortest(m.values[i]);
      }
      state.panel = answer;
      CoaxleakPanel.show(answer, panelSet);
      if (answer.none) {
        state.profileSvg = null;
        profilePicture.forget();
        profileBox.innerHTML = '<p class="placeholder">The current along the braid appears here once the six values are in.</p>';
      } else if (m.svg !== null) {
        state.profileSvg = m.svg;
        profilePicture.set(m.svg);
      }
      if (panelSince >= 0) {
        state.paneled.push(performance.now() - panelSince);
        panelSince = -1;
      }
    }

    function plotDone(m) {
      if (!plotWanted() || m.key !== want) return;  // no longer wanted, or hidden
      plotShows = m.key;
      state.plotInputs = m.inputs;
      if (m.svg === null) {
        state.plotSvg = state.plotRange = null;
        delete plotEl.dataset.freqMhz;
        placeholder();
        return;
      }
      state.plotWork.push(m.ms);
      state.plotSvg = m.svg;
      state.plotRange = m.start + ":" + m.stop + ":" + m.step;
      plotEl.dataset.freqMhz = state.plotRange;
      plotPicture.set(m.svg);
    }

    function onAnswer(m) {
      if (m.kind === "points") state.plotPoints += m.n;
      else if (m.kind === "panel") panelDone(m);
      else if (m.kind === "plot") {
        state.plotAnswers.push(m.key);
        if (state.plotAnswers.length > 8) state.plotAnswers.shift();
        plotDone(m);
      }
      else if (m.kind === "failed" && state.picturesIn === "worker") onThePage(m.why);
      ask();
    }

    // The painter on the page's own thread, in place of a worker.
    function onThePage(why) {
      if (painter && painter.stop) painter.stop();
      state.picturesIn = "page";
      state.picturesWhy = why;
      var handler = { onAnswer: onAnswer };
      painter = CoaxleakPictures.onPage(module, handler, function () { return state.idle(); }, PAGE_SLICE_MS);
      pageAnswer = handler.answer;
      asked.plot = asked.panel = null;
      ask();
    }

    return {
      pending: pending,
      // The program is loaded: start the painter, in a worker where one can
      // be had (SCRIPT the program's script element, WASM its WebAssembly's
      // bytes where the page holds them, else null).
      start: function (script, wasm) {
        var inWorker = !/[?&]pictures=page\b/.test(location.search) && typeof Worker === "function";
        if (!inWorker) {
          onThePage("asked for");
          return;
        }
        state.picturesIn = "worker";
        CoaxleakPictures.inWorker(script, wasm, onAnswer).then(function (w) {
          if (state.picturesIn !== "worker") {
            w.stop();
            return;
          }
          painter = w;
          ask();
        }, function (e) {
          onThePage(String(e && e.message || e));
        });
      },
      // The program waits with INPUTS on the screen; the key it answered was
      // pressed at KEYAT (or -1).
      follow: function (inputs, keyAt) {
        want = inputs.join(" ");
        wantInputs = inputs;
        if (keyAt >= 0) since = keyAt;
        ask();
        if (painter && painter.kick) painter.kick();
      },
      // A picture was shown or hidden.
      shown: function () { ask(); },
      // The panel's controls changed (at AT): read them, and have the panel
      // worked out, or say which control is refused.
      panelChanged: function (at) {
        var s = CoaxleakPanel.settings();
        if (s.refused) {
          CoaxleakPanel.refuse(s.refused, s.message);
          return;
        }
        panelSet = s;
        if (at !== undefined) panelSince = at;
        if (!panelWanted() && state.panel) CoaxleakPanel.show(state.panel, s);  // back to the settings shown: their answer again
        ask();
      },
      // The program's answers, on the page.
      plotAnswer: function (svg, start, stop, step) { if (pageAnswer) pageAnswer.plot(svg, start, stop, step); },
      panelAnswer: function (json, values, svg) { if (pageAnswer) pageAnswer.panel(json, values, svg); },
    };
  })();

  var bridge = {
    frame: function (ptr, col, row) {
      var first = ptr >> 1;
      screen.draw(module.HEAPU16.subarray(first, first + 2000), col, row);
      if (!state.firstFrameAt) state.firstFrameAt = performance.now();
    },
    // The pictures' answers, when they are worked out on the page.
    plot: function (svg, start, stop, step) { pictures.plotAnswer(svg, start, stop, step); },
    panel: function (json, values, svg) { pictures.panelAnswer(json, values, svg); },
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

  // A shared link: its six inputs typed after E once the program starts, as
  // a user would type them; its panel set at once. Read as numbers only.
  var shared = null;
  if (location.hash.length > 1) {
    shared = CoaxleakPanel.readFragment(location.hash);
    var note = document.getElementById("share-note");
    if (!shared) {
      note.textContent = "The link's values could not be read as a case, so they were left out.";
      note.hidden = false;
    } else {
      shared.set();
    }
  }

  function start() {
    if (!module || running) return;
    running = true;
    queue = [];
    if (shared && shared.inputs) {
      var typed = "E" + shared.inputs.join("\r") + "\r";
      for (var i = 0; i < typed.length; i++) {
        queue.push(typed[i] === "\r" ? CoaxleakKeys.fromName("Enter") : CoaxleakKeys.fromText(typed[i]));
        state.sent.push(queue[i]);
      }
      shared = null;
    }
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
    // Typing in the panel's controls is the panel's, not the program's.
    if (e.target !== typing && e.target.closest && e.target.closest("input, select, textarea")) return;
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
  CoaxleakPanel.onChange(function () { pictures.panelChanged(performance.now()); });
  pictures.panelChanged();

  // The link to this case: the six inputs (once they are in) and the panel.
  document.getElementById("share").addEventListener("click", function () {
    var v = state.inputs, ok = v && v.every(function (x) { return x > 0 && isFinite(x); });
    var url = location.href.replace(/#.*$/, "") + "#" + CoaxleakPanel.fragment(ok ? v : null);
    var a = document.getElementById("share-url");
    a.href = url;
    a.textContent = url;
    a.hidden = false;
    if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(url).catch(function () {});
  });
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
    p.textContent = location.protocol === "file:" && !window.coaxleakSingleFile ?
      "This page cannot load its program from a file: open coaxleak.html (the single file) instead, or serve this folder (make serve)." :
      "The program could not be loaded (" + why + "): reload the page.";
  }

  // Installed and offline: the hosted site's files kept by its service
  // worker (sw.js, written with the site). Not for the single file, which
  // needs none, nor from disk.
  // Registered once the program's first screen is up, so as not to compete
  // with it.
  function install() {
    if (!window.coaxleakSingleFile && "serviceWorker" in navigator && /^https?:$/.test(location.protocol)) {
      navigator.serviceWorker.register("sw.js").catch(function () {});
    }
  }

  // The program's WebAssembly: in the single file, deflated in base64 in
  // the page, inflated here (a copy of it goes to the pictures' worker); on
  // the hosted site the program fetches its coaxleak.wasm itself.
  function wasmBytes() {
    var el = document.getElementById("coaxleak-wasm");
    if (!el) return Promise.resolve(null);
    if (typeof DecompressionStream !== "function") {
      return Promise.reject(new Error("this browser cannot inflate the program (no DecompressionStream)"));
    }
    var text = atob(el.textContent.trim()), packed = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) packed[i] = text.charCodeAt(i);
    return new Response(new Blob([packed]).stream().pipeThrough(new DecompressionStream("deflate"))).arrayBuffer();
  }

  var wasm = null;
  wasmBytes().then(function (bytes) {
    wasm = bytes;
    var options = { coaxleak: bridge, onAbort: function (what) { failed(String(what)); } };
    if (bytes) options.wasmBinary = bytes.slice(0);
    return createCoaxleak(options);
  }).then(function (m) {
    module = m;
    state.module = m;  // for the benchmark
    document.getElementById("loading").hidden = true;
    start();
    pictures.start(document.getElementById("coaxleak-program") || document.querySelector('script[src$="coaxleak.js"]'), wasm);
    wasm = null;
    setTimeout(install, 0);
  }, function (e) { failed(String(e && e.message || e)); });
})();
