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
#include <optional>

#include "screens/common/answer.h"
#include "screens/common/cells.h"
#include "screens/common/filldata.h"
#include "screens/common/frame.h"
#include "screens/common/pieces.h"
#include "screens/pens/colour.h"

namespace courseware {

// The colour pens' own data; the tile fill-in's lines are a shared part of the schema, read by
// TileFillData.
struct ColourPenData {
    struct Pens {
        int count{};
        PenSet::AtRestart atRestart{};  // restart=keep|home
    };
    struct Colours {
        std::string prefix;
        int from{}, count{};
        int offset{};  // pen k gives frame k + offset
    };
    struct RunLine {
        stage::Given<stage::Span> cells;
        std::optional<int> frame, other;  // frame=N, not=N
        stage::At at;
    };
    struct PiecesLine {
        std::string prefix;
        int from{}, count{};
        stage::At at;
    };
    struct TargetLine {
        std::string target, piece;
        stage::At at;
    };
    Pens pens;
    Colours colours;
    std::vector<RunLine> runs;
    std::optional<PiecesLine> pieces;
    std::vector<TargetLine> targets;
};

class ColourPenScreen : public BaseScreen {
public:
    explicit ColourPenScreen(stage::SceneInstance& s);
    void setup() override;
    static const stage::Schema<ColourPenData>& schema();

    struct Target {
        CellPile on;  // the target and the pieces lying on it; it reads the top one
        std::string want;  // the piece that must lie on it
    };

    // What the child sees: the verdict of the last check ("dui", "cuo"; empty before one), the pens
    // (which is in hand, whether it follows the pointer), the colour cells and the runs they are
    // judged by, the offset (pen k gives frame k + offset), the answer cells' copy machinery and
    // their rules (when the screen has answer cells), the pieces' homes and the targets with the
    // piece each wants.
    const std::string& verdict() const { return check_.verdict(); }
    const PenSet& pens() const { return pens_; }
    const ColourCells& cells() const { return cells_; }
    const std::vector<ColourCells::Run>& runs() const { return runs_; }
    int offset() const { return data_.colours.offset; }
    const TileFill* fill() const { return fill_.get(); }
    const std::vector<TileFillData::Rule>& rules() const { return rules_; }
    QPointF pieceHome(size_t i) const { return pieces_.homeOf(i); }
    const std::vector<Target>& targets() const { return targets_; }  // guoArr

private:
    void onPenPicked(int k);  // penChoose
    void onCellClicked(stage::Clip& cell);  // shangse (seFun on the colour-drag screen)
    void onPieceReleased(stage::Element& piece);  // upF
    bool judgeRuns();  // checkSe: every colour run holds
    bool judgeOther();  // jisuan: the answer cells' key check, or the pieces check
    void onRestart();  // restartF
    void readRuns();
    void readPieces();

    CommonFrame frame_;
    AnswerCheck check_;
    PenSet pens_;
    ColourCells cells_;
    ColourPenData data_;
    std::vector<ColourCells::Run> runs_;
    std::unique_ptr<TileFill> fill_;  // when the screen has answer cells
    std::vector<TileFillData::Rule> rules_;
    Pieces pieces_;
    std::vector<Target> targets_;
};

}  // namespace courseware
