// A reader for SVG-style path data (M L H V C S Q T Z, absolute and relative).
#pragma once

#include <QPainterPath>
#include <string>

namespace stage {
// The most points (path commands, or a polygon's corners) one shape may have: far more than any
// drawn shape needs, and few enough that painting it stays cheap.
constexpr int kMaxPathPoints = 1000;
bool parseSvgPath(const std::string& d, QPainterPath& out, std::string& why);
}
