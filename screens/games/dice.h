// The dice screens: a die `touzi` and four pieces btn0..btn3 for free play; nothing is judged.
// A click on the die rolls it: the die plays on from its frame 2 and, 1500 ms later, stops on
// its result frame 12 + r, r = round(u * 6) for a uniform u in [0, 1) (so the results 0 and 6
// come half as often as 1 to 5). During a roll neither the die nor a piece takes the pointer.
// The pieces are dragged anywhere; restart sends them home and lets a roll under way finish.
// The scene's data:
//
//   frame slot=lian1
//   die sound=roll               optional: a sound played as the die starts rolling
//
// The die's frames: 1 before the first roll, 2..11 the rolling animation (looping back to 2),
// 12..18 the seven results.
#pragma once

#include <string>

#include "screens/common/frame.h"
#include "screens/common/pieces.h"

namespace courseware {

// The screen's data.
struct DiceData {
    std::string rollSound;  // played as the die starts rolling, or none
    stage::At at;
};

class DiceScreen : public BaseScreen {
public:
    static constexpr int kPieces = 4;
    static constexpr double kRollMs = 1500;
    static constexpr int kFirstResultFrame = 12, kResults = 7;

    explicit DiceScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this), pieces_(*this) {}
    void setup() override;
    static const stage::Schema<DiceData>& schema();

    // The result for a uniform number u in [0, 1): round(u * 6), halves upwards.
    static int result(double u);

    // What the child sees: whether the die is rolling, the result of the last roll (touziID),
    // the pieces and their homes.
    bool rolling() const { return roll_.connected(); }
    int lastResult() const { return lastResult_; }
    const Pieces& pieces() const { return pieces_; }

private:
    void wirePlay();
    void onDieClicked();  // touziF: starts a roll
    void endRoll();       // dianshu
    void onRestart() { pieces_.home(); }  // restartF

    CommonFrame frame_;
    Pieces pieces_;
    DiceData data_;
    int lastResult_ = 0;
    stage::Handle<stage::Clip> die_;  // touzi
    stage::ScopedConnection dieClick_, roll_;
};

}  // namespace courseware
