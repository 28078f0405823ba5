/*
 * Creates the pen from the scene's data before the frame is wired, because the restart handler
 * given to the frame calls that pen.
 */
#include "screens/play/penscreen.h"

namespace courseware {

const stage::Schema<PenScreen::Data>& PenScreen::schema() {
    static const stage::Schema<Data> schema = [] {
        auto s = CommonFrame::framed<Data>();
        s.with(FreehandPen::schema());
        return s;
    }();
    return schema;
}

void PenScreen::setup() {
    pen_ = FreehandPen::fromData(*this);
    frame_.wire([this] { pen_->restart(); });
    pen_->setup();
}

}  // namespace courseware
