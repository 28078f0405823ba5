// The toy panel screens: the menu button `btnMenu` opens and closes the toy panel `panelHost`
// (with the clip `menu`), a column of toy items `panelHost.btn<k>` that the child scrolls up and
// down by dragging its drag surface `panelHost.bg`. Toy copies lie in the copy layer `sp` above
// everything; restart scrolls the panel back, shows every item at its home and removes every copy.
//
//   frame slot=ketang page=2
//   toys 23 in=panelHost                 the items (see screens/play/toys.h)
//   labels 0-8 index+1
//   copies 0-8 limit=2 scale=3 label=yes
//   rotate                               the rotate button `btnRotate`
//   panel bound=-668.15                  the scroll bound: the lowest offset a step starts from
//   panel bound=-1556.4 onecopy=yes      each item yields one copy (with `copies limit=1`), and a
//                                        release on an item ends the drag in progress
//
// The bound is tested before each scroll step and the step is never cut short, so the offset
// may pass 0 or the bound by one step's travel; from there it moves only back.
#pragma once

#include <vector>

#include "screens/common/frame.h"
#include "screens/play/toys.h"

namespace courseware {

class ToyPanelScreen : public BaseScreen {
public:
    explicit ToyPanelScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this), toys_(*this, "sp") {}
    void setup() override;

    // The `panel` and `rotate` lines (the toy items' and copy rules' lines are their parts').
    struct Data {
        double bound{};
        bool oneCopy{};
        stage::At rotate;  // the screen has a rotate button
    };
    static const stage::Schema<Data>& schema();

    // What the child sees: the frame, the toy items and their copies, the panel's scroll offset
    // (0 at the top), whether a scroll drag is on, and where item k lies in the panel at home.
    const CommonFrame& frame() const { return frame_; }
    const ToyItems& toys() const { return toys_; }
    double offset() const;
    bool scrolling() const { return scrolling_; }
    QPointF itemHome(int k) const { return homes_.at(static_cast<size_t>(k)); }
    bool oneCopy() const { return data_.oneCopy; }

private:
    void onMenuClicked();     // clickF: the panel opened or closed
    void onSurfacePressed();  // tddown: scrolling starts
    void onPointerMoved();    // bgF: every move in the window; a scroll step while scrolling
    void onReleased();        // tdup: every release in the window; scrolling ends
    void onRestart();         // reF

    CommonFrame frame_;
    ToyItems toys_;
    Data data_;
    bool panelClosed_ = true;   // isLachu
    bool scrolling_ = false;    // isDown
    double lastY_ = 0;          // oldTY
    std::vector<QPointF> homes_;  // Axarr, Ayarr: each item's position in the panel at entry
    stage::Handle<> panelHost_, menu_;
};

}  // namespace courseware
