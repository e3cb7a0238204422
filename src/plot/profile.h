// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture of the current along the braid: the feedline's route drawn to
// scale (the dipole seen end-on at its height, the coax's path, the ground,
// the choke, where the largest current flows), and beside it |I| from the
// feed point to the shack end with the largest current marked. Drawn for
// coaxleak-cli profile --plot and for the browser edition's feedline panel.
#include <string>
#include <vector>

#include "analysis/profile.h"
#include "model/braid_line.h"

namespace coaxleak {

struct ProfileDrawing {
    BraidRoute route = BraidRoute::down;
    double height = 0;      // antenna height, m
    double coax = 0;        // coax length, m (route down: the height)
    double run_height = 0;  // route ground: the run's height, m
    double dipole = 0;      // the dipole's length, m (for its label)
    bool has_choke = false;
    double choke_at = 0;  // m down the braid
    double choke_r = 0, choke_x = 0;
    std::vector<double> s, current;  // the samples: distance down the braid (m), |I| (A per 1 A)
    double i3max = 0, s_i3max = 0;   // the largest current and where
    std::string caption;             // the case, one line
};

// What the picture of the profile P draws.
ProfileDrawing profile_drawing(const analysis::BraidProfile& p);

std::string plot_profile_svg(const ProfileDrawing& d);

}  // namespace coaxleak
