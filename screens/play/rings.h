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
    explicit RingScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this), check_(*this), pens_(*this) {}
    void setup() override;

    // The `rings` line: how many rings, and which of them (from 1) the answer circles.
    struct Data {
        int count{};
        std::vector<int> circled;
        stage::At at;
    };
    static const stage::Schema<Data>& schema();

    // What the child sees: whether a ring (numbered from 1) is circled, the verdict of the last
    // check ("dui", "cuo", or empty before the first), whether the pen follows the pointer.
    bool circled(int ring) const;
    const std::string& verdict() const { return check_.verdict(); }
    bool penFollows() const { return pens_.following(); }

private:
    bool judgeRings() const;                    // jisuan
    void onRingClicked(stage::Element& ring);  // quanFun
    void onRestart();                           // restartF

    CommonFrame frame_;
    AnswerCheck check_;
    PenSet pens_;
    std::vector<stage::Handle<>> rings_;
    std::vector<bool> key_;  // by ring: must it be circled
};

}  // namespace courseware
