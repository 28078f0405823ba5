#include "screens/common/pieces.h"

namespace courseware {

void Pieces::add(stage::Element& e) { items_.push_back({stage::Handle<>(&e), e.pos()}); }

void Pieces::wire(Fn pressed, Fn dropped) {
    unwire();
    pressed_ = std::move(pressed);
    dropped_ = std::move(dropped);
    for (auto& it : items_) {
        stage::Element* e = it.element.get();
        if (!e) continue;
        conns_.push_back(s_.onPress(*e, [this](stage::Element& p) { press(p); }));
        conns_.push_back(s_.onRelease(*e, [this](stage::Element& p) { drop(p); }));
    }
}

void Pieces::unwire() {
    for (auto& c : conns_) c.disconnect();
    conns_.clear();
    hold_.end();
}

void Pieces::press(stage::Element& e) {
    hold_.drag(e, [this](stage::Element& h) { drop(h); });
    if (pressed_) pressed_(e);
}

void Pieces::drop(stage::Element& e) {
    // One piece is held at a time: a release on any piece ends the hold. The held one, lying
    // under the piece the release fell on, is dropped first, where the child let it go.
    stage::Element* held = hold_.held();
    hold_.end();
    if (!dropped_) return;
    if (held && held != &e && onAnother_ == OnAnother::DropBoth) dropped_(*held);
    dropped_(e);
}

void Pieces::home() {
    for (size_t i = 0; i < items_.size(); ++i) home(i);
}

void Pieces::home(size_t i) {
    if (stage::Element* e = items_[i].element.get()) e->setPos(items_[i].home);
}

int Pieces::indexOf(const stage::Element* e) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].element.get() == e && e) return static_cast<int>(i);
    return -1;
}

}  // namespace courseware
