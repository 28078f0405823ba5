// Colour pen screens: colour pens `mcPen1`.. are picked up like any pen and draw nothing; while one
// is in hand, a click on a colour cell sends the cell to the pen's frame. The answer button judges
// runs of colour cells together with the screen's other task: a few answer cells filled with tile
// copies (a key check), or pieces dragged onto targets. The scene's data:
//
//   frame slot=tiandi page=1 pages=4
//   pens 3 restart=keep          mcPen1..mcPen3; restart leaves the pen in hand (restart=home sends
//                                every pen home and ends the follow; the last pen still colours)
//   colours count=54 offset=0    colour cells s0..s53 (prefix=s from=0); pen k gives frame k + offset
//   run 0-18 frame=2             every cell s0..s18 shows frame 2
//   run 0-23 not=1               no cell s0..s23 shows frame 1 (each coloured, any pen)
//
// with either the tile fill-in's lines (tiles, cells, copies, key; see screens/common/filldata.h)
//
//   tiles 5 labels=index+11
//   cells rows=abc count=1
//   copies limit=2 scale=0.8
//   key a 13
//
// or pieces and their targets, tried in order; each target must hold its piece, the one the child
// sees on it (of the pieces lying there, the one drawn on top):
//
//   pieces prefix=a from=1 count=5
//   target b1 piece=a1
//   target b2 piece=a2
#pragma once

#include <memory>

#include "screens/common/answer.h"
#include "screens/common/cells.h"
#include "screens/common/filldata.h"
#include "screens/common/frame.h"
#include "screens/common/pieces.h"
#include "screens/pens/colour.h"

namespace courseware {

class ColourPenScreen : public BaseScreen {
public:
    explicit ColourPenScreen(stage::SceneInstance& s);
    void setup() override;
    static stage::DataSchema schema();

    void penChoose(int k);
    void shangse(int n, stage::Clip& cell);  // seFun on the colour-drag screen
    void upF(stage::Element& piece);
    bool checkSe();  // the colour runs
    bool jisuan();   // the answer cells' key check, or the pieces check
    void restartF();

    CommonFrame frame;
    AnswerCheck check;
    PenSet pens;
    ColourCells cells;
    std::vector<ColourCells::Run> runs;
    int offset = 0;           // pen k gives frame k + offset
    bool restartHome = false;  // restart sends the pens home and ends the follow

    std::unique_ptr<TileFill> fill;  // when the screen has answer cells
    std::vector<TileFillData::Rule> rules;

    Pieces pieces;
    struct Target {
        CellPile on;       // guoArr: the target and the pieces lying on it; it reads the top one
        std::string want;  // the piece that must lie on it
    };
    std::vector<Target> guoArr;

    bool flag = false;   // the other task's result
    bool flagSe = false;  // every colour run holds
};

}  // namespace courseware
