// The toy shelf: toy items placed on the screen itself, hidden at entry and shown or hidden all
// together, with the clip `menu`, by the menu button `btnMenu`; an item at its copy limit stays
// hidden until restart, whatever the menu button does. On a screen without a menu button the
// items are always shown. Toy copies lie in the copy layer `toyBox` (screens/play/toys.h).
//
// The toy shelf screens (`class=toyshelf`):
//
//   frame slot=ketang page=2
//   toys 25                              the items btn0..btn24 (lian1: toys 22 prefix=a)
//   labels 0-19 index+1
//   labels 20-22 "+ - ="
//   copies 0-22 limit=3 scale=4 label=yes
//   rotate                               the rotate button `btnRotate`
//   shelf menu=no                        no menu button: the items are always shown
//   restart aa=yes                       restart writes "aa" to the debug output at its end
#pragma once

#include "screens/common/frame.h"
#include "screens/play/toys.h"

namespace courseware {

class ToyShelf {
public:
    ToyShelf(BaseScreen& s, ToyItems& toys) : s_(s), toys_(toys) {}
    // After the toys' set-up: the shelf closed (`menu` and every item hidden; without a menu
    // button every item shown) and the menu button wired.
    void setup(bool hasMenu);
    // Restart's share: every copy list emptied, the shelf closed again, every copy removed.
    void restart();  // restartF

    bool hasMenu() const { return hasMenu_; }

private:
    // The menu button: opens the shelf (`menu` and every item short of its copy limit shown) or
    // closes it (`menu` and every item hidden).
    void onMenuClicked();  // toyHide
    void showItems(bool shown);

    BaseScreen& s_;
    ToyItems& toys_;
    stage::Handle<> menu_;
    bool closed_ = true;  // isToyHide
    bool hasMenu_ = true;
};

class ToyShelfScreen : public BaseScreen {
public:
    explicit ToyShelfScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this), toys_(*this, "toyBox"), shelf_(*this, toys_) {}
    void setup() override;

    // Where restart writes "aa" to the debug output: nowhere, at its end, or (on a toy board)
    // before it clears the ink.
    enum class Trace { None, End, BeforeInk };
    // The shelf's own lines (the toy items' and copy rules' lines are their parts').
    struct Data {
        bool menu = true;  // a toy board, which has no `shelf` line, has a menu button
        stage::At rotate;  // the screen has a rotate button
        Trace trace{};
    };
    static const stage::Schema<Data>& schema();

    // What the child sees: the toy items and their copies, and whether a menu button shows them.
    const ToyItems& toys() const { return toys_; }
    bool hasMenu() const { return shelf_.hasMenu(); }

protected:
    // The frame, the toys and the shelf, as the screen's data has them.
    void setupShelf(const Data& d);
    virtual void onRestart();  // restartF

    CommonFrame frame_;
    ToyItems toys_;
    ToyShelf shelf_;
    Trace trace_ = Trace::None;
};

}  // namespace courseware
