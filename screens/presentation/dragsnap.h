// The drag-snap screen: pieces that the child drags about freely; a piece dropped so that its box
// overlaps the target's box snaps onto the target's position, anywhere else it stays where it was
// dropped. Restart puts every piece back where the scene placed it. The scene's data:
//
//   frame slot=ketang page=1
//   pieces prefix=a count=4      the pieces a0..a3 (clips, dragged themselves)
//   target name=b0               the target (never moved)
//
// A drag is a hold (screens/common/pieces.h): it ends at every release. The piece under the
// pointer at the release is the one dropped; a release over no piece drops the dragged one where
// it lies. The pieces are not raised: a piece dragged under another stays under it.
#pragma once

#include <string>
#include <vector>

#include "screens/common/frame.h"
#include "screens/common/pieces.h"
#include "screens/presentation/controls.h"

namespace courseware {

// The screen's data.
struct DragSnapData {
    presentation::Numbered pieces;
    std::string target;
};

class DragSnapScreen : public BaseScreen {
public:
    explicit DragSnapScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this), pieces_(*this, Pieces::OnAnother::DropThatOne) {}
    static const stage::Schema<DragSnapData>& schema();
    void setup() override;

    // Where piece i lies at entry, and where restart sends it (xarr, yarr).
    QPointF pieceHome(size_t i) const { return pieces_.homeOf(i); }

private:
    void onPieceDropped(stage::Element& piece);  // upF
    void onRestart() { pieces_.home(); }         // restartF

    CommonFrame frame_;
    Pieces pieces_;  // a0..a3, each with its home position
    std::string target_;
};

}  // namespace courseware
