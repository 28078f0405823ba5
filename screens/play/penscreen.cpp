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
    pen = FreehandPen::fromData(*this);
    frame.wire([this] { pen->restartF(); });
    pen->setup();
}

}  // namespace courseware
