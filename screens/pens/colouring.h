// The colouring screens: the child chooses a colour and clicks colour cells, each of which takes it;
// the answer button judges the colours by the screen's rule.
//
// Bar chart (`barchart`): swatches `btnC0`.. choose a colour tint, a click on cell `btnA<n>` tints
// the whole cell in it (white, the last swatch's colour, is every cell's start and the eraser).
// The check counts the white cells of each column and writes the counts to the debug output:
//
//   frame slot=lian1
//   tints "0xFF0000 0xFFFF00 0x0000FF 0x00FF00 0xFFFFFF"   the swatches' colours; the last is white
//   columns 4 cells=12          btnA0..btnA11 the first column, btnA12..btnA23 the second, ...
//   whites "3 7 5 9"            the white cells each column must keep
//
// Swatch colouring (`swatchcolour`): swatches `color0`.. choose colour k (colour 0 before any
// choice), a click on cell `btn<n>` shows colour k as frame k + 2. Judged cell by cell:
//
//   frame slot=tiandi page=4 pages=4
//   swatches 5
//   key "2 6 3 5 4"             the frame each cell btn0.. must show
//
// Pair colouring (`paircolour`): colour pens `color0`.. (pen k shows frame k + 1), put down on the
// pen tray `penBoard`; with a pen in hand a click on cell `b<n>` shows the pen's colour as its
// frame + 1. The pairs (b0, b1), (b2, b3), ... must each take one colour, all different, and the
// odd cell after them stays blank:
//
//   frame slot=lian1
//   pens 3
//   pairs 3                     cells b0..b5 in pairs, b6 the odd one
#pragma once

#include <vector>

#include "screens/common/answer.h"
#include "screens/common/frame.h"
#include "screens/pens/colour.h"

namespace courseware {

class BarChartScreen : public BaseScreen {
public:
    explicit BarChartScreen(stage::SceneInstance& s);
    void setup() override;
    static stage::DataSchema schema();

    void colorChoose(int k);
    void shangse(stage::Element& cell);
    bool jisuan();
    void restartF();

    CommonFrame frame;
    AnswerCheck check;
    Swatches swatches;
    std::vector<stage::Tint> colorArr;
    std::vector<std::vector<stage::Handle<>>> columns;  // qingArr, yuArr, yunArr, xueArr
    std::vector<int> whites;  // the counts each column must keep
    std::vector<int> counts;  // the white counts of the last check
    int colorID = 0;
    bool isSe = false;
    int kuaiID = 0;
    bool flag = false;

    // The tint that draws every pixel in one colour: multipliers 0, the colour's components as offsets.
    static stage::Tint tintOf(unsigned rgb);
    bool isWhite(const stage::Element& cell) const;

private:
    std::vector<stage::Handle<>> all_;
};

class SwatchColourScreen : public BaseScreen {
public:
    explicit SwatchColourScreen(stage::SceneInstance& s);
    void setup() override;
    static stage::DataSchema schema();

    void btnF(int n, stage::Clip& cell);
    bool jisuan();
    void restartF();

    CommonFrame frame;
    AnswerCheck check;
    Swatches swatches;
    ColourCells cells;
    std::vector<int> key;  // the frame of each cell
    int colorID = 0;
    bool flag = false;

private:
    void refuseUnmeetable(int swatchCount) const;
};

class PairColourScreen : public BaseScreen {
public:
    explicit PairColourScreen(stage::SceneInstance& s);
    void setup() override;
    static stage::DataSchema schema();

    void colorChoose(int k);
    void fangxia();
    void tuseFun(int n, stage::Clip& cell);
    bool jisuan();
    void restartF();

    CommonFrame frame;
    AnswerCheck check;
    PenSet pens;  // penID is n, the pen in hand
    ColourCells cells;
    int pairs = 0;
    int colorID = 0;  // the frame of the pen in hand
    bool flag = false;
};

}  // namespace courseware
