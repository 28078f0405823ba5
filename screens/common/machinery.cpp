/*
 * Turns presses on source tiles into copies that can be dragged and dropped on answer cells.
 * setup() has to come first: it creates the layer and fills tiles_ and copies_, which share the
 * tile index, and groups_, which shares its index with p_.groups. A press makes a copy and gives
 * it to hold_; its release, through the copy's own handler or the hold's let-go, reaches
 * onCopyReleased, which runs the drop. Copies stay in copies_ until a restart or set-up clears it,
 * so a list's length is the count compared with the tile's limit.
 */
#include "screens/common/machinery.h"

#include <algorithm>

namespace courseware {

TileFill::TileFill(BaseScreen& s, TileFillParams p) : s_(s), p_(std::move(p)), hold_(s) {}

void TileFill::setup() {
    copies_.clear();
    layer_ = s_.addLayer(p_.layer);
    groups_.clear();
    for (const CellGroup& g : p_.groups) {
        Group live;
        for (const auto& name : g.cells) live.cells.emplace_back(&s_.need(name));
        groups_.push_back(std::move(live));
    }
    for (size_t t = 0; t < p_.tiles.size(); ++t) {
        stage::Element& tile = s_.need(p_.tiles[t]);
        tiles_.emplace_back(&tile);
        copies_.emplace_back();
        // With two labels for three tiles, tile 2 keeps the text it already has.
        if (t < p_.labels.size()) tile.setText(p_.labels[t]);
    }
    setTilesLive(true);
}

void TileFill::setTilesLive(bool live) {
    // Old connections go first, so switching on twice still makes one copy per press. Copies
    // already made have handlers of their own and stay draggable while the tiles are off.
    for (auto& c : tilePresses_) c.disconnect();
    tilePresses_.clear();
    if (!live) return;
    for (auto& t : tiles_)
        if (stage::Element* e = t.get()) tilePresses_.push_back(s_.onPress(*e, [this](stage::Element& x) { onTilePressed(x); }));
}

void TileFill::onTilePressed(stage::Element& tile) {
    auto it = std::find_if(tiles_.begin(), tiles_.end(), [&](const stage::Handle<>& h) { return h.get() == &tile; });
    if (it == tiles_.end()) return;
    makeCopy(static_cast<int>(it - tiles_.begin()));
}

void TileFill::makeCopy(int t) {
    pressedTile_ = t;
    stage::Element* tile = tiles_[static_cast<size_t>(t)].get();
    if (!tile) return;
    std::string symbol;
    if (tile->kind() == stage::Element::Kind::Clip && static_cast<stage::Clip*>(tile)->symbol())
        symbol = static_cast<stage::Clip*>(tile)->symbol()->name;
    auto copy = s_.instance().makeSymbol(symbol);
    if (!copy) return;
    auto& list = copies_[static_cast<size_t>(t)];
    list.push_back(copy);
    newestCopy_ = static_cast<int>(list.size()) - 1;
    const CopyRule& rule = p_.copies.at(t);
    layer_->addChild(copy);
    if (rule.label) copy->setText(tile->text());
    copy->setScale(rule.scale, rule.scale);
    // The new copy is already in the list: with a limit of 3, the third copy hides the tile.
    // Dropping a copy elsewhere never brings the tile back; restart does.
    if (static_cast<int>(list.size()) == rule.limit) tile->setVisible(false);
    s_.onPress(*copy, [this](stage::Element& e) { onCopyPressed(e); });
    s_.onRelease(*copy, [this](stage::Element& e) { onCopyReleased(e); });
    if (p_.made) p_.made(*copy);
    // The copy follows the pointer from now until a release; one that its own release handler
    // misses (released over something above it, or off the window) is dropped where it lies.
    hold_.follow(*copy, [this](stage::Element& e) { onCopyReleased(e); });
}

void TileFill::onCopyPressed(stage::Element& copy) {
    // A release that the dragged copy misses (over something stacked above the copies, off the
    // window) still ends its drag with a drop where it lies.
    hold_.drag(copy, [this](stage::Element& e) { onCopyReleased(e); });
    layer_->raiseToTop(&copy);
    if (p_.pressed) p_.pressed(copy);
}

void TileFill::onCopyReleased(stage::Element& copy) {
    // Ending the hold here also disconnects its window release, which would otherwise call this
    // method again for the same release and drop the copy twice.
    hold_.end();  // the follow or the drag, whichever copy it moves
    dropOnCells(copy);
    if (p_.released) p_.released(copy);
}

stage::Element* TileFill::newest() const {
    // Restart leaves both indexes as they were but empties the lists, so the range check on the
    // copy index gives null until the next copy.
    if (pressedTile_ < 0 || pressedTile_ >= static_cast<int>(copies_.size())) return nullptr;
    const auto& list = copies_[static_cast<size_t>(pressedTile_)];
    if (newestCopy_ < 0 || newestCopy_ >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(newestCopy_)]->onStage() ? list[static_cast<size_t>(newestCopy_)].get() : nullptr;
}

void TileFill::liftFromPass(stage::Element& copy, int pass) {
    // The copy leaves every cell of the pass it lay on; each such cell reads the copy now on top.
    for (size_t g = 0; g < groups_.size(); ++g) {
        if (p_.groups[g].pass != pass) continue;
        for (CellPile& c : groups_[g].cells) c.lift(copy);
    }
}

void TileFill::dropOnCells(stage::Element& copy) {
    // Chained drops ignore the pass numbers. There is no break: each snap moves the copy, so later
    // cells are tested from its new place and the last hit decides where it lies.
    if (p_.mode == DropMode::Chain) {
        for (const Group& g : groups_)
            for (const CellPile& c : g.cells)
                if (stage::Element* cell = c.cell(); cell && cell->parent() && hits(p_.rule, copy, *cell))
                    snapTo(copy, *cell);
        return;
    }
    for (int pass = 1; pass <= 2; ++pass) {
        // The lift comes before the test and happens without a hit too, so a copy dropped beside
        // the cells still leaves its old one.
        liftFromPass(copy, pass);
        // Reset for each pass, so one copy can be laid on a cell of pass 1 and then on one of pass
        // 2, tested from where the first snap put it. The break below leaves only the cell loop;
        // this flag stops the groups.
        bool done = false;
        for (size_t g = 0; g < groups_.size() && !done; ++g) {
            if (p_.groups[g].pass != pass) continue;
            for (CellPile& c : groups_[g].cells) {
                stage::Element* cell = c.cell();
                if (!cell || !cell->parent() || !hits(p_.rule, copy, *cell)) continue;
                if (p_.groups[g].trace) s_.debug("aa");
                snapTo(copy, *cell);
                c.lay(copy);
                done = true;
                break;
            }
        }
    }
}

void TileFill::restart() {
    for (auto& t : tiles_)
        if (stage::Element* e = t.get()) e->setVisible(true);
    // Chained drops write no label and lay nothing on the cells, so those cells keep their own.
    if (p_.mode == DropMode::First)
        for (Group& g : groups_)
            for (CellPile& c : g.cells) c.clear();
    layer_->removeAllChildren();
    for (auto& list : copies_) list.clear();
    // Works although the copy has already left the layer, since the hold copes with an element off
    // the stage.
    hold_.end();
}

bool TileFill::spent(int t) const {
    if (t < 0 || t >= static_cast<int>(copies_.size())) return false;
    return static_cast<int>(copies_[static_cast<size_t>(t)].size()) >= p_.copies.at(t).limit;
}

int TileFill::cellsIn(int group) const {
    // A bad group counts as having 0 cells, so cell() and recordOf() reject every n for it,
    // including the -1 that groupIndex() gives for an unknown name.
    if (group < 0 || group >= groups()) return 0;
    return static_cast<int>(p_.groups[static_cast<size_t>(group)].cells.size());
}

int TileFill::groupIndex(const std::string& name) const {
    for (size_t g = 0; g < p_.groups.size(); ++g)
        if (p_.groups[g].name == name) return static_cast<int>(g);
    return -1;
}

std::string TileFill::cellText(int group, int n) const {
    if (groups_.empty()) return CellPile::kEmpty;
    stage::Element* c = cell(group, n);
    return c ? c->text() : CellPile::kEmpty;
}

stage::Element* TileFill::cell(int group, int n) const {
    // cellsIn() counts from the parameters, which exist before setup(); the check on groups_ keeps
    // an early call from indexing an empty vector.
    if (n < 0 || n >= cellsIn(group) || groups_.empty()) return nullptr;
    return groups_[static_cast<size_t>(group)].cells[static_cast<size_t>(n)].cell();
}

stage::Element* TileFill::recordOf(int group, int n) const {
    if (n < 0 || n >= cellsIn(group) || groups_.empty()) return nullptr;
    return groups_[static_cast<size_t>(group)].cells[static_cast<size_t>(n)].top();
}

}  // namespace courseware
