// The freehand pens, and the stroke engine that they and the drawing board draw with. A pen picked
// up with a click follows the pointer with its tip (its origin); while the button is held, each
// pointer move draws one straight, opaque, round-ended segment from the last point to the pointer
// into the screen's ink layer `sp` (Stroke). The three pens differ in where a stroke may start and
// go, and in how they are picked up and put down:
//
//   background pen  pens `mcPen1`..`mcPen<P>` (or the one pen `mcPen`), one ink colour each; a
//                   stroke starts and goes only where the background `bg` itself takes the press
//                   and the moves (not over ink, tiles, copies or the pen's art)
//   board pen       the one pen `mcPen`; a stroke starts with a press on the board `mcBoard` and
//                   goes anywhere over the screen; nothing puts the pen down
//   masked pen      the pen `_pen`; strokes start and go anywhere in the window, and the ink shows
//                   only inside the drawing area `ss`; each pick-up swaps the pen with the ink
//                   layer's stacking place; a click on the tray `kuang` puts it back home
//
// Every stroke ends at the next release, wherever it happens, also off the window. Ink takes the
// pointer where it lies, but never over the frame's controls (back, narration, restart, answer
// and page buttons), which always get their presses. Restart clears the ink.
//
// The screen data's `pen` line configures the pen:
//
//   pen background count=3 colours="0xFF0000 0x0000FF 0x009933" width=25 restart=home
//   pen background single=yes colours=0xFF0000 width=3 restart=putdown
//   pen board colours=0xFF0000 width=3
//   pen masked colours=0x000000 width=3 tray=yes
//
// restart= says what restart does to the background pens: `home` (every pen home, the follow
// stopped, the pen number kept, so strokes on `bg` still draw in its colour), `putdown` (as home,
// and no pen is in hand) or `keep` (the pen in hand stays in hand).
#pragma once

#include <QColor>
#include <memory>
#include <vector>

#include "screens/common/pens.h"

namespace courseware {

// The one stroke engine of every pen that draws into ink (the freehand pens, the drawing board):
// a press starts a stroke at the pointer; each pointer move while the stroke is on and the pen
// draws gives one straight, opaque, round-ended segment from the last point to the pointer, which
// then becomes the last point; a release ends the stroke.
class Stroke {
public:
    void start(QPointF at) {
        on_ = true;
        last_ = at;
    }
    // The pointer at `to`: a segment into `ink` in `width` and `colour` while the stroke is on and
    // `draws`; `to` is the last point from now on.
    void moveTo(QPointF to, stage::Ink* ink, bool draws, double width, const QColor& colour);
    void end() { on_ = false; }
    bool on() const { return on_; }

private:
    bool on_ = false;
    QPointF last_;  // oldX, oldY
};

class FreehandPen {
public:
    enum class Kind { Background, Board, Masked };

    FreehandPen(BaseScreen& s, Kind kind);
    virtual ~FreehandPen() = default;

    // The `pen` line as the scene gives it.
    struct Data {
        Kind kind{};
        int count{};
        bool single{};
        std::vector<int> colours;  // 0xRRGGBB each
        double width{};
        PenSet::AtRestart restart{};
        bool tray{};
        stage::At at;  // false while the screen has no `pen` line
    };
    // The `pen` line, a part of the data of every screen kind with a freehand pen.
    static const stage::Schema<Data>& schema();

    // The pen the screen's `pen` line asks for (a content error and a board pen when it has none).
    static std::unique_ptr<FreehandPen> fromData(BaseScreen& s);

    // Creates the ink layer `sp` on top of the screen and wires the pen and its strokes.
    void setup();
    // Restart: the ink is cleared; what happens to the pen is the pen's own.
    void restart();  // restartF

    Kind kind() const { return data_.kind; }
    stage::Ink* ink() const { return ink_.get(); }
    bool inHand() const { return pens_.inHand(); }
    // The colour and width the next segment is drawn in.
    QColor colour() const;
    double width() const { return data_.width; }

    bool strokeOn() const { return stroke_.on(); }
    // The pens and their pick-up.
    const PenSet& pens() const { return pens_; }

protected:
    virtual void wire() = 0;
    virtual void restartPen() {}
    // A stroke starts at the pointer (the pen need not be in hand).
    void down();
    // The pointer moved: with the pen in hand a segment is drawn while a stroke is on, and the
    // pointer becomes the last point; without it the last point moves only if `alwaysFollow`.
    void moved(bool alwaysFollow);
    void up() { stroke_.end(); }

    BaseScreen& s_;
    PenSet pens_;
    Data data_;
    std::vector<QColor> colours_;  // by pen: a background pen numbered k draws in colour k
    std::shared_ptr<stage::Ink> ink_;
    std::vector<stage::Connection> wiring_;

private:
    // Takes the data, one colour per pen.
    void read(Data d);
    Stroke stroke_;
};

}  // namespace courseware
