// SPDX-License-Identifier: GPL-3.0-or-later
// Where the pictures (the live plot and the feedline panel) are worked out:
// in a worker of their own, a second copy of the program (the same
// coaxleak.js and WebAssembly) that answers the page's requests, so that
// a key never waits for a picture, however slow its points are. The worker
// is made from text (a Blob), the program's script with the code below, so
// that the single file starts it from file:// as the hosted site does.
//
// The page sends a request whenever what it wants changes:
//   { key, inputs: [A..F], plotAsk, panel: [settings] or null, panelAsk, panelKey }
// (plotAsk and panelAsk number each picture asked for afresh; plotAsk 0:
// no plot) and the worker works on the latest only, each picture of it
// once: the panel first (one piece), then the plot a slice at a time,
// reading its messages between slices, so that a plot no longer wanted is
// dropped within a slice.
// It answers
//   { kind: "points", n }               points of a plot worked out
//   { kind: "plot", key, inputs, svg, start, stop, step }   (svg null: none)
//   { kind: "panel", key, panelKey, json, values, svg }
//   { kind: "failed", why }
// and the page keeps an answer only while it is still the one it wants.
//
// Where no worker can be started, the same code runs on the page itself
// (CoaxleakPictures.onPage), in short slices between the page's events and
// only while the program waits for a key.
"use strict";

