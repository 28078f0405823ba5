#include "screens/pens/colourpens.h"

#include <algorithm>

namespace courseware {

ColourPenScreen::ColourPenScreen(stage::SceneInstance& s)
    : BaseScreen(s), frame(*this), check(*this), pens(*this), cells(*this), pieces(*this) {}

stage::DataSchema ColourPenScreen::schema() {
    using V = stage::ValueSpec;
    stage::DataSchema d = frameSchema();
    d.line("pens").arg(V::integer(1, 9)).requireArgs(1).prop("restart", V::choice({"keep", "home"}));
    d.line("colours").prop("prefix", V::word()).prop("from", V::integer(0, 999)).prop("count", V::integer(1, 999), true)
        .prop("offset", V::integer(0, 9));
    ColourCells::declareRuns(d);
    TileFillData::declare(d);
    TileFillData::declareRules(d);
    d.line("pieces").prop("prefix", V::word()).prop("from", V::integer(0, 999)).prop("count", V::integer(1, 99), true);
    d.line("target").many().arg(V::word()).requireArgs(1).prop("piece", V::word(), true);
    return d;
}

void ColourPenScreen::setup() {
    const stage::Node& p = data("pens");
    int penCount = dataArgInt(p, 0, 0);
    restartHome = dataText(p, "restart", "keep") == "home";
    const stage::Node& c = data("colours");
    offset = dataInt(c, "offset", 0);
    frame.wire([this] { restartF(); }, [this] {
        check.judge([this] {
            // Both parts are judged at every check, the colours first.
            bool colours = checkSe();
            bool other = jisuan();
            return colours && other;
        });
    });

    addPens(*this, pens, "mcPen", 1, penCount);
    pens.wire([this](int k) { penChoose(k); });
    cells.add(dataText(c, "prefix", "s"), dataInt(c, "from", 0), dataInt(c, "count", 0));
    cells.requireFrames(penCount + offset);
    cells.wire([this](int n, stage::Clip& cell) { shangse(n, cell); });
    runs = ColourCells::readRuns(*this, cells);
    if (runs.empty()) debug(file() + ": the screen judges no colour run");

    if (!dataAll("tiles").empty()) {
        fill = std::make_unique<TileFill>(*this, TileFillData::params(*this));
        rules = TileFillData::readRules(*this, *fill);
        fill->setup();
        TileFillData::refuseUnmeetable(*this, *fill, rules);
    }
    if (!dataAll("pieces").empty()) {
        const stage::Node& pc = data("pieces");
        std::string prefix = dataText(pc, "prefix", "a");
        int from = dataInt(pc, "from", 1), count = dataInt(pc, "count", 0);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(from + i));
        refuseMissing(pc.line, names);
        for (stage::Element* e : needAll(prefix, from, count)) pieces.add(*e);
        pieces.wire({}, [this](stage::Element& e) { upF(e); });
        for (const stage::Node* n : dataAll("target")) {
            std::string want = dataText(*n, "piece");
            refuseMissing(n->line, {n->args[0].text});
            if (std::find(names.begin(), names.end(), want) == names.end())
                refuse(n->line, "the target " + n->args[0].text + " wants the piece '" + want + "', which is none of the " +
                                    (names.empty() ? std::string("pieces (there are none)")
                                                   : "pieces " + names.front() + " to " + names.back()));
            guoArr.push_back({CellPile(&need(n->args[0].text), CellPile::Label::None), want});
        }
    }
    if (!fill && guoArr.empty()) debug(file() + ": the screen has neither answer cells nor pieces on targets");
}

void ColourPenScreen::penChoose(int k) { pens.pick(k); }

void ColourPenScreen::shangse(int, stage::Clip& cell) {
    if (pens.isPen) cell.gotoAndStop(pens.penID + offset);
}

void ColourPenScreen::upF(stage::Element& piece) {
    // Every target is tried (no stop at the first hit): the piece snaps to each whose origin its
    // box holds, and lies on that target.
    for (Target& t : guoArr) {
        stage::Element* target = t.on.cell();
        if (target && hits(DropRule::ItemBox, piece, *target)) {
            snapTo(piece, *target);
            t.on.lay(piece);
        }
    }
    // A piece that no longer overlaps a target it lay on leaves it.
    for (Target& t : guoArr) {
        stage::Element* target = t.on.cell();
        if (!target) continue;
        for (stage::Element* on : t.on.lying())
            if (!overlaps(*on, *target)) t.on.lift(*on);
    }
}

bool ColourPenScreen::checkSe() {
    flagSe = true;
    for (const auto& r : runs)
        if (!cells.holds(r)) return flagSe = false;
    return flagSe;
}

bool ColourPenScreen::jisuan() {
    flag = true;
    if (fill) flag = TileFillData::judge(*fill, rules);
    // Every target is judged at every check: an empty target is wrong.
    for (const Target& t : guoArr) {
        stage::Element* on = t.on.top();
        if (!on || on->name() != t.want) return flag = false;
    }
    return flag;
}

void ColourPenScreen::restartF() {
    if (fill) fill->restartF();
    cells.blank();
    pens.restart(restartHome ? PenSet::AtRestart::Home : PenSet::AtRestart::Keep);
    pieces.home();
    for (Target& t : guoArr) t.on.clear();
}

}  // namespace courseware
