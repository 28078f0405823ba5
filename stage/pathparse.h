// A reader for SVG-style path data (M L H V C S Q T Z, absolute and relative).
#pragma once

#include <QPainterPath>
#include <string>

namespace stage {
bool parseSvgPath(const std::string& d, QPainterPath& out, std::string& why);
}
