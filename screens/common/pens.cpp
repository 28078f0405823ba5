/*
 * Keeps a set of numbered pens with their home positions and lets a picked one follow the pointer.
 * pick() builds on take(), which starts the follow; putDown() and restart() undo it. isPen_ and
 * penID_ change separately, so a pen number can outlast the pen being put down.
 */
#include "screens/common/pens.h"

namespace courseware {

// The position at this moment becomes the pen's home, so add it before anything moves it.
void PenSet::add(stage::Element& pen, int number) { pens_.push_back({number, stage::Handle<>(&pen), pen.pos()}); }

void PenSet::wire(std::function<void(int)> clicked) {
    for (const Pen& p : pens_)
        if (stage::Element* e = p.el.get()) s_.onClick(*e, [clicked, n = p.number](stage::Element&) { clicked(n); });
}

void PenSet::pick(int number, Raise raise) {
    // From pen 1 to pen 2: pen 1 goes home, penID_ becomes 2, pen 2 follows. take() alone leaves
    // penID_ and the other pens untouched.
    sendHome();
    penID_ = number;
    take(number, raise);
}

void PenSet::take(int number, Raise raise) {
    stage::Element* e = pen(number);
    if (e && raise == Raise::Top && e->parent()) e->parent()->raiseToTop(e);
    isPen_ = true;
    follow(number);
}

void PenSet::follow(int number) {
    if (stage::Element* e = pen(number)) follow_.start(*e);
}

void PenSet::sendHome() {
    for (const Pen& p : pens_)
        if (stage::Element* e = p.el.get()) e->setPos(p.home);
}

void PenSet::sendHome(int number) {
    for (const Pen& p : pens_)
        if (p.number == number)
            if (stage::Element* e = p.el.get()) e->setPos(p.home);
}

void PenSet::putDown() {
    // Stopped so that the follow does not pull the pen back to the pointer.
    follow_.stop();
    isPen_ = false;
    sendHome();
}

void PenSet::restart(AtRestart what) {
    if (what == AtRestart::Home) {
        sendHome();
        follow_.stop();
    } else if (what == AtRestart::PutDown) {
        putDown();
    }
}

stage::Element* PenSet::pen(int number) const {
    for (const Pen& p : pens_)
        if (p.number == number) return p.el.get();
    return nullptr;
}

std::vector<int> PenSet::numbers() const {
    std::vector<int> v;
    for (const Pen& p : pens_) v.push_back(p.number);
    return v;
}

}  // namespace courseware
