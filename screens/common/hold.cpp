#include "screens/common/hold.h"

namespace courseware {

void Hold::start(stage::Element& e, Fn letGo) {
    end();
    held_ = stage::Handle<>(&e);
    letGo_ = std::move(letGo);
    // After the element handlers of the release: a handler of the kind may have ended it first.
    release_ = s_.onWindow(stage::PointerType::Release, [this] {
        stage::Element* e = held();
        Fn fn = letGo_;
        end();
        if (e && fn) fn(*e);
    });
}

void Hold::drag(stage::Element& e, Fn letGo) {
    start(e, std::move(letGo));
    s_.stage().startDrag(&e);
}

void Hold::follow(stage::Element& e, Fn letGo) {
    start(e, std::move(letGo));
    follow_.start(e);
}

void Hold::end() {
    // Also when the element has left the stage meanwhile (restart took it away).
    if (auto e = held_.lock(); e && s_.stage().dragged() == e.get()) s_.stage().stopDrag();
    follow_.stop();
    release_.disconnect();
    held_.reset();
    letGo_ = nullptr;
}

}  // namespace courseware