var CoaxleakPictures = (function () {
  // The painter. Self-contained (it is also sent to the worker as text):
  // SCOPE is where requests come in (onmessage) and answers go
  // (postMessage); LOAD() resolves to a program whose Module.coaxleak is
  // the object it is given; SLICE_MS is the longest slice; MAY_WORK() says
  // whether a slice may run now. Returns kick(), which starts the work
  // again after MAY_WORK() said no.
  function painter(scope, load, SLICE_MS, mayWork) {
    var module = null;
    var want = null;       // the latest request
    var job = null;        // the plot being worked out: { ask, left }
    var plotDone = 0;      // the last plot and panel answered (their request's numbers)
    var panelDone = 0;
    var answer = null;     // what the program's last call handed back
    var perPoint = 0.05;   // ms a point of the plot took last
    var scheduled = false;
    var channel = new MessageChannel();
    channel.port1.onmessage = work;
    var bridge = {
      plot: function (svg, start, stop, step) { answer = { svg: svg, start: start, stop: stop, step: step }; },
      panel: function (json, values, svg) { answer = { json: json, values: values, svg: svg }; },
    };

    function panelToDo() { return want.panel !== null && want.panelAsk !== panelDone; }
    function plotToDo() { return want.plotAsk !== 0 && want.plotAsk !== plotDone; }

    function schedule() {
      if (scheduled || !module || !want || !(panelToDo() || plotToDo())) return;
      scheduled = true;
      channel.port2.postMessage(0);
    }

    function work() {
      scheduled = false;
      var w = want;
      if (!w || !mayWork()) return;
      if (panelToDo()) {
        answer = null;
        module._coaxleak_panel.apply(null, w.inputs.concat(w.panel));
        panelDone = w.panelAsk;
        scope.postMessage({ kind: "panel", key: w.key, panelKey: w.panelKey, json: answer.json, values: answer.values,
                            svg: answer.svg });
        schedule();  // the plot after the page's messages
        return;
      }
      if (!plotToDo()) return;
      var t0 = performance.now(), n = 0;
      if (!job) {
        var count = module._coaxleak_plot_begin.apply(null, w.inputs);
        if (count === 0) {
          plotDone = w.plotAsk;
          scope.postMessage({ kind: "plot", key: w.key, inputs: w.inputs, svg: null });
          return;
        }
        job = { ask: w.plotAsk, left: count, ms: 0, fresh: true };
      }
      answer = null;
      // As many points at a time as should fit the slice, by the time a
      // point took last; a new plot's first point alone (the last plot's
      // time a point may be a thousandth of this one's: on the page, a key
      // would wait for the whole of that first call).
      do {
        var now = performance.now();
        var k = job.fresh ? 1 : Math.max(1, Math.min(job.left, Math.floor((SLICE_MS - (now - t0)) / perPoint)));
        job.fresh = false;
        job.left = module._coaxleak_plot_step(k);
        perPoint = Math.max(0.001, (performance.now() - now) / k);
        n += k;
      } while (job.left > 0 && performance.now() - t0 < SLICE_MS);
      job.ms += performance.now() - t0;
      scope.postMessage({ kind: "points", n: n });
      if (job.left > 0) {
        schedule();
        return;
      }
      plotDone = w.plotAsk;
      scope.postMessage({ kind: "plot", key: w.key, inputs: w.inputs, svg: answer.svg, start: answer.start,
                          stop: answer.stop, step: answer.step, ms: job.ms });
      job = null;
    }

    scope.onmessage = function (e) {
      want = e.data;
      if (job && job.ask !== want.plotAsk) job = null;  // no longer wanted
      schedule();
    };
    load(bridge).then(function (m) {
      module = m;
      schedule();
    }, function (e) {
      scope.postMessage({ kind: "failed", why: String(e && e.message || e) });
    });
    return schedule;
  }

  // The worker's start: its first message holds the WebAssembly's bytes
  // where the program's script does not hold them itself (the hosted site);
  // the painter then takes every message after it.
  function boot(paint, sliceMs) {
    self.onmessage = function (e) {
      var wasm = e.data.wasm;
      paint(self, function (bridge) {
        var options = { coaxleak: bridge, onAbort: function (what) { self.postMessage({ kind: "failed", why: String(what) }); } };
        if (wasm) options.wasmBinary = wasm;
        return createCoaxleak(options);
      }, sliceMs, function () { return true; });
    };
  }

  // The worker's source: the program's script, then the painter.
  function workerSource(program) {
    return program + "\n;(" + boot.toString() + ")(" + painter.toString() + ", " + WORKER_SLICE_MS + ");\n";
  }

  // The worker's slices: long enough that the messages cost nothing, short
  // enough that a dropped plot stops soon.
  var WORKER_SLICE_MS = 8;

  // Starts the worker: SCRIPT is the program's <script> element (its text
  // in the single file, its src on the hosted site), WASM the WebAssembly's
  // bytes where the page has them (the single file; given to the worker),
  // else null (fetched beside the script). Resolves to
  // { post(request), stop() }; ONANSWER gets each answer; rejects when no
  // worker can be started here.
  function inWorker(script, wasm, onAnswer) {
    function get(url, as) {
      return fetch(url).then(function (r) {
        if (!r.ok) throw new Error(url + ": " + r.status);
        return r[as]();
      });
    }
    var parts = script.src ?
      Promise.all([get(script.src, "text"), get(new URL("coaxleak.wasm", script.src).href, "arrayBuffer")]) :
      Promise.resolve([script.textContent, wasm]);
    return parts.then(function (p) {
      var url = URL.createObjectURL(new Blob([workerSource(p[0])], { type: "text/javascript" }));
      var worker = new Worker(url);
      // The source's URL is given up once the worker has answered (or failed).
      var done = function () {
        if (url) URL.revokeObjectURL(url);
        url = null;
      };
      worker.onmessage = function (e) {
        done();
        onAnswer(e.data);
      };
      worker.onerror = function (e) {
        e.preventDefault();
        done();
        onAnswer({ kind: "failed", why: String(e.message || "the worker failed") });
      };
      worker.postMessage({ wasm: p[1] }, p[1] ? [p[1]] : []);
      return {
        post: function (request) { worker.postMessage(request); },
        stop: function () { worker.terminate(); },
      };
    });
  }

  // The same painter on the page: MODULE the page's program, whose
  // Module.coaxleak.plot and .panel the page hands to HANDLER.answer;
  // MAY_WORK() true while the program waits. Returns { post, kick }.
  function onPage(module, handler, mayWork, sliceMs) {
    var scope = {
      postMessage: function (m) { Promise.resolve(m).then(handler.onAnswer); },
    };
    var kick = painter(scope, function (bridge) {
      handler.answer = bridge;
      return Promise.resolve(module);
    }, sliceMs, mayWork);
    return {
      post: function (request) { scope.onmessage({ data: request }); },
      kick: kick,
    };
  }

  return { inWorker: inWorker, onPage: onPage };
})();
