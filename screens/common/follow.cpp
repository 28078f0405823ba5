#include "screens/common/follow.h"

namespace courseware {

void Follow::start(stage::Element& e) {
    target_ = stage::Handle<>(&e);
    release_.disconnect();
    if (!tick_.connected()) tick_ = s_.onEnterFrame([this] { moveNow(); });
    moveNow();
}

void Follow::startUntilRelease(stage::Element& e, std::function<void(stage::Element&)> released) {
    start(e);
    release_ = s_.onWindow(stage::PointerType::Release, [this, released = std::move(released)] {
        stage::Element* t = target();
        stop();
        if (t && released) released(*t);
    });
}

void Follow::stop() {
    tick_.disconnect();
    release_.disconnect();
}

void Follow::moveNow() {
    stage::Element* e = target();
    if (!e || !e->parent()) return;  // its element has gone (restart): nothing to move
    e->setPos(e->parent()->mapFromWindow(s_.stage().pointer()));
}

}  // namespace courseware
