// Line layers: an empty ink layer per matching item or path dot, on top of the screen's elements,
// holding the one line that starts there. Lines run across the items they join (and a path may
// cross dots not yet clicked): a click there belongs to the item, so the layers take no pointer.
#pragma once

#include <memory>
#include <string>

#include "screens/common/base.h"

namespace courseware {

inline const QColor kLineRed(0xFF, 0x00, 0x00);

inline std::shared_ptr<stage::Ink> addLineLayer(const BaseScreen& s, const std::string& name) {
    auto ink = s.addInk(name);
    ink->setEnabled(false);
    return ink;
}

// Where a line meets an element: its origin, in the layer's coordinates.
inline QPointF lineEnd(const stage::Element& e, const stage::Element& layer) { return e.mapTo(&layer, QPointF(0, 0)); }

}  // namespace courseware
