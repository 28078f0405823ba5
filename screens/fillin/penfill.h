// The pen fill-in screens: a tile fill-in (single row, grid or cell lists, judged by its key or
// sum check) with a freehand pen beside it as scratch work; nothing reads the ink. The data is the
// tile fill-in's (screens/fillin/tilefill.h) and the pen's `pen` line (screens/common/freehand.h):
//
//   frame slot=tiandi page=1 pages=4
//   pen background count=3 colours="0xFF0000 0x0000FF 0x009933" width=25 restart=home
//   tiles 6 labels="2 3 4 5 7 9"
//   cells rows=abcdef count=3
//   copies limit=4 scale=0.7
//   key a "99 99 99"
//
// The ink layer lies above the scene's elements and below the copy layer.
#pragma once

#include "screens/common/freehand.h"
#include "screens/fillin/tilefill.h"

namespace courseware {

class PenFillScreen : public TileFillScreen {
public:
    explicit PenFillScreen(stage::SceneInstance& s) : TileFillScreen(s) {}
    void setup() override;
    // The pen fill-in's restart also sends the pen home and wipes the ink, as its `pen` line says.
    void restart() override;
    static stage::DataSchema schema();

    // The freehand pen beside the cells (null before set-up).
    const FreehandPen* pen() const { return pen_.get(); }

private:
    std::unique_ptr<FreehandPen> pen_;
};

}  // namespace courseware
