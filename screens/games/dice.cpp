#include "screens/games/dice.h"

#include <algorithm>
#include <cmath>

namespace courseware {

stage::DataSchema DiceScreen::schema() {
    stage::DataSchema d = frameSchema();
    d.line("die").prop("sound", stage::ValueSpec::word());
    return d;
}

int DiceScreen::result(double u) { return stage::toInt(std::floor(u * 6 + 0.5), 0, kResults - 1); }

void DiceScreen::setup() {
    frame.wire([this] { restartF(); });
    for (int i = 0; i < kPieces; ++i) pieces.add(need("btn" + std::to_string(i)));
    stage::Clip& die = needClip("touzi");
    if (die.onStage()) touzi_ = stage::Handle<stage::Clip>(&die);
    if (touzi_ && die.totalFrames() < kFirstResultFrame + kResults - 1)
        debug(file() + ": the die 'touzi' needs its result frames 12 to 18, it has " +
              std::to_string(die.totalFrames()) + " frames");
    const stage::Node& d = data("die");
    rollSound_ = dataText(d, "sound", "");
    if (!rollSound_.empty() && !instance().hasSound(rollSound_))
        problem(d.line, "the die's sound '" + rollSound_ + "' is not in the scene");
    wirePlay();
}

void DiceScreen::wirePlay() {
    pieces.wire(nullptr, nullptr);
    if (stage::Clip* die = touzi_.get()) dieClick_ = onClick(*die, [this](stage::Element&) { touziF(); });
}

void DiceScreen::touziF() {
    stage::Clip* die = touzi_.get();
    if (!die || rolling()) return;
    dieClick_.disconnect();
    pieces.unwire();
    die->gotoAndPlay(2);
    if (!rollSound_.empty() && instance().hasSound(rollSound_)) play(rollSound_);
    roll_ = after(kRollMs, [this] { dianshu(); });
}

void DiceScreen::dianshu() {
    roll_.disconnect();
    touziID = result(stage().random().next());
    if (stage::Clip* die = touzi_.get()) die->gotoAndStop(kFirstResultFrame + touziID);
    wirePlay();
}

}  // namespace courseware
