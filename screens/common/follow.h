// The pointer follow: an element's origin put at the pointer on every frame tick (a new tile or
// toy copy, a pen in hand). The element is put at the pointer as the follow starts, so it is
// never drawn anywhere else first.
#pragma once

#include <functional>

#include "screens/common/base.h"

namespace courseware {

class Follow {
public:
    explicit Follow(BaseScreen& s) : s_(s) {}
    // Follows `e` until stop(); starting again (with it or another element) keeps one per-frame
    // handler, which moves the latest element.
    void start(stage::Element& e);
    // As start(), and the follow ends at the next release anywhere, also off the window and over
    // elements of other screens. `released` runs with the element first, unless the element's own
    // release handler has already stopped the follow.
    void startUntilRelease(stage::Element& e, std::function<void(stage::Element&)> released = {});
    void stop();
    bool running() const { return tick_.connected(); }
    stage::Element* target() const { return target_.get(); }

private:
    void moveNow();
    BaseScreen& s_;
    stage::Handle<> target_;
    stage::ScopedConnection tick_, release_;
};

}  // namespace courseware
