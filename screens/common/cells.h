// An answer cell and what lies on it: the tile copies or number cards dropped onto it, in the
// order they came. The cell reads the label of the one the child sees there, the topmost as drawn
// (the empty mark "99" when none lies on it): when the top one is taken away, an older one still
// lying there counts again. A target that takes pieces without labels (the colour-drag's stars)
// is a pile that writes no label: it reads the piece on top, the one the child sees.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "stage/handle.h"

namespace courseware {

class CellPile {
public:
    static constexpr const char* kEmpty = "99";

    enum class Label { Write, None };
    CellPile() = default;
    explicit CellPile(stage::Element* cell, Label label = Label::Write) : cell_(cell), label_(label) {}
    stage::Element* cell() const { return cell_.get(); }

    // The item has landed on the cell (it lies there now); the cell reads what is on top.
    void lay(stage::Element& item);
    // The item leaves the cell; true when it lay there (the cell then reads what is left on it).
    bool lift(const stage::Element& item);
    // Nothing lies on the cell any more; it reads the empty mark.
    void clear();
    // The item the child sees on the cell: of those lying there, the one drawn on top; null when
    // none lies there (an item removed from the screen lies nowhere).
    stage::Element* top() const;
    bool holds(const stage::Element& item) const;
    // The items lying on the cell, in the order they came.
    std::vector<stage::Element*> lying() const;

private:
    void show();
    stage::Handle<> cell_;
    Label label_ = Label::Write;
    std::vector<std::weak_ptr<stage::Element>> items_;
};

// Whether `a` is drawn above `b` (both on the stage): compared where their branches of the tree
// part, by stacking order there.
bool drawnAbove(const stage::Element& a, const stage::Element& b);

}  // namespace courseware
