#include "screens/pens/hundredchart.h"

#include "screens/common/filldata.h"

namespace courseware {

HundredChartScreen::HundredChartScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this), pens_(*this), cells_(*this) {}

const stage::Schema<HundredChartData>& HundredChartScreen::schema() {
    using D = HundredChartData;
    return framedOnce<D>([](stage::Schema<D>& s) {
        using C = D::Colours;
        countLine(s, "pens", &D::pens, 9);
        s.line("colours", &D::colours)
            .prop("prefix", &C::prefix, value::word(), "s")
            .prop("from", &C::from, value::integer(0, 999), 1)
            .prop("count", &C::count, value::integer(1, 999), stage::required);
        s.with(TileFillData::schema());
    });
}

void HundredChartScreen::setup() {
    data_ = read(schema());
    const int penCount = data_.pens;
    frame_.wire([this] { onRestart(); });  // `da` stays inert: nothing is judged
    addPens(*this, pens_, "mcPen", 1, penCount);
    pens_.wire([this](int k) { enterPenMode(k); });
    const HundredChartData::Colours& c = data_.colours;
    cells_.add(c.prefix, c.from, c.count);
    cells_.requireFrames(penCount, kSticker);
    onClick(need("kuang"), [this](stage::Element&) { enterTileMode(); });

    // In pen mode the chart cells lie above the copies: a copy dragged over them and released
    // there misses its own release, and the machinery drops it where it lies all the same.
    fill_ = std::make_unique<TileFill>(*this, TileFillData::params(*this));
    fill_->setup();  // tile mode: the copy layer lies above every placed element
}

void HundredChartScreen::enterPenMode(int k) {
    cells_.wire([this](int n, stage::Clip& cell) { onCellClicked(n, cell); });
    pens_.sendHome();
    for (int n = cells_.from(); n < cells_.from() + cells_.count(); ++n)
        if (stage::Clip* cell = cells_.cell(n); cell && cell->parent()) cell->parent()->raiseToTop(cell);
    fill_->setTilesLive(false);
    pens_.pick(k);  // raises the pen above the chart cells
}

void HundredChartScreen::enterTileMode() {
    pens_.putDown();
    fill_->setTilesLive(true);
    cells_.unwire();
    if (stage::Element* box = fill_->copyLayer(); box && box->parent()) box->parent()->raiseToTop(box);
}

void HundredChartScreen::onCellClicked(int n, stage::Clip& cell) {
    lastCell_ = n;
    if (!pens_.inHand()) return;
    if (n != kSticker) {
        cell.gotoAndStop(pens_.chosen());
        return;
    }
    if (pens_.chosen() == 1) {
        cell.gotoAndStop(1);
        debug("cc");
        return;
    }
    // Frame 2 holds the overlays; coming back to it makes them anew, both transparent.
    cell.gotoAndStop(2);
    const char* overlay = pens_.chosen() == 2 ? "mc2" : "mc3";
    if (stage::Element* o = cell.find(overlay)) o->setAlpha(1);
    else
        problem("the cell s" + std::to_string(kSticker) + " has no overlay '" + overlay + "' on frame 2");
    debug(pens_.chosen() == 2 ? "aa" : "bb");
}

void HundredChartScreen::onRestart() {
    fill_->restart();
    cells_.blank();
}

}  // namespace courseware
