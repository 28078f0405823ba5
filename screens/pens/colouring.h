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

#include <string>
#include <vector>

#include "screens/common/answer.h"
#include "screens/common/frame.h"
#include "screens/pens/colour.h"

namespace courseware {

// The bar chart's data.
struct BarChartData {
    std::vector<int> tints;  // the swatches' colours, 0xRRGGBB; the last is white
    stage::At tintsAt;
    int columns{};
    int cellsPerColumn{};
    std::vector<int> whites;  // the white cells each column must keep
    stage::At whitesAt;
};

class BarChartScreen : public BaseScreen {
public:
    explicit BarChartScreen(stage::SceneInstance& s);
    void setup() override;
    static const stage::Schema<BarChartData>& schema();

    // What the child sees: the verdict of the last check ("dui", "cuo"; empty before one), the
    // swatches, the cells of each column (first to last), whether a cell shows white, and the white
    // counts the check wants.
    const std::string& verdict() const { return check_.verdict(); }
    const Swatches& swatches() const { return swatches_; }
    using Column = std::vector<stage::Handle<>>;
    const std::vector<Column>& columns() const { return columns_; }  // qingArr, yuArr, yunArr, xueArr
    bool isWhite(const stage::Element& cell) const;
    const std::vector<int>& whites() const { return data_.whites; }

private:
    void onSwatchChosen(int k);  // colorChoose
    void onCellClicked(stage::Element& cell);  // shangse
    bool countWhites();  // jisuan: the white counts on the debug output, judged
    void onRestart();  // restartF
    // The tint that draws every pixel in one colour: multipliers 0, the colour's components as offsets.
    static stage::Tint tintOf(unsigned rgb);

    CommonFrame frame_;
    AnswerCheck check_;
    Swatches swatches_;
    BarChartData data_;
    std::vector<stage::Tint> tints_;  // colorArr
    std::vector<Column> columns_;
    int chosen_ = 0;  // colorID: the swatch chosen last
    bool anyChosen_ = false;  // isSe: a swatch has been chosen
    std::vector<stage::Handle<>> all_;
};

// The swatch colouring's data.
struct SwatchColourData {
    int swatches{};
    std::vector<int> key;  // the frame each cell btn0.. must show
    stage::At keyAt;
};

class SwatchColourScreen : public BaseScreen {
public:
    explicit SwatchColourScreen(stage::SceneInstance& s);
    void setup() override;
    static const stage::Schema<SwatchColourData>& schema();

    // What the child sees: the verdict of the last check, and the frame each cell must show.
    const std::string& verdict() const { return check_.verdict(); }
    const std::vector<int>& key() const { return data_.key; }

private:
    void onCellClicked(stage::Clip& cell);  // btnF
    bool judgeCells();  // jisuan
    void onRestart();  // restartF
    void refuseUnmeetable() const;

    CommonFrame frame_;
    AnswerCheck check_;
    Swatches swatches_;
    ColourCells cells_;
    SwatchColourData data_;
    int colour_ = 0;  // colorID: the swatch chosen last (0 before any)
};

// The pair colouring's data.
struct PairColourData {
    int pens{};
    int pairs{};
};

class PairColourScreen : public BaseScreen {
public:
    explicit PairColourScreen(stage::SceneInstance& s);
    void setup() override;
    static const stage::Schema<PairColourData>& schema();

    // What the child sees: the verdict of the last check, the pens (which is in hand, whether it
    // follows the pointer), and how many pairs of cells there are.
    const std::string& verdict() const { return check_.verdict(); }
    const PenSet& pens() const { return pens_; }
    int pairs() const { return data_.pairs; }

private:
    void onPenPicked(int k);  // colorChoose
    void onTrayClicked();  // fangxia: the pen is put down
    void onCellClicked(stage::Clip& cell);  // tuseFun
    bool judgePairs();  // jisuan
    void onRestart();  // restartF

    CommonFrame frame_;
    AnswerCheck check_;
    PenSet pens_;  // its chosen() is n, the pen in hand
    ColourCells cells_;
    PairColourData data_;
    int penFrame_ = 0;  // colorID: the frame of the pen in hand
};

}  // namespace courseware
