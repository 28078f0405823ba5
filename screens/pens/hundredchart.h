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

// The hundred chart's own data; the tile lines are a shared part of the schema, read by TileFillData.
struct HundredChartData {
    int pens{};
    struct Colours {
        std::string prefix;
        int from{}, count{};
    } colours;
};

class HundredChartScreen : public BaseScreen {
public:
    explicit HundredChartScreen(stage::SceneInstance& s);
    void setup() override;
    static const stage::Schema<HundredChartData>& schema();

    static constexpr int kSticker = 44;  // the cell with the two overlays

    // What the child sees: the mode (a pen in hand colours), the pens (whether the one in hand
    // follows the pointer), the copy machinery (its copies, the newest) and the chart cell clicked
    // last.
    bool penMode() const { return pens_.inHand(); }
    const PenSet& pens() const { return pens_; }
    const TileFill& fill() const { return *fill_; }
    int lastCellClicked() const { return lastCell_; }

private:
    void enterPenMode(int k);  // penChoose
    void enterTileMode();  // fangxia
    void onCellClicked(int n, stage::Clip& cell);  // shangse
    void onRestart();  // restartF

    CommonFrame frame_;
    PenSet pens_;
    ColourCells cells_;
    HundredChartData data_;
    std::unique_ptr<TileFill> fill_;
    int lastCell_ = 0;  // seID
};

}  // namespace courseware
