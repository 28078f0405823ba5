// What the child holds: an element taken with a press (a tile or toy copy, a number card, a
// piece) that follows the pointer until the next release, wherever that release falls. Every
// kind holds through this one mechanic, so a hold always ends at the release:
//  - over an element of the kind, whose own release handler ends the hold (end()) and drops that
//    element (pieces, whose elements are not raised when taken, drop the held one too);
//  - anywhere else (over another element, the empty stage, the black bars, off the window): the
//    hold ends and `letGo` runs with the held element, which is dropped where it lies.
// Either way, the held element stands at the pointer first (the stage brings it there before the
// hit test), and never past the picture's edge (it follows the stage's hold point).
#pragma once

#include <functional>

#include "screens/common/follow.h"

namespace courseware {

class Hold {
public:
    using Fn = std::function<void(stage::Element&)>;
    explicit Hold(BaseScreen& s) : s_(s), follow_(s) {}
    // Drags `e`: it keeps the offset to the pointer that it has now (at the press on it).
    void drag(stage::Element& e, Fn letGo);
    // Puts the origin of `e` at the pointer now and on every frame tick (a copy just made).
    void follow(stage::Element& e, Fn letGo);
    // Ends the hold where the element lies, without the let-go.
    void end();

    stage::Element* held() const { return held_.get(); }
    bool following() const { return follow_.running(); }

private:
    void start(stage::Element& e, Fn letGo);
    BaseScreen& s_;
    Follow follow_;
    stage::Handle<> held_;
    Fn letGo_;
    stage::ScopedConnection release_;
};

}  // namespace courseware
