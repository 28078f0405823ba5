/*
 * Moves the target to the hold point as start() is called, then on each frame tick and pointer
 * catch-up until stop() drops both connections.
 */
#include "screens/common/follow.h"

namespace courseware {

void Follow::start(stage::Element& e) {
    target_ = stage::Handle<>(&e);
    // Both connections are made and dropped together, so testing one covers both.
    if (!tick_.connected()) {
        tick_ = s_.onEnterFrame([this] { moveNow(); });
        catchUp_ = s_.instance().onPointerCatchUp([this] { moveNow(); });
    }
    moveNow();
}

void Follow::stop() {
    tick_.disconnect();
    catchUp_.disconnect();
}

void Follow::moveNow() {
    stage::Element* e = target();
    if (!e || !e->parent()) return;  // its element has gone (restart): nothing to move
    e->setPos(e->parent()->mapFromWindow(s_.stage().holdPoint()));
}

}  // namespace courseware
