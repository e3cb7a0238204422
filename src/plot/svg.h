// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small SVG element writer the pictures are made of: the page's geometry,
// numbers as the pictures write them, text, the picture's head and a panel's
// frame. Internal to src/plot.
#include <limits>
#include <string>

namespace coaxleak::svg {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// The picture and its plot area (of the line plot: the upper panel, when alone).
constexpr double WIDTH = 960, HEIGHT = 560;
constexpr double LEFT = 80, RIGHT = 110, TOP = 70, BOTTOM = 70;
constexpr double PW = WIDTH - LEFT - RIGHT, PH = HEIGHT - TOP - BOTTOM;
// The title's and the caption's baselines.
constexpr double TITLE_Y = 24, CAPTION_Y = 44;
// How far the vertical axis labels stand in from the picture's edges.
constexpr double AXIS_LABEL_INSET = 22;
// Length of a tick mark.
constexpr double TICK = 5;
// The heat map's colour scale, right of the plot area.
constexpr double SCALE_GAP = 20, SCALE_WIDTH = 18, SCALE_LABEL_GAP = 6;

void num(std::string& s, double v);
// A coordinate that is a whole number, written without decimals (one with a
// fraction keeps one decimal).
void whole_num(std::string& s, double v);

// The attribute that turns a vertical axis label at X by ANGLE degrees about
// its own place, at CENTRE_Y (halfway down its panel).
std::string turned(double angle, double x, double centre_y = TOP + PH / 2);

void text(std::string& s, double x, double y, const char* anchor, const std::string& body, const char* extra = "");

// TEXT with the characters that SVG reserves written as references.
std::string escape(const std::string& in);

// The picture's head: the document, its size, the title and the caption.
void header(std::string& s, const std::string& title, const std::string& caption, double height = HEIGHT);

// The frame of a plot area from TOP down HEIGHT.
void frame(std::string& s, double top = TOP, double height = PH);

}  // namespace coaxleak::svg
