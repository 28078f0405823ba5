// The drag-snap screen: pieces that the child drags about freely; a piece dropped so that its box
// overlaps the target's box snaps onto the target's position, anywhere else it stays where it was
// dropped. Restart puts every piece back where the scene placed it. The scene's data:
//
//   frame slot=ketang page=1
//   pieces prefix=a count=4      the pieces a0..a3 (clips, dragged themselves)
//   target name=b0               the target (never moved)
//
// The target must lie below the pieces: a drag ends only on a release over a piece.
#pragma once

#include <QPointF>
#include <string>
#include <vector>

#include "screens/common/frame.h"

namespace courseware {

class DragSnapScreen : public BaseScreen {
public:
    explicit DragSnapScreen(stage::SceneInstance& s) : BaseScreen(s), frame(*this) {}
    void setup() override;

    void downF(stage::Element& piece);
    void upF(stage::Element& piece);
    void restartF();

    CommonFrame frame;
    std::vector<std::string> pieces;
    std::string target;
    std::vector<double> xarr, yarr;  // the home positions, by piece number
};

}  // namespace courseware
