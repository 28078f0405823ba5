#include "screens/fillin/penfill.h"

namespace courseware {

const stage::Schema<TileFillScreen::NoOwnLines>& PenFillScreen::schema() {
    static const stage::Schema<NoOwnLines> schema = [] {
        stage::Schema<NoOwnLines> d = CommonFrame::framed<NoOwnLines>();
        d.with(TileFillData::schema()).with(TileFillData::rulesSchema()).with(FreehandPen::schema());
        return d;
    }();
    return schema;
}

void PenFillScreen::setup() {
    pen_ = FreehandPen::fromData(*this);
    pen_->setup();             // the ink layer first,
    TileFillScreen::setup();  // then the copy layer above it
}

void PenFillScreen::restart() {
    TileFillScreen::restart();
    pen_->restart();
}

}  // namespace courseware
