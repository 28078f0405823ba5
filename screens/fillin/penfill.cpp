#include "screens/fillin/penfill.h"

namespace courseware {

stage::DataSchema PenFillScreen::schema() {
    stage::DataSchema d = TileFillScreen::schema().checks();
    FreehandPen::declare(d);
    return d;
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
