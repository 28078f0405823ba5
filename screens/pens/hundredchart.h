// The hundred chart, free play without a check. In tile mode the source tiles yield copies that
// chain from chart cell to chart cell on release (each cell whose origin the copy's box holds, in
// number order, the copy snapping onto each); in pen mode a colour pen colours the chart cells,
// which then lie above every other element. A click on a pen enters pen mode, a click on the pen
// tray `kuang` tile mode. Cell s44 hides a sticker: pen 2 and pen 3 each make one of its overlays
// `mc2`, `mc3` (on its frame 2) opaque, and pen 1 blanks it. The scene's data:
//
//   frame slot=tiandi page=1 pages=2
//   pens 3                       mcPen1..mcPen3: pen k sends a chart cell to frame k
//   colours from=1 count=100     the colour cells s1..s100 (prefix=s)
//   tiles 45 labels="7 8 9 ..."  the source tiles and their labels
//   cells prefix=s from=1 count=114
//   drop rule=itembox mode=chain
//   copies limit=3 scale=0.8
#pragma once

#include <memory>

#include "screens/common/frame.h"
#include "screens/common/machinery.h"
#include "screens/pens/colour.h"

namespace courseware {

class HundredChartScreen : public BaseScreen {
public:
    explicit HundredChartScreen(stage::SceneInstance& s);
    void setup() override;
    static stage::DataSchema schema();

    void penChoose(int k);  // pen mode
    void fangxia();         // tile mode
    void shangse(int n, stage::Clip& cell);
    void restartF();
    bool penMode() const { return pens.isPen; }

    static constexpr int kSticker = 44;  // the cell with the two overlays

    CommonFrame frame;
    PenSet pens;
    ColourCells cells;
    std::unique_ptr<TileFill> fill;
    int seID = 0;  // the chart cell clicked last

private:
};

}  // namespace courseware
