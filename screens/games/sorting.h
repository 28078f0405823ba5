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

// The screen's data: a key per container.
struct SortingData {
    struct Key {
        std::string container;
        std::vector<std::string> pieces;
        stage::At at;
    };
    std::vector<Key> keys;
};

class SortingScreen : public BaseScreen {
public:
    static constexpr int kPieces = 6, kContainers = 5;
    struct Way {
        int frame, first, last;  // the frame that shows it and its containers first..last
    };
    static constexpr Way kWays[2] = {{2, 1, 3}, {3, 4, 5}};

    explicit SortingScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this), check_(*this), pieces_(*this) {}
    void setup() override;  // frame 1
    static const stage::Schema<SortingData>& schema();

    // What the child sees: the way on show (null on frame 1), container i (1..5) while its frame
    // shows (else null), the pieces container i has taken (cArr) and those its key names (duiArr).
    const Way* way() const;
    stage::Element* container(int i) const { return c_[i].get(); }
    const std::vector<std::string>& held(int i) const { return held_[i]; }
    const std::vector<std::string>& key(int i) const { return keys_[i]; }
    // The answer check: the verdict of the last press on the answer button, and the step it runs
    // before its movie.
    AnswerCheck& answerCheck() { return check_; }
    const std::string& verdict() const { return check_.verdict(); }

private:
    void showWay(const Way& w);  // the script of a way's frame
    void readKeys();
    int firstKeyLine() const;  // where the keys are told of together
    void onPieceReleased(stage::Element& piece);  // upF
    // The container test of a way (shouji): the first container of the way that the piece's box
    // holds takes the piece.
    void collect(const Way& w, stage::Element& piece);
    void onSwitchWay();  // bFun
    void onRestart();    // chongzhi
    void onAnswer();     // daF
    bool judgeWay(const Way& w);  // panding

    CommonFrame frame_;
    AnswerCheck check_;
    Pieces pieces_;
    SortingData data_;
    std::vector<std::string> held_[kContainers + 1];  // by container 1..5
    std::vector<std::string> keys_[kContainers + 1];
    stage::Handle<> c_[kContainers + 1];
    stage::ScopedConnection b_[2];
};

}  // namespace courseware
