// Step screens: a demonstration in fixed steps, one step button each. At entry only the first
// step button works; performing a step enables the next one. The scene's data:
//
//   frame slot=ketang page=1
//   steps prefix=btn count=4 wiring=grow    the step buttons btn0..btn3; a button's number is the
//                                           number after the prefix.
//                                           wiring=grow: a step wires the next button and nothing
//                                           is ever unwired, not even by restart;
//                                           wiring=handover: every step but the last also unwires
//                                           its own button, and restart wires the first alone
//   step 0 clip=mc play=2                   step 0 lets mc play from frame 2
//   step 1 clip=mc stop=f1                  step 1 sends mc to "f1" (a label or a number), stopped
//   step 0 show="b0 b1 b2"                  step 0 shows b0, b1, b2
//
// Every element that a step shows is hidden at entry and by restart; every clip that a step
// drives goes to frame 1 (stopped) on restart, and is left as the scene starts it at entry.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "screens/common/frame.h"

namespace courseware {

// The screen's data.
struct StepData {
    struct Step {
        int index{};
        std::string clip;
        std::string playFrom, stopAt;  // a frame number or a label; empty: none
        std::vector<std::string> show;
        stage::At at;
    };
    std::string prefix;
    int count{};
    bool handover{};
    std::vector<Step> steps;  // as the lines give them
};

class StepScreen : public BaseScreen {
public:
    explicit StepScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this) {}
    static const stage::Schema<StepData>& schema();
    void setup() override;

private:
    using Step = StepData::Step;
    void onStep(stage::Element& button);  // btnF: one step
    void onRestart();                     // restartF
    bool wired(int step) const { return handlers_.count(step) != 0; }
    void wire(int step);
    void unwire(int step);
    CommonFrame frame_;
    StepData data_;
    std::map<int, Step> steps_;  // by step: the last line given for it
    std::map<int, stage::Connection> handlers_;  // step -> its button's click handler
};

}  // namespace courseware
