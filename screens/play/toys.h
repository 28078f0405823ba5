// Toy items and toy copies, the one copy mechanic of the toy panels, toy shelves and toy boards:
// the copy machinery of the number tiles (TileFill) without answer cells. Pressing a toy item
// makes a toy copy of its symbol, labelled and scaled by the item's index range, that follows the
// pointer until the release and can then be dragged anywhere; an item hides when its copies
// reach the copy limit of its range. Screens with a rotate button turn a copy a quarter turn:
// the newest copy right after it is made, the copy pressed last after a copy has been pressed.
//
// Data lines:
//
//   toys 23 prefix=btn in=panelHost     the toy items panelHost.btn0 .. panelHost.btn22 (prefix
//                                        default btn; in= the clip holding them, default the screen)
//   labels 0-8 index+1                   items 0..8 show "1".."9" (index + 1), written at set-up
//   labels 9-11 "10 20 30"               one label per item of the range
//   copies 0-8 limit=2 scale=3 label=yes copy rules by index range (label=no is the default;
//                                        screens/common/copies.h)
//   rotate                               the rotate button `btnRotate` (the kind's own line)
#pragma once

#include <memory>
#include <string>

#include "screens/common/machinery.h"

namespace courseware {

class ToyItems {
public:
    // `layer` names the copy layer: "sp" on the toy panels, "toyBox" on shelves and boards.
    ToyItems(BaseScreen& s, std::string layer) : s_(s), layer_(std::move(layer)) {}

    // The `toys` and `labels` lines as the scene gives them.
    struct Data {
        struct Labels {
            stage::Given<stage::Span> range;
            stage::Given<std::vector<std::string>> labels;  // as written: "index+1" or the labels
            stage::At at;
        };
        int count{};
        std::string prefix, in;
        std::vector<Labels> labels;
    };
    // The toy items' lines, a part of the toy kinds' data beside the copy rules (CopyTable).
    static const stage::Schema<Data>& schema();

    // Writes the labels, creates the copy layer on top of the screen, wires the items and, where
    // the screen has one (`rotates`), disables the rotate button and wires it.
    void setup(bool rotates);
    // Every copy removed, every copy list emptied, every item shown.
    void restart() { fill_->restart(); }  // restartF
    // The copy the rotate button turns now (null when restart has removed it).
    stage::Element* toTurn() const;

    int count() const { return fill_ ? fill_->tileCount() : 0; }
    stage::Element* item(int k) const { return fill_ ? fill_->tile(k) : nullptr; }
    bool spent(int k) const { return fill_ && fill_->spent(k); }
    TileFill& fill() const { return *fill_; }

private:
    // The rotate button: a quarter turn clockwise of the copy to turn; nothing when it is gone.
    void onRotateClicked();  // ToyRotate

    BaseScreen& s_;
    std::string layer_;
    std::unique_ptr<TileFill> fill_;
    stage::Handle<> rotateButton_;  // btnRotate
    bool turnsNewest_ = false;      // flag: the rotate button turns the newest copy, else the copy pressed last
    stage::Handle<> pressedLast_;   // toy_mc
};

}  // namespace courseware
