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
    void clearInk();

    // What the child sees: the pen in hand, a stroke on, the colour and width chosen now (the
    // colour numbered 1 to 5, 5 the black one without a swatch), the ink, the pen's home.
    bool isPen() const { return pens_.inHand(); }
    bool strokeOn() const { return stroke_.on(); }  // isPenDown
    QColor colour() const;
    int colourNumber() const { return colour_; }
    int width() const { return kWidths[static_cast<size_t>(width_ - 1)]; }
    stage::Ink* ink() const { return ink_.get(); }
    QPointF penHome() const { return penHome_; }

private:
    void onHolderClicked();                     // penFun: take the pen or put it back
    void putPenBack();                          // initPen
    void onSwatchClicked(stage::Element& btn);  // colorChoose
    void onWidthClicked(stage::Element& btn);   // lineChoose
    void onBoardPressed();                      // downF
    void onBoardMoved();                        // moveF
    void onReleased() { stroke_.end(); }        // upF: a release anywhere
    // Every clip of the group on frame 1, then the chosen one on frame 2.
    static void choose(const std::vector<stage::Handle<stage::Clip>>& group, stage::Element* chosen);

    // color1..color5 and lineSize1..lineSize4; colour 5 (black) has no swatch. The colours are the
    // palette's red, yellow, blue, green and dark (content/library/look.lib), as the swatches show.
    static constexpr std::array<QRgb, 5> kColours = {0xE84A4A, 0xF0C419, 0x3D8BE0, 0x5BBF5A, 0x2B2B2B};
    static constexpr std::array<int, 4> kWidths = {3, 6, 9, 12};

    BaseScreen& s_;
    PenSet pens_;
    Stroke stroke_;
    int colour_ = 5, width_ = 1;  // colorID, lineSizeID
    QPointF penHome_;             // penPoint
    std::shared_ptr<stage::Ink> ink_;
    stage::Handle<stage::Clip> pen_;
    std::vector<stage::Handle<stage::Clip>> swatches_, widths_;
};

class DrawingBoardScreen : public BaseScreen {
public:
    explicit DrawingBoardScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this), board_(*this) {}
    void setup() override;

    const DrawingBoard& board() const { return board_; }

private:
    CommonFrame frame_;
    DrawingBoard board_;
};

}  // namespace courseware
