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
    explicit ToyPanelScreen(stage::SceneInstance& s) : BaseScreen(s), frame(*this), toys(*this, "sp") {}
    void setup() override;
    static stage::DataSchema schema();

    void clickF();  // btnMenu: the panel opened or closed
    void tddown();  // press on bg: scrolling starts
    void bgF();     // every move in the window: a scroll step while scrolling
    void tdup();    // every release in the window: scrolling ends
    void reF();     // restart

    double offset() const;

    CommonFrame frame;
    ToyItems toys;
    bool isLachu = true;  // the panel is closed
    bool isDown = false;  // a scroll drag is in progress
    double oldTY = 0, ydjuli = 0;
    double bound = 0;
    bool oneCopy = false;
    std::vector<QPointF> homes;  // Axarr, Ayarr: each item's position in the panel at entry

private:
    stage::Handle<> panelHost_, menu_;
};

}  // namespace courseware
