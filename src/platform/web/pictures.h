// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the page works out while the program waits for a key: the live plot,
// a point at a time, so that the page can spread it over the pauses between
// its events and drop it when the inputs change. Each entry is a plain
// function the page calls between events; none reads a key.
//
//   coaxleak_plot_begin(L, DIA, H, DIA2, RG, F)  a new plot (the one before is
//       dropped); returns its number of points, 0 when there is none to draw
//   coaxleak_plot_step(n)  works out up to n more points; returns how many are
//       left, and when none is the picture goes to Module.coaxleak.plot(svg,
//       start, stop, step)
extern "C" {
int coaxleak_plot_begin(double L, double DIA, double H, double DIA2, double RG, double F);
int coaxleak_plot_step(int n);
}
