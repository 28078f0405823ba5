#include "screens/pens/colouring.h"

#include <climits>
#include <set>

namespace courseware {

namespace {

// The whole numbers of a data line's text ("3 7 5 9"), read as the typed schema reads a list of
// numbers ("0x.." as hex); the schema has checked their count and bounds.
std::vector<int> numbers(const stage::Node& n) {
    if (n.args.empty()) return {};
    return value::numberList(99, INT_MIN, INT_MAX).read(n.args[0]);
}

}  // namespace

// ---- Bar chart --------------------------------------------------------------------------------

BarChartScreen::BarChartScreen(stage::SceneInstance& s) : BaseScreen(s), frame(*this), check(*this), swatches(*this) {}

stage::DataSchema BarChartScreen::schema() {
    using V = stage::ValueSpec;
    stage::DataSchema d = frameSchema();
    d.line("tints").arg(V::numberList(13, 0, 0xFFFFFF)).requireArgs(1);
    d.line("columns").arg(V::integer(1, 12)).requireArgs(1).prop("cells", V::integer(1, 48), true);
    d.line("whites").arg(V::numberList(12, 0, 48)).requireArgs(1);
    return d;
}

stage::Tint BarChartScreen::tintOf(unsigned rgb) {
    stage::Tint t;
    t.rm = t.gm = t.bm = 0;
    t.am = 1;
    t.ro = (rgb >> 16) & 0xFF;
    t.go = (rgb >> 8) & 0xFF;
    t.bo = rgb & 0xFF;
    t.ao = 0;
    return t;
}

void BarChartScreen::setup() {
    for (int rgb : numbers(data("tints"))) colorArr.push_back(tintOf(static_cast<unsigned>(rgb)));
    if (colorArr.empty()) {
        problem(data("tints").line, "the bar chart needs its colours: tints \"0xFF0000 ... 0xFFFFFF\"");
        colorArr.push_back(tintOf(0xFFFFFF));
    }
    colorID = static_cast<int>(colorArr.size()) - 1;  // white, in effect only once a swatch is chosen
    const stage::Node& cols = data("columns");
    int columnCount = dataArgInt(cols, 0, 0);
    int perColumn = dataInt(cols, "cells", 0);
    const stage::Node& w = data("whites");
    whites = numbers(w);
    if (static_cast<int>(whites.size()) != columnCount)
        problem(w.line, "the bar chart has " + std::to_string(columnCount) + " columns but " +
                            std::to_string(whites.size()) + " white counts");

    frame.wire([this] { restartF(); }, [this] { check.judge([this] { return jisuan(); }); });
    swatches.add("btnC", static_cast<int>(colorArr.size()));
    swatches.wire([this](int k) { colorChoose(k); });
    columns.assign(static_cast<size_t>(columnCount), {});
    for (int c = 0; c < columnCount; ++c)
        for (int i = 0; i < perColumn; ++i) {
            stage::Element& cell = need("btnA" + std::to_string(c * perColumn + i));
            columns[static_cast<size_t>(c)].emplace_back(&cell);
            all_.emplace_back(&cell);
            cell.setTint(colorArr.back());
            onClick(cell, [this](stage::Element& e) { shangse(e); });
        }
}

void BarChartScreen::colorChoose(int k) {
    colorID = k;
    isSe = true;
}

void BarChartScreen::shangse(stage::Element& cell) {
    kuaiID = numberAfter(cell.name(), 4);
    if (isSe && colorID >= 0 && colorID < static_cast<int>(colorArr.size())) cell.setTint(colorArr[static_cast<size_t>(colorID)]);
}

bool BarChartScreen::isWhite(const stage::Element& cell) const {
    const auto& t = cell.tint();
    const stage::Tint& w = colorArr.back();
    return t && t->rm == w.rm && t->gm == w.gm && t->bm == w.bm && t->am == w.am && t->ro == w.ro && t->go == w.go &&
           t->bo == w.bo && t->ao == w.ao;
}

bool BarChartScreen::jisuan() {
    check.disable();
    counts.assign(columns.size(), 0);
    for (size_t c = 0; c < columns.size(); ++c)
        for (const auto& h : columns[c])
            if (stage::Element* cell = h.get(); cell && isWhite(*cell)) ++counts[c];
    std::string line;
    for (int n : counts) line += (line.empty() ? "" : " ") + std::to_string(n);
    debug(line);
    return flag = counts == whites;
}

void BarChartScreen::restartF() {
    for (const auto& h : all_)
        if (stage::Element* cell = h.get()) cell->setTint(colorArr.back());
}

// ---- Swatch colouring -------------------------------------------------------------------------

SwatchColourScreen::SwatchColourScreen(stage::SceneInstance& s)
    : BaseScreen(s), frame(*this), check(*this), swatches(*this), cells(*this) {}

stage::DataSchema SwatchColourScreen::schema() {
    using V = stage::ValueSpec;
    stage::DataSchema d = frameSchema();
    d.line("swatches").arg(V::integer(1, 9)).requireArgs(1);
    d.line("key").arg(V::numberList(99, 1, 99)).requireArgs(1);
    return d;
}

void SwatchColourScreen::setup() {
    int count = dataArgInt(data("swatches"), 0, 0);
    const stage::Node& k = data("key");
    key = numbers(k);
    colorID = 0;
    frame.wire([this] { restartF(); }, [this] { check.judge([this] { return jisuan(); }); });
    swatches.add("color", count);
    swatches.wire([this](int c) { colorID = c; });  // colorChoose
    cells.add("btn", 0, static_cast<int>(key.size()));
    cells.requireFrames(count + 1);
    cells.wire([this](int n, stage::Clip& cell) { btnF(n, cell); });
    if (key.empty()) problem(k.line, "the screen needs the frame of each cell: key \"2 6 3 5 4\"");
    refuseUnmeetable(count);
}

void SwatchColourScreen::refuseUnmeetable(int count) const {
    const stage::Node& k = data("key");
    std::vector<std::string> named;
    for (int i = 0; i < count; ++i) named.push_back("color" + std::to_string(i));
    for (size_t i = 0; i < key.size(); ++i) named.push_back("btn" + std::to_string(i));
    refuseMissing(k.line, named);
    // Swatch c sends a cell to frame c + 2.
    for (int f : key)
        if (f < 2 || f > count + 1)
            refuse(k.line, "the key entry " + std::to_string(f) + " is a frame that no swatch gives (the " +
                               std::to_string(count) + " swatches give 2 to " + std::to_string(count + 1) + ")");
    size_t cellsShown = key.size();
    while (has("btn" + std::to_string(cellsShown))) ++cellsShown;
    if (cellsShown > key.size())
        refuse(k.line, "the key gives " + std::to_string(key.size()) + " cells, and the scene has " +
                           std::to_string(cellsShown) + " (btn0 to btn" + std::to_string(cellsShown - 1) +
                           "): the others never take a colour");
}

void SwatchColourScreen::btnF(int, stage::Clip& cell) { cell.gotoAndStop(colorID + 2); }

bool SwatchColourScreen::jisuan() {
    for (int n = 0; n < static_cast<int>(key.size()); ++n)
        if (cells.frameOf(n) != key[static_cast<size_t>(n)]) return flag = false;
    return flag = true;
}

void SwatchColourScreen::restartF() {
    colorID = 0;
    cells.blank();
    swatches.clear();
}

// ---- Pair colouring ---------------------------------------------------------------------------

PairColourScreen::PairColourScreen(stage::SceneInstance& s)
    : BaseScreen(s), frame(*this), check(*this), pens(*this), cells(*this) {}

stage::DataSchema PairColourScreen::schema() {
    using V = stage::ValueSpec;
    stage::DataSchema d = frameSchema();
    d.line("pens").arg(V::integer(1, 9)).requireArgs(1);
    d.line("pairs").arg(V::integer(1, 9)).requireArgs(1);
    return d;
}

void PairColourScreen::setup() {
    int penCount = dataArgInt(data("pens"), 0, 0);
    pairs = dataArgInt(data("pairs"), 0, 0);
    frame.wire([this] { restartF(); }, [this] { check.judge([this] { return jisuan(); }); });
    addPens(*this, pens, "color", 0, penCount);
    for (int k = 0; k < penCount; ++k)
        if (stage::Element* p = pens.pen(k); p && p->kind() == stage::Element::Kind::Clip)
            static_cast<stage::Clip*>(p)->gotoAndStop(k + 1);
    pens.wire([this](int k) { colorChoose(k); });
    cells.add("b", 0, 2 * pairs + 1);
    cells.requireFrames(penCount + 1);
    cells.wire([this](int n, stage::Clip& cell) { tuseFun(n, cell); });
    onClick(need("penBoard"), [this](stage::Element&) { fangxia(); });
}

void PairColourScreen::colorChoose(int k) {
    pens.pick(k);
    stage::Element* p = pens.pen(k);
    colorID = p && p->kind() == stage::Element::Kind::Clip ? static_cast<stage::Clip*>(p)->currentFrame() : k + 1;
}

void PairColourScreen::fangxia() { pens.putDown(); }

void PairColourScreen::tuseFun(int, stage::Clip& cell) {
    if (pens.isPen) cell.gotoAndStop(colorID + 1);
}

bool PairColourScreen::jisuan() {
    flag = false;
    int odd = 2 * pairs;
    for (int p = 0; p < pairs; ++p) {
        if (cells.frameOf(odd) != 1) return flag = false;
        std::set<int> leaders;
        for (int q = 0; q < pairs; ++q) {
            int f = cells.frameOf(2 * q);
            if (f == 1) return flag = false;
            leaders.insert(f);
        }
        if (static_cast<int>(leaders.size()) != pairs) return flag = false;
        if (cells.frameOf(2 * p + 1) != cells.frameOf(2 * p)) return flag = false;
        flag = true;
    }
    return flag;
}

void PairColourScreen::restartF() { cells.blank(); }

}  // namespace courseware
