/*
 * Decides which of two elements is painted over the other, and uses that to keep track of the
 * items lying on a cell. CellPile holds its items weakly in order of arrival, so it never keeps an
 * element alive. lay, lift and clear end in show, which drops items that are gone or off the stage
 * and then writes the top item's text on the cell if the label mode asks for it.
 */
#include "screens/common/cells.h"

#include <algorithm>

namespace courseware {

namespace {
std::vector<const stage::Element*> branch(const stage::Element& e) {
    std::vector<const stage::Element*> v;
    for (const stage::Element* p = &e; p; p = p->parent()) v.push_back(p);
    std::reverse(v.begin(), v.end());
    return v;
}
}  // namespace

// Follows both paths down from the root to where they part, then compares the two siblings there:
// under a shared parent, index 4 is above index 2, however deep a and b lie below them. An element
// compared with itself gives true.
bool drawnAbove(const stage::Element& a, const stage::Element& b) {
    auto pa = branch(a), pb = branch(b);
    size_t i = 0;
    while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) ++i;
    if (i == 0) return false;                          // different trees
    if (i == pa.size() || i == pb.size()) return i == pb.size();  // one inside the other: the inner one
    const stage::Element* parent = pa[i - 1];
    return parent->indexOf(pa[i]) > parent->indexOf(pb[i]);
}

void CellPile::lay(stage::Element& item) {
    // Takes out an earlier entry first, so an item is listed once and laying it again makes it the
    // latest arrival.
    lift(item);
    items_.push_back(item.weak_from_this());
    show();
}

bool CellPile::lift(const stage::Element& item) {
    auto it = std::find_if(items_.begin(), items_.end(),
                           [&](const std::weak_ptr<stage::Element>& w) { return w.lock().get() == &item; });
    if (it == items_.end()) return false;
    items_.erase(it);
    show();
    return true;
}

void CellPile::clear() {
    items_.clear();
    show();
}

bool CellPile::holds(const stage::Element& item) const {
    return std::any_of(items_.begin(), items_.end(),
                       [&](const std::weak_ptr<stage::Element>& w) { return w.lock().get() == &item; });
}

// The order is that of arrival, not of drawing.
std::vector<stage::Element*> CellPile::lying() const {
    std::vector<stage::Element*> v;
    for (const auto& w : items_)
        if (auto e = w.lock(); e && e->onStage()) v.push_back(e.get());
    return v;
}

stage::Element* CellPile::top() const {
    stage::Element* best = nullptr;
    // Later arrivals win ties, so items in different trees count by the order they came.
    for (const auto& w : items_) {
        auto e = w.lock();
        if (!e || !e->onStage()) continue;
        if (!best || !drawnAbove(*best, *e)) best = e.get();
    }
    return best;
}

void CellPile::show() {
    // Pruning happens only here, so an item that leaves the stage by itself stays in items_, and
    // in the cell's text, until the next change to the pile.
    std::erase_if(items_, [](const std::weak_ptr<stage::Element>& w) {
        auto e = w.lock();
        return !e || !e->onStage();
    });
    if (stage::Element* c = cell_.get(); c && label_ == Label::Write) {
        stage::Element* t = top();
        c->setText(t ? t->text() : kEmpty);
    }
}

}  // namespace courseware
