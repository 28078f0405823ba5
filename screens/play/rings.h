// The ring-circling screen: with the pen `mcPen1` in hand (the pen pick-up; nothing puts it down
// and it draws nothing), a click on a ring `quan<i>` circles it: a ring not circled is fully
// transparent but takes clicks where its art lies, a circled ring is fully opaque. Only restart
// takes circles away. The answer is right when exactly the rings of the key are circled.
//
//   frame slot=tiandi page=3 pages=4
//   rings 4 circled="4"        (rings quan1..quan4; quan4 alone must be circled)
#pragma once

#include "screens/common/answer.h"
#include "screens/common/frame.h"
#include "screens/common/pens.h"

namespace courseware {

class RingScreen : public BaseScreen {
public:
    explicit RingScreen(stage::SceneInstance& s) : BaseScreen(s), frame(*this), check(*this), pens(*this) {}
    void setup() override;
    static stage::DataSchema schema();

    bool circled(int ring) const;  // ring numbered from 1
    bool jisuan();

    CommonFrame frame;
    AnswerCheck check;
    PenSet pens;
    bool flag = false;

private:
    void quanFun(stage::Element& ring);
    void restartF();
    std::vector<stage::Handle<>> rings_;
    std::vector<bool> key_;  // by ring: must it be circled
};

}  // namespace courseware
