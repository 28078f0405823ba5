/*
 * Rolls a die on a click and lets four pieces be dragged between rolls. The connection roll_ is
 * both the timer and the rolling state: a click cuts the die's and the pieces' input and starts
 * it, and its end draws the result and wires the input again.
 */
#include "screens/games/dice.h"

#include <algorithm>
#include <cmath>

#include "screens/games/dataline.h"

namespace courseware {

const stage::Schema<DiceData>& DiceScreen::schema() {
    static const stage::Schema<DiceData> schema = [] {
        auto s = CommonFrame::framed<DiceData>();
        s.line("die").prop("sound", &DiceData::rollSound, value::word(), {}).at(&DiceData::at);
        return s;
    }();
    return schema;
}

// For example, u = 0.5 gives floor(3.5) = 3, and u = 0.95 gives floor(6.2) = 6.
int DiceScreen::result(double u) { return stage::toInt(std::floor(u * 6 + 0.5), 0, kResults - 1); }

void DiceScreen::setup() {
    frame_.wire([this] { onRestart(); });
    data_ = read(schema());
    for (int i = 0; i < kPieces; ++i) pieces_.add(need("btn" + std::to_string(i)));
    stage::Clip& die = needClip("touzi");
    // A die that is not on the stage leaves die_ empty: no roll can start, but the pieces can
    // still be dragged.
    if (die.onStage()) die_ = stage::Handle<stage::Clip>(&die);
    if (die_ && die.totalFrames() < kFirstResultFrame + kResults - 1)
        problem(lineOf(*this, data_.at), "the die 'touzi' needs its result frames 12 to 18, it has " +
                                             std::to_string(die.totalFrames()) + " frames");
    if (!data_.rollSound.empty() && !instance().hasSound(data_.rollSound))
        problem(data_.at.line, "the die's sound '" + data_.rollSound + "' is not in the scene");
    wirePlay();
}

// Used by setup and after each roll, so both leave the same input wired.
void DiceScreen::wirePlay() {
    pieces_.wire(nullptr, nullptr);
    if (stage::Clip* die = die_.get()) dieClick_ = onClick(*die, [this](stage::Element&) { onDieClicked(); });
}

void DiceScreen::onDieClicked() {
    stage::Clip* die = die_.get();
    if (!die || rolling()) return;
    dieClick_.disconnect();
    pieces_.unwire();
    die->gotoAndPlay(2);
    if (!data_.rollSound.empty() && instance().hasSound(data_.rollSound)) play(data_.rollSound);
    roll_ = after(kRollMs, [this] { endRoll(); });
}

void DiceScreen::endRoll() {
    // Ends the rolling state before play is wired again; a result of 4 then stops the die on frame
    // 16.
    roll_.disconnect();
    lastResult_ = result(stage().random().next());
    if (stage::Clip* die = die_.get()) die->gotoAndStop(kFirstResultFrame + lastResult_);
    wirePlay();
}

}  // namespace courseware
