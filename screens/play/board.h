// The drawing board: the pen `mcPen` is taken from its holder `penArea` with a click and then
// follows the pointer with its tip (its origin); strokes are drawn into the ink layer while the
// button is held over the board `mcBoard`; the colour swatches `mcColorBoard.btnC1..4` and the
// width buttons `region.btnL1..4` choose the pen's colour and width while it is in hand; a click
// on the holder puts the pen back: home, black, the thinnest width, every swatch and width button
// on frame 1. The ink lies directly beneath the board and takes no pointer; the board's art takes
// the pointer over its drawing surface and lets the ink show through it.
//
// The drawing board screen (`class=drawingboard`) is the board with the common screen frame; its
// restart clears the ink and leaves the pen as it is. Its data is the `frame` line alone.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "screens/common/frame.h"
#include "screens/common/freehand.h"

namespace courseware {

class DrawingBoard {
public:
    explicit DrawingBoard(BaseScreen& s) : s_(s), pens_(s) {}
    // The board set-up. With a copy layer (the toy boards) the pen is moved to just above that
    // layer and the holder to just above the pen before the ink goes beneath the board.
    void setup(stage::Element* copyLayer = nullptr);

    void penFun();                          // click on the holder: take the pen or put it back
    void initPen();                         // the put-back
    void colorChoose(stage::Element& btn);  // click on a colour swatch
    void lineChoose(stage::Element& btn);   // click on a width button
    void downF();                           // press on the board
    void moveF();                           // pointer move over the board
    void upF() { stroke_.end(); }           // release anywhere
    void clearInk();

    bool isPen() const { return pens_.isPen; }
    bool strokeOn() const { return stroke_.on(); }  // isPenDown
    // The stroke colour and width chosen now.
    QColor colour() const;
    int width() const { return lineSize[static_cast<size_t>(lineSizeID - 1)]; }
    stage::Ink* ink() const { return sp_.get(); }

    // color1..color5 and lineSize1..lineSize4; colour 5 (black) has no swatch. The colours are the
    // palette's red, yellow, blue, green and dark (content/library/look.lib), as the swatches show.
    static constexpr std::array<QRgb, 5> color = {0xE84A4A, 0xF0C419, 0x3D8BE0, 0x5BBF5A, 0x2B2B2B};
    static constexpr std::array<int, 4> lineSize = {3, 6, 9, 12};
    int colorID = 5, lineSizeID = 1;
    QPointF penPoint;

private:
    // Every clip of the group on frame 1, then the chosen one on frame 2.
    static void choose(const std::vector<stage::Handle<stage::Clip>>& group, stage::Element* chosen);
    BaseScreen& s_;
    PenSet pens_;
    Stroke stroke_;
    std::shared_ptr<stage::Ink> sp_;
    stage::Handle<stage::Clip> pen_;
    std::vector<stage::Handle<stage::Clip>> swatches_, widths_;
};

class DrawingBoardScreen : public BaseScreen {
public:
    explicit DrawingBoardScreen(stage::SceneInstance& s) : BaseScreen(s), frame(*this), board(*this) {}
    void setup() override;

    CommonFrame frame;
    DrawingBoard board;
};

}  // namespace courseware
