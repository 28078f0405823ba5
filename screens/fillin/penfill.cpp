#include "screens/fillin/penfill.h"

namespace courseware {

stage::DataSchema PenFillScreen::schema() {
    stage::DataSchema d = TileFillScreen::schema();
    FreehandPen::declare(d);
    return d;
}

void PenFillScreen::setup() {
    pen = FreehandPen::fromData(*this);
    pen->setup();             // the ink layer first,
    TileFillScreen::setup();  // then the copy layer above it
}

void PenFillScreen::restartF() {
    TileFillScreen::restartF();
    pen->restart();
}

}  // namespace courseware
