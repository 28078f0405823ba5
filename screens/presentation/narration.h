// Narration screens: the common screen frame and nothing else that reacts (every story, and a
// narration exercise page). Pictures and animations belong to the scene; a story's pictures are
// timed to its words as they were spoken (screens/presentation/storytiming.h).
#pragma once

#include "screens/common/frame.h"

namespace courseware {

class NarrationScreen : public BaseScreen {
public:
    explicit NarrationScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this) {}
    void setup() override;

private:
    void timeStory();
    CommonFrame frame_;
};

}  // namespace courseware
