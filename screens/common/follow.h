// The pointer follow: an element's origin put at the pointer on every frame tick (a new tile or
// toy copy, a pen in hand). The element is put at the pointer as the follow starts, so it is
// never drawn anywhere else first, and again at every press and release before anything is hit
// or dropped, so that the child's quick hand acts where the pointer is, not where the last tick
// drew the element. It follows the stage's hold point: past the picture's edge it stays at it.
#pragma once

#include "screens/common/base.h"

namespace courseware {

class Follow {
public:
    explicit Follow(BaseScreen& s) : s_(s) {}
    // Follows `e` until stop(); starting again (with it or another element) keeps one per-frame
    // handler, which moves the latest element.
    void start(stage::Element& e);
    void stop();
    bool running() const { return tick_.connected(); }
    stage::Element* target() const { return target_.get(); }

private:
    void moveNow();
    BaseScreen& s_;
    stage::Handle<> target_;
    stage::ScopedConnection tick_, catchUp_;
};

}  // namespace courseware
