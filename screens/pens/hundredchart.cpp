#include "screens/pens/hundredchart.h"

#include "screens/common/filldata.h"

namespace courseware {

HundredChartScreen::HundredChartScreen(stage::SceneInstance& s) : BaseScreen(s), frame(*this), pens(*this), cells(*this) {}

stage::DataSchema HundredChartScreen::schema() {
    using V = stage::ValueSpec;
    stage::DataSchema d = frameSchema();
    d.line("pens").arg(V::integer(1, 9)).requireArgs(1);
    d.line("colours").prop("prefix", V::word()).prop("from", V::integer(0, 999)).prop("count", V::integer(1, 999), true);
    TileFillData::declare(d);
    return d;
}

void HundredChartScreen::setup() {
    int penCount = dataArgInt(data("pens"), 0, 0);
    frame.wire([this] { restartF(); });  // `da` stays inert: nothing is judged
    addPens(*this, pens, "mcPen", 1, penCount);
    pens.wire([this](int k) { penChoose(k); });
    const stage::Node& c = data("colours");
    cells.add(dataText(c, "prefix", "s"), dataInt(c, "from", 1), dataInt(c, "count", 0));
    cells.requireFrames(penCount, kSticker);
    onClick(need("kuang"), [this](stage::Element&) { fangxia(); });

    // In pen mode the chart cells lie above the copies: a copy dragged over them and released
    // there misses its own release, and the machinery drops it where it lies all the same.
    fill = std::make_unique<TileFill>(*this, TileFillData::params(*this));
    fill->setup();  // tile mode: the copy layer lies above every placed element
}

void HundredChartScreen::penChoose(int k) {
    cells.wire([this](int n, stage::Clip& cell) { shangse(n, cell); });
    pens.sendHome();
    for (int n = cells.from(); n < cells.from() + cells.count(); ++n)
        if (stage::Clip* cell = cells.cell(n); cell && cell->parent()) cell->parent()->raiseToTop(cell);
    fill->setTilesLive(false);
    pens.pick(k);  // raises the pen above the chart cells
}

void HundredChartScreen::fangxia() {
    pens.putDown();
    fill->setTilesLive(true);
    cells.unwire();
    if (stage::Element* box = fill->toyBox(); box && box->parent()) box->parent()->raiseToTop(box);
}

void HundredChartScreen::shangse(int n, stage::Clip& cell) {
    seID = n;
    if (!pens.isPen) return;
    if (n != kSticker) {
        cell.gotoAndStop(pens.penID);
        return;
    }
    if (pens.penID == 1) {
        cell.gotoAndStop(1);
        debug("cc");
        return;
    }
    // Frame 2 holds the overlays; coming back to it makes them anew, both transparent.
    cell.gotoAndStop(2);
    const char* overlay = pens.penID == 2 ? "mc2" : "mc3";
    if (stage::Element* o = cell.find(overlay)) o->setAlpha(1);
    else debug(file() + ": the cell s" + std::to_string(kSticker) + " has no overlay '" + overlay + "' on frame 2");
    debug(pens.penID == 2 ? "aa" : "bb");
}

void HundredChartScreen::restartF() {
    fill->restartF();
    cells.blank();
}

}  // namespace courseware
