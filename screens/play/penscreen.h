// The pen screens: free drawing with one freehand pen, no tiles and no answer check (the answer
// button is placed and inert); restart clears the ink. Data: the frame and the pen's `pen` line
// (screens/common/freehand.h):
//
//   frame slot=tiandi page=1 pages=2
//   pen masked colours=0xFF0000 width=10
#pragma once

#include <memory>

#include "screens/common/frame.h"
#include "screens/common/freehand.h"

namespace courseware {

class PenScreen : public BaseScreen {
public:
    explicit PenScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this) {}
    void setup() override;
    // The frame and the pen; the screen reads nothing else.
    struct Data {};
    static const stage::Schema<Data>& schema();

    // The pen: where it draws, its ink, whether it is in hand.
    const FreehandPen& pen() const { return *pen_; }

private:
    CommonFrame frame_;
    std::unique_ptr<FreehandPen> pen_;
};

}  // namespace courseware
