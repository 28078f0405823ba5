// The drop tests of a released item against its targets, in window coordinates (every screen
// lies at the window's origin at scale 1, so they are the screen's too).
#pragma once

#include "stage/element.h"

namespace courseware {

enum class DropRule {
    CellBox,  // the target's box holds the item's origin
    ItemBox,  // the item's box, as shown, holds the target's origin
};

inline bool hits(DropRule r, const stage::Element& item, const stage::Element& target) {
    if (r == DropRule::CellBox) return target.bounds(nullptr).contains(item.mapToWindow(QPointF(0, 0)));
    return item.bounds(nullptr).contains(target.mapToWindow(QPointF(0, 0)));
}

// Whether the two elements' boxes overlap.
inline bool overlaps(const stage::Element& a, const stage::Element& b) {
    return a.bounds(nullptr).intersects(b.bounds(nullptr));
}

// Puts the item's origin on the target's origin.
inline void snapTo(stage::Element& item, const stage::Element& target) {
    if (item.parent()) item.setPos(target.mapTo(item.parent(), QPointF(0, 0)));
}

}  // namespace courseware
