// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures: the feedline panel, and the live plot a few points at a
// time, so that it can be spread over slices and dropped when the inputs
// change. The page's pictures' worker (web/js/pictures.js) calls them in a
// copy of the program of its own, where no program runs; where there is no
// worker, the page calls them between its events while the program waits
// for a key. Each entry is a plain function; none reads a key.
//
//   coaxleak_plot_begin(L, DIA, H, DIA2, RG, F)  a new plot (the one before is
//       dropped); returns its number of points, 0 when there is none to draw
//   coaxleak_plot_step(n)  works out up to n more points; returns how many are
//       left, and when none is the picture goes to Module.coaxleak.plot(svg,
//       start, stop, step)
//   coaxleak_panel(L, DIA, C, DIA2, RG, F, route, height, run_height, choke,
//       choke_at, choke_r, choke_x, z0_given, z0_r, z0_x, junction)  the
//       feedline panel for the screen's six inputs (C the coax length) and the
//       panel's settings (route 0 down, 1 ground, 2 slope; height NaN: the coax
//       length; choke and z0_given 0 or 1; junction 0 as the screen, 1 the
//       field junction, 2 as the screen with U3_FIELD): Module.coaxleak.panel(json, values,
//       svg)
//       gets the figures and the picture of the current along the braid
//       (platform/web/panel.h)
extern "C" {
int coaxleak_panel(double L, double DIA, double C, double DIA2, double RG, double F, int route, double height,
                   double run_height, int choke, double choke_at, double choke_r, double choke_x, int z0_given,
                   double z0_r, double z0_x, int junction);
int coaxleak_plot_begin(double L, double DIA, double H, double DIA2, double RG, double F);
int coaxleak_plot_step(int n);
}
