// Reveal screens: reveal button `btn<n>` reveals its clips, which stay revealed until restart.
// Reveals are independent and add up. The scene's data lists what each button reveals:
//
//   frame slot=ketang page=1
//   buttons prefix=btn                      the reveal buttons' prefix (default btn); a button's
//                                           number n is the number after it
//   reveal 0 clip=mc0 by=visible            btn0 shows mc0; mc0 is hidden at entry and by restart
//   reveal 1 clip=mc1 by=frame              btn1 sends mc1 to frame 2, stopped; restart sends it
//                                           to frame 1, stopped; at entry it is left as it starts
//   reveal 0 clip=mc0 by=frame to=end replay=2
//                                           to= the revealed frame (a number or a label);
//                                           replay=N: restart lets the clip play from frame N
//
// A button with several `reveal` lines reveals each of them in turn; restart takes back every
// line in the order given.
#pragma once

#include <string>
#include <vector>

#include "screens/common/frame.h"

namespace courseware {

// The screen's data.
struct RevealData {
    struct Reveal {
        int button{};
        std::string clip;
        bool byFrame{};        // else by visibility
        stage::FrameRef to;    // the revealed frame
        int replay{};          // restart plays from this frame; 0: restart stops on frame 1
    };
    std::string prefix;
    std::vector<Reveal> reveals;
};

class RevealScreen : public BaseScreen {
public:
    explicit RevealScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this) {}
    static const stage::Schema<RevealData>& schema();
    void setup() override;

private:
    void onReveal(stage::Element& button);  // btnF
    void onRestart();                       // restartF

    CommonFrame frame_;
    RevealData data_;
};

}  // namespace courseware
