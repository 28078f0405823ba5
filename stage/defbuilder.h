// The parser of scene and library files (stage/defbuilder.cpp), shared by the reading of scenes
// and of libraries.
#pragma once

#include <QColor>
#include <QPolygonF>
#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stage/node.h"
#include "stage/scenedef.h"

namespace stage {

// Turns parsed nodes into definitions, collecting the first error.
class DefBuilder {
public:
    DefBuilder(SceneLibrary& lib, std::string file) : lib(lib), file(std::move(file)) {}

    SceneLibrary& lib;
    std::string file;
    std::string error;

    size_t defined = 0;  // element definitions made so far from this file

    // Counts `more` element definitions; a file that defines too many is refused.
    bool define(const Node& n, size_t more);

    bool fail(int line, int col, const std::string& msg);
    bool fail(const Node& n, const std::string& msg) { return fail(n.line, n.col, msg); }
    bool fail(const Value& v, const std::string& msg) { return fail(v.line, v.col, msg); }

    // Numbers in a scene stay within a million either way: far beyond any screen, and small
    // enough that sizes, frames and device pixels computed from them are never out of range.
    static constexpr double kMaxMagnitude = 1e6;
    static constexpr int kMaxFrame = 1000000;
    static bool inRange(double v) { return std::isfinite(v) && std::abs(v) <= kMaxMagnitude; }

    bool num(const Node& n, const Value& v, double& out);
    bool propNum(const Node& n, const char* key, double& out);
    bool propBool(const Node& n, const char* key, bool& out);
    bool colour(const Value& v, std::optional<QColor>& out);
    bool colour(const Value& v, QColor& out);
    bool checkProps(const Node& n, std::initializer_list<const char*> allowed);
    bool span(const Value& v, int& from, int& to);
    bool common(const Node& n, ElementDef& e);
    bool style(const Node& n, Style& s);
    bool args(const Node& n, size_t count, double* out);
    bool image(const Node& n, ElementDef& e);
    bool text(const Node& n, ElementDef& e);
    static bool parsePoints(const std::string& s, QPolygonF& poly);

    // Appends the element(s) that node n describes to `out`; true when n was an element.
    bool element(const Node& n, std::vector<ElementDef>& out, int depth);
    bool array(const Node& n, std::vector<ElementDef>& out);
    bool action(const Node& n, SymbolDef& s);
    bool timeline(const std::vector<Node>& nodes, SymbolDef& s, int depth, bool allowKeys);
    bool sound(const Node& n, std::map<std::string, SoundDef>& sounds);
    bool symbol(const Node& n, std::map<std::string, std::shared_ptr<SymbolDef>>& symbols);
};

}  // namespace stage
