/*
 * Adds the drawing board to the shelf's set-up and restart. The shelf goes first in set-up because
 * the board is handed the copy layer held by the toys' fill-in, which does not exist until the
 * toys are set up.
 */
#include "screens/play/toyboard.h"

namespace courseware {

const stage::Schema<ToyShelfScreen::Data>& ToyBoardScreen::schema() {
    static const stage::Schema<Data> schema = [] {
        auto s = CommonFrame::framed<Data>();
        s.with(ToyItems::schema()).with(CopyTable::schema());
        s.line("restart").prop(
            "aa", &Data::trace,
            value::choice<Trace>({{"yes", Trace::End}, {"no", Trace::None}, {"beforeink", Trace::BeforeInk}}), Trace::None);
        return s;
    }();
    return schema;
}

void ToyBoardScreen::setup() {
    setupShelf(read(schema()));
    board_.setup(toys_.fill().copyLayer());
}

void ToyBoardScreen::onRestart() {
    shelf_.restart();
    if (trace_ == Trace::BeforeInk) debug("aa");
    board_.clearInk();
    if (trace_ == Trace::End) debug("aa");
}

}  // namespace courseware
