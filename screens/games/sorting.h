// The sorting screen: six pieces a1..a6 to be sorted into containers in one of two ways, on
// frame 2 into c1, c2, c3 and on frame 3 into c4, c5. A piece dropped so that its box holds a
// container's origin is taken by that container (hidden and counted there; the first such
// container of the way on show takes it). b1 and b2 switch to the other way and start it afresh.
// The answer button judges the way on show: right only if each of its containers holds exactly
// the pieces of its key. The scene's data:
//
//   frame slot=lian1 wireframe=2
//   key c1 "a1 a2"               the pieces container c1 must hold (one line per container)
//
// The scene has three frames. Frame 1 is the set-up (pieces, da and restart are wired there);
// frame 2 wires _back, title_btn, b1 and b2 and shows the first way; frame 3 shows the second.
// The pieces, da, restart, b1, b2, _back and title_btn are the same elements on frames 2 and 3;
// the containers exist only on the frame of their way.
#pragma once

#include <string>
#include <vector>

#include "screens/common/answer.h"
#include "screens/common/frame.h"
#include "screens/common/pieces.h"

namespace courseware {

class SortingScreen : public BaseScreen {
public:
    static constexpr int kPieces = 6, kContainers = 5;
    struct Way {
        int frame, first, last;  // the frame that shows it and its containers first..last
    };
    static constexpr Way kWays[2] = {{2, 1, 3}, {3, 4, 5}};

    explicit SortingScreen(stage::SceneInstance& s) : BaseScreen(s), frame(*this), check(*this), pieces(*this) {}
    void setup() override;  // frame 1
    static stage::DataSchema schema();

    void upF(stage::Element& piece);
    // The container test of a way: the first container of the way that the piece's box holds
    // takes the piece.
    void shouji(const Way& w, stage::Element& piece);
    void bFun();
    void chongzhi();
    void daF();
    bool panding(const Way& w);
    // The way on show (null on frame 1).
    const Way* way() const;
    // Container i (1..5) while its frame shows, else null.
    stage::Element* container(int i) const { return c_[i].get(); }

    CommonFrame frame;
    AnswerCheck check;
    Pieces pieces;
    std::vector<std::string> cArr[kContainers + 1];    // by container 1..5
    std::vector<std::string> duiArr[kContainers + 1];  // the keys
    bool flag = true;
    bool flags[kContainers + 1] = {};  // flag1..flag5
    int n = 0;                         // the piece pressed last

private:
    void showWay(const Way& w);  // the script of a way's frame
    void readKeys();
    stage::Handle<> c_[kContainers + 1];
    stage::ScopedConnection b_[2];
};

}  // namespace courseware
