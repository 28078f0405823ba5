// The glow mark: a red outer glow on the element the child is working from (the pending end of a
// line, the last dot of a path). Every click takes it off all elements of its kind first, so at
// most one wears it.
#pragma once

#include "stage/element.h"

namespace courseware {

inline stage::Glow glowMark() {
    stage::Glow g;
    g.color = QColor(0xFF, 0x00, 0x00);
    g.alpha = 1;
    g.blur = 20;
    g.strength = 2;
    return g;
}

// Puts the glow mark on an element, replacing any glow it had (creatFilter).
inline void putGlowMark(stage::Element& e) { e.setGlow(glowMark()); }
// Takes every glow off an element (removFilter).
inline void takeGlowOff(stage::Element& e) { e.setGlow(std::nullopt); }

}  // namespace courseware
