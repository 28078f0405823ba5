// Pens picked up with a click (freehand pens, colour pens, circling pens): each has a number and
// a home position saved when it is added. The pen pick-up sends every pen home, takes the pen's
// number, raises it to the top of the screen and makes its origin follow the pointer; a put-down
// ends the follow. A pen's art leaves its origin free, so that presses at the pointer reach what
// lies beneath the pen in hand.
#pragma once

#include <functional>
#include <vector>

#include "screens/common/follow.h"

namespace courseware {

class PenSet {
public:
    explicit PenSet(BaseScreen& s) : s_(s), follow_(s) {}
    // Adds a pen with its number (`mcPen3` is 3) and saves its position as its home.
    void add(stage::Element& pen, int number);
    // Wires a click on every pen to `clicked` with the pen's number.
    void wire(std::function<void(int)> clicked);

    enum class Raise { Top, Keep };
    // The pen pick-up: every pen home, `chosen()` the pen's number, the pen raised to the top of the
    // screen (or left in its place), `inHand()`, and the pointer follow of that pen.
    void pick(int number, Raise raise = Raise::Top);
    // Only the follow of a pen, without sending the others home.
    void follow(int number);
    // The short pick-up of a single pen: raised (or left in its place), `inHand()`, the follow; no pen
    // is sent home and `chosen()` stays as it is.
    void take(int number, Raise raise = Raise::Top);
    void sendHome();
    void sendHome(int number);
    // A put-down: the follow ends, `inHand()` clears, every pen goes home.
    void putDown();
    // What a screen's restart does to its pens: `Home` sends every pen home and ends the follow,
    // keeping `chosen()` and `inHand()` (so the pen last picked still draws or colours); `PutDown` is
    // the put-down; `Keep` leaves the pen in hand where it is.
    enum class AtRestart { Home, PutDown, Keep };
    void restart(AtRestart what);

    bool following() const { return follow_.running(); }
    stage::Element* pen(int number) const;
    std::vector<int> numbers() const;

    // The number of the pen picked last (penID), and whether a pen is in hand (isPen).
    int chosen() const { return penID_; }
    bool inHand() const { return isPen_; }

private:
    int penID_ = 0;
    bool isPen_ = false;
    struct Pen {
        int number;
        stage::Handle<> el;
        QPointF home;
    };
    BaseScreen& s_;
    Follow follow_;
    std::vector<Pen> pens_;
};

}  // namespace courseware
