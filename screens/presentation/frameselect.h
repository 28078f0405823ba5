// Frame-select screens: each choice button sends the display clip `mc` to one frame and stops it
// there; restart shows frame 1 again. In the two-speaker form the choices show one speaker with
// their words and play that speaker's speech instead. Everything that differs between screens
// is in the scene's data:
//
//   frame slot=ketang page=1
//   choices prefix=a from=1 count=3     the choice buttons a1..a3; a choice's number n is the
//                                       number after the prefix
//   show offset=1                       a choice sends `mc` to frame n + offset, stopped ...
//   show frame=2                        ... or always to frame 2, whatever its number
//   show ... hidden=yes                 `mc` is hidden at entry; a choice shows it, restart hides it
//   click sound=sond                    a click sound played into the channel after each choice,
//   click sound=sond stopfirst=yes      ... after stopping the channel
//   restart button=no                   the scene has no restart button
//   restart stopfirst=yes               restart stops the channel before it resets `mc`
//   speakers count=2 sounds="sond1 sond2"
//                                       two-speaker form: no display clip; the i-th choice stops
//                                       the channel, shows `ren<i>` and `words<i>` alone and plays
//                                       the i-th sound into the channel; at entry and on restart
//                                       `ren1` alone shows (restart leaves the sound playing)
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "screens/common/frame.h"

namespace courseware {

// The screen's data.
struct FrameSelectData {
    struct Choices {
        std::string prefix;
        int count{}, from{};
    } choices;
    int offset{}, fixedFrame{};  // fixedFrame 0: the frame is n + offset
    bool startsHidden{};
    std::string clickSound;  // the click sound (yinxiao), or empty
    bool clickStopsFirst{};
    bool restartButton{}, restartStopsFirst{};
    std::vector<std::string> speeches;  // the two-speaker form's sounds, one per speaker
    std::optional<int> speakers;        // else one per sound
};

class FrameSelectScreen : public BaseScreen {
public:
    explicit FrameSelectScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this) {}
    static const stage::Schema<FrameSelectData>& schema();
    void setup() override;

private:
    void onChoice(stage::Element& button);  // btnF
    void onRestart();                       // restartF
    void showSpeakerAlone(int speaker, bool withWords);
    CommonFrame frame_;
    FrameSelectData data_;
    std::vector<std::string> choices_;
};

}  // namespace courseware
