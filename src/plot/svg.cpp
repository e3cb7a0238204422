// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/svg.h"

#include <cmath>

#include "text/printf.h"

namespace coaxleak::svg {

// Builds SVG markup by appending to the caller's string, so elements end up in the order of the
// calls. header has to come first: it opens the svg element and paints the white background, which
// later elements then cover. No function here writes the closing svg tag; that is left to the
// caller. text copies its body and extra verbatim, so a body with reserved characters must go
// through escape beforehand, as header does with the title and caption.
void num(std::string& s, double v) { append_printf(s, "%.1f", v); }
void whole_num(std::string& s, double v) { append_printf(s, v == std::floor(v) ? "%.0f" : "%.1f", v); }

// The leading space matters, because text appends its extra argument straight after a closing
// quote. An angle of -90 at x 22 and centre 280 gives rotate(-90 22 280).
std::string turned(double angle, double x, double centre_y) {
    std::string t = " transform=\"rotate(";
    whole_num(t, angle);
    t += ' ';
    whole_num(t, x);
    t += ' ';
    whole_num(t, centre_y);
    t += ")\"";
    return t;
}

void text(std::string& s, double x, double y, const char* anchor, const std::string& body, const char* extra) {
    s += "<text x=\"";
    num(s, x);
    s += "\" y=\"";
    num(s, y);
    s += "\" text-anchor=\"";
    s += anchor;
    s += "\"";
    s += extra;
    s += ">";
    s += body;
    s += "</text>\n";
}

// Call it once per string: the ampersand of a finished reference would be escaped again.
std::string escape(const std::string& in) {
    std::string out;
    for (const char c : in) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

void header(std::string& s, const std::string& title, const std::string& caption, double height) {
    std::string h;
    whole_num(h, height);
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    std::string w;
    whole_num(w, WIDTH);
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " +
         h + "\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"13\">\n";
    s += "<title>" + escape(title) + "</title>\n";
    s += "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"#ffffff\"/>\n";
    text(s, WIDTH / 2, TITLE_Y, "middle", escape(title), " font-size=\"17\" font-weight=\"bold\"");
    text(s, WIDTH / 2, CAPTION_Y, "middle", escape(caption), " font-size=\"12\" fill=\"#444444\"");
}

void frame(std::string& s, double top, double height) {
    s += "<rect class=\"frame\" x=\"";
    whole_num(s, LEFT);
    s += "\" y=\"";
    whole_num(s, top);
    s += "\" width=\"";
    num(s, PW);
    s += "\" height=\"";
    num(s, height);
    s += "\" fill=\"none\" stroke=\"#000000\"/>\n";
}

}  // namespace coaxleak::svg
