// SPDX-License-Identifier: GPL-3.0-or-later
// Puts an SVG picture, given as text, into a container and keeps it there:
// each next picture changes the elements already in the page, child by child
// (the attributes and texts that differ set, an element of another kind put
// in its place, those left over removed), so that the same plot for other
// inputs costs a few attribute changes, not a new document. The picture is
// the program's own simple SVG: elements, attributes in double quotes, text,
// the five XML entities and numeric ones.
"use strict";

var CoaxleakSvg = (function () {
  var SVG_NS = "http://www.w3.org/2000/svg";
  var TOKEN = /<(\/?)([A-Za-z][\w:.-]*)((?:\s+[\w:.-]+="[^"]*")*)\s*(\/?)>|<\?[^>]*\?>|<!--[\s\S]*?-->|([^<]+)/g;
  var ATTR = /([\w:.-]+)="([^"]*)"/g;
  var ENTITY = /&(?:(amp|lt|gt|quot|apos)|#(\d+)|#x([0-9a-fA-F]+));/g;
  var NAMED = { amp: "&", lt: "<", gt: ">", quot: "\"", apos: "'" };

  function decode(s) {
    if (s.indexOf("&") < 0) return s;
    return s.replace(ENTITY, function (m, name, dec, hex) {
      if (name) return NAMED[name];
      return String.fromCodePoint(dec ? Number(dec) : parseInt(hex, 16));
    });
  }

  // The picture as a tree: { name, attrs: [name, value, ...], children }
  // for an element, { text } for a text; null when it is not one <svg>
  // element of well-nested elements.
  function read(text) {
    var root = { children: [] };
    var open = [root];
    var m;
    TOKEN.lastIndex = 0;
    while ((m = TOKEN.exec(text)) !== null) {
      var top = open[open.length - 1];
      if (m[5] !== undefined) {
        if (open.length > 1) top.children.push({ text: decode(m[5]) });
        continue;
      }
      if (m[2] === undefined) continue;  // the XML declaration, a comment
      if (m[1]) {
        if (open.length < 2 || top.name !== m[2]) return null;
        open.pop();
        continue;
      }
      var el = { name: m[2], attrs: [], children: [] };
      var a;
      ATTR.lastIndex = 0;
      while ((a = ATTR.exec(m[3])) !== null) el.attrs.push(a[1], decode(a[2]));
      top.children.push(el);
      if (!m[4]) open.push(el);
    }
    var svg = root.children;
    return open.length === 1 && svg.length === 1 && svg[0].name === "svg" ? svg[0] : null;
  }

  function create(item) {
    if (item.text !== undefined) return document.createTextNode(item.text);
    var el = document.createElementNS(SVG_NS, item.name);
    for (var k = 0; k < item.attrs.length; k += 2) el.setAttribute(item.attrs[k], item.attrs[k + 1]);
    for (var i = 0; i < item.children.length; i++) el.appendChild(create(item.children[i]));
    return el;
  }

  function fits(node, item) {
    return item.text !== undefined ? node.nodeType === 3 : node.nodeType === 1 && node.localName === item.name;
  }

  // Makes NODE, which fits ITEM, what ITEM says (an attribute KEEP, if
  // given, stays on NODE itself).
  function update(node, item, counts, keep) {
    if (item.text !== undefined) {
      if (node.data !== item.text) {
        node.data = item.text;
        counts.set++;
      }
      return;
    }
    var a = item.attrs;
    for (var k = 0; k < a.length; k += 2) {
      if (node.getAttribute(a[k]) !== a[k + 1]) {
        node.setAttribute(a[k], a[k + 1]);
        counts.set++;
      }
    }
    if (node.attributes.length !== a.length / 2) {
      for (var j = node.attributes.length - 1; j >= 0; j--) {
        var name = node.attributes[j].name;
        var kept = name === keep;
        for (var q = 0; q < a.length && !kept; q += 2) kept = a[q] === name;
        if (!kept) node.removeAttribute(name);
      }
    }
    var kids = item.children, have = node.childNodes;
    for (var i = 0; i < kids.length; i++) {
      var old = have[i];
      if (old && fits(old, kids[i])) {
        update(old, kids[i], counts);
      } else {
        var made = create(kids[i]);
        counts.created++;
        if (old) node.replaceChild(made, old);
        else node.appendChild(made);
      }
    }
    while (have.length > kids.length) node.removeChild(node.lastChild);
  }

  // The pictures put into CONTAINER; ID, if given, is the id of the picture's
  // <svg> element in the page.
  function Picture(container, id) {
    this.container = container;
    this.id = id || null;
    this.svg = null;  // the picture's element in the page, or null
    this.last = { set: 0, created: 0 };  // what the last picture changed
  }

  Picture.prototype.set = function (text) {
    var item = read(text);
    this.last = { set: 0, created: 0 };
    if (!item) {
      // Not a picture this code reads: shown as the browser reads it.
      this.container.innerHTML = text.replace(/^<\?xml[^>]*>\s*/, "");
      this.svg = null;
      return;
    }
    if (!this.svg || this.svg.parentNode !== this.container) {
      this.container.textContent = "";
      this.svg = create(item);
      if (this.id) this.svg.setAttribute("id", this.id);
      this.container.appendChild(this.svg);
      this.last.created = 1;
      return;
    }
    update(this.svg, item, this.last, this.id ? "id" : undefined);
  };

  // Something else was put in the container: the next picture starts afresh.
  Picture.prototype.forget = function () { this.svg = null; };

  return { Picture: Picture, read: read };
})();
