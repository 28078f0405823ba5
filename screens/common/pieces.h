// Elements that the child drags themselves (number cards, pieces): each has a home position,
// saved when it is added, to which restart sends it. A press starts the drag (the element keeps
// its offset to the pointer), a release drops the piece it falls on. The drag is a hold
// (screens/common/hold.h): it ends at every release, and a held piece that the release misses
// (over no piece, off the window) is dropped where it lies all the same, so nothing stays stuck
// to the pointer. Pieces are not raised when taken, so a held piece may lie under the piece that
// the release falls on: that one is dropped, and the held one with it (a child who lets a piece go
// over a container sees it land there), unless the kind tests only the piece under the pointer.
#pragma once

#include <functional>
#include <vector>

#include "screens/common/hold.h"

namespace courseware {

class Pieces {
public:
    using Fn = std::function<void(stage::Element&)>;
    // What a release on another piece than the held one drops.
    enum class OnAnother { DropBoth, DropThatOne };
    explicit Pieces(BaseScreen& s, OnAnother onAnother = OnAnother::DropBoth)
        : s_(s), hold_(s), onAnother_(onAnother) {}
    // Adds an element and saves its position as its home.
    void add(stage::Element& e);
    // Wires every piece: `pressed` after the drag has started, `dropped` after it has ended.
    void wire(Fn pressed, Fn dropped);
    // Takes the pointer handlers off every piece (and ends a hold without a drop).
    void unwire();
    bool wired() const { return !conns_.empty(); }
    // Every piece back at its home position.
    void home();
    void home(size_t i);

    size_t size() const { return items_.size(); }
    stage::Element* at(size_t i) const { return items_[i].element.get(); }
    int indexOf(const stage::Element* e) const;
    QPointF homeOf(size_t i) const { return items_[i].home; }
    stage::Element* held() const { return hold_.held(); }

private:
    void press(stage::Element& e);
    void drop(stage::Element& e);
    struct Item {
        stage::Handle<> element;
        QPointF home;
    };
    BaseScreen& s_;
    std::vector<Item> items_;
    std::vector<stage::Connection> conns_;
    Hold hold_;
    OnAnother onAnother_;
    Fn pressed_, dropped_;
};

}  // namespace courseware
