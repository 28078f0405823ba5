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
    // A release that the held piece does not get still ends its hold.
    release_ = s_.onWindow(stage::PointerType::Release, [this] {
        if (stage::Element* h = held()) drop(*h);
    });
}

void Pieces::unwire() {
    for (auto& c : conns_) c.disconnect();
    conns_.clear();
    release_.disconnect();
    if (held() && s_.stage().dragged() == held()) s_.stage().stopDrag();
    held_.reset();
}

void Pieces::press(stage::Element& e) {
    held_ = stage::Handle<>(&e);
    s_.stage().startDrag(&e);
    if (pressed_) pressed_(e);
}

void Pieces::drop(stage::Element& e) {
    if (held() == &e) held_.reset();
    s_.stage().stopDrag();  // one element is dragged at a time: a release ends whichever it is
    if (dropped_) dropped_(e);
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
