/*
 * Carries a tile's label into an answer cell by way of copies. A press on a source tile clones it
 * into toyBox_ and starts a per-frame follow of the pointer; the copy's own press starts a stage
 * drag, and its release ends both and runs the hit test. oldToyID_ and newToyID_ pick the copy
 * that follows, toy_mc_ the one last pressed or released. setup() must come first, since it builds
 * the rows and lists the rest index.
 */
#include "screens/fillin/machinery.h"

namespace courseware {

TileFill::TileFill(BaseScreen& s, TileFillParams p) : s_(s), p_(std::move(p)) {
    if (!p_.limit) p_.limit = [](int) { return 1; };
    if (!p_.scale) p_.scale = [](int) { return 1.0; };
}

// The frame handler captures this, so it must be taken off before the object goes.
TileFill::~TileFill() { endFollow(); }

void TileFill::setup() {
    newToyArr_.clear();
    toyBox_ = std::make_shared<stage::Layer>();
    toyBox_->setName("toyBox");
    toyBox_->setScene(&s_.instance());
    s_.root().addChild(toyBox_);
    rows_.assign(p_.rows.size(), Row{});
    for (size_t r = 0; r < p_.rows.size(); ++r) rows_[r].jilu.assign(static_cast<size_t>(p_.sArrNum), {});
    for (int n = 0; n < p_.sArrNum; ++n)
        for (size_t r = 0; r < p_.rows.size(); ++r)
            rows_[r].cells.push_back(&s_.need(std::string("s") + p_.rows[r] + std::to_string(n)));
    for (int t = 0; t < p_.aNum; ++t) {
        stage::Element& tile = s_.need("a" + std::to_string(t));
        tiles_.push_back(&tile);
        s_.onPress(tile, [this](stage::Element& e) { downF(e); });
        newToyArr_.emplace_back();
        if (t < static_cast<int>(p_.labels.size())) tile.setText(p_.labels[static_cast<size_t>(t)]);
    }
}

void TileFill::downF(stage::Element& tile) {
    oldToyID_ = BaseScreen::numberAfter(tile.name(), 1);
    if (oldToyID_ < 0 || oldToyID_ >= static_cast<int>(newToyArr_.size())) return;
    cloneNewShu();
    // One handler serves every copy, as ToyMove() looks up the two IDs afresh each frame. A second
    // tile press while it runs just moves the follow to the new copy.
    if (!follow_) follow_ = s_.instance().onEnterFrame([this] { ToyMove(); });
}

void TileFill::cloneNewShu() {
    int t = oldToyID_;
    stage::Element* tile = tiles_[static_cast<size_t>(t)];
    std::string symbol;
    if (tile->kind() == stage::Element::Kind::Clip && static_cast<stage::Clip*>(tile)->symbol())
        symbol = static_cast<stage::Clip*>(tile)->symbol()->name;
    auto copy = s_.instance().makeSymbol(symbol);
    if (!copy) return;
    // The list and toyBox_ share ownership of the copy; toy_mc_ and jilu hold it weakly and do not
    // keep it alive.
    newToyArr_[static_cast<size_t>(t)].push_back(copy);
    newToyID_ = static_cast<int>(newToyArr_[static_cast<size_t>(t)].size()) - 1;
    toyBox_->addChild(copy);
    copy->setText(tile->text());
    double sc = p_.scale(t);
    copy->setScale(sc, sc);
    // With a limit of 4 the fourth copy hides the tile. The list has at least one entry here, so a
    // limit of 0 never matches and sets no cap.
    if (static_cast<int>(newToyArr_[static_cast<size_t>(t)].size()) == p_.limit(t)) tile->setVisible(false);
    s_.onPress(*copy, [this](stage::Element& e) { newDown(e); });
    s_.onRelease(*copy, [this](stage::Element& e) { newUp(e); });
}

void TileFill::ToyMove() {
    if (oldToyID_ < 0 || oldToyID_ >= static_cast<int>(newToyArr_.size())) return;
    auto& list = newToyArr_[static_cast<size_t>(oldToyID_)];
    // After restart the list is empty: the follow moves nothing.
    if (newToyID_ < 0 || newToyID_ >= static_cast<int>(list.size())) return;
    stage::Element& copy = *list[static_cast<size_t>(newToyID_)];
    copy.setPos(s_.root().mapFromWindow(s_.stage().pointer()));
}

void TileFill::newDown(stage::Element& copy) {
    toy_mc_ = copy.weak_from_this();
    s_.stage().startDrag(&copy);
    toyBox_->raiseToTop(&copy);
}

// Both movers stop before the hit test, or a later frame could pull the copy off the cell it
// snapped to. toy_mc_ is set again because a following copy can be released without a press of its
// own.
void TileFill::newUp(stage::Element& copy) {
    toy_mc_ = copy.weak_from_this();
    endFollow();
    s_.stage().stopDrag();
    hitTest();
}

void TileFill::endFollow() {
    if (follow_) {
        s_.instance().offEnterFrame(follow_);
        follow_ = 0;
    }
}

// Frees the cell that recorded the copy: one labelled 5 moved from sa0 to sb1 leaves 99 in sa0. A
// copy whose record a later drop overwrote matches nothing, so the later label stays.
void TileFill::checkFun() {
    auto mc = toy_mc_.lock();
    for (int n = 0; n < p_.sArrNum; ++n)
        for (auto& row : rows_) {
            auto rec = row.jilu[static_cast<size_t>(n)].lock();
            if (rec && rec == mc) {
                row.cells[static_cast<size_t>(n)]->setText("99");
                row.jilu[static_cast<size_t>(n)].reset();
                return;
            }
        }
}

void TileFill::hitTest() {
    auto mc = toy_mc_.lock();
    if (!mc) return;
    checkFun();
    QPointF origin = mc->mapToWindow(QPointF(0, 0));
    QRectF copyBox = p_.itemBox ? mc->bounds(nullptr) : QRectF();
    for (size_t r = 0; r < rows_.size(); ++r) {
        for (int n = 0; n < p_.sArrNum; ++n) {
            stage::Element* c = rows_[r].cells[static_cast<size_t>(n)];
            if (!c->parent()) continue;  // a stand-in for a missing cell
            // By default the cell's box must hold the copy's origin; itemBox turns the test round.
            // The first hit in row order wins, and without a hit the copy stays where it was let
            // go.
            bool hit = p_.itemBox ? copyBox.contains(c->mapToWindow(QPointF(0, 0)))
                                  : c->bounds(nullptr).contains(origin);
            if (!hit) continue;
            if (p_.traceRows.find(p_.rows[r]) != std::string::npos) s_.debug("aa");
            c->setText(mc->text());
            mc->setPos(c->mapTo(mc->parent(), QPointF(0, 0)));
            rows_[r].jilu[static_cast<size_t>(n)] = mc;
            return;
        }
    }
}

void TileFill::restartF() {
    for (auto* t : tiles_) t->setVisible(true);
    for (int n = 0; n < p_.sArrNum; ++n)
        for (auto& row : rows_) row.cells[static_cast<size_t>(n)]->setText("99");
    // Taking the copies out first leaves a dragged one without a parent, which is how the last
    // test tells it from another element whose drag goes on.
    toyBox_->removeAllChildren();
    for (auto& list : newToyArr_) list.clear();
    endFollow();
    if (auto d = s_.stage().dragged())
        if (!d->parent()) s_.stage().stopDrag();
}

std::string TileFill::cellText(int row, int n) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || n < 0 || n >= p_.sArrNum) return "99";
    return rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(n)]->text();
}

stage::Element* TileFill::cell(int row, int n) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || n < 0 || n >= p_.sArrNum) return nullptr;
    return rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(n)];
}

stage::Element* TileFill::recordOf(int row, int n) const {
    if (!cell(row, n)) return nullptr;
    return rows_[static_cast<size_t>(row)].jilu[static_cast<size_t>(n)].lock().get();
}

}  // namespace courseware
