#include "screens/play/penscreen.h"

namespace courseware {

stage::DataSchema PenScreen::schema() {
    stage::DataSchema d = frameSchema();
    FreehandPen::declare(d);
    return d;
}

void PenScreen::setup() {
    pen = FreehandPen::fromData(*this);
    frame.wire([this] { pen->restartF(); });
    pen->setup();
}

}  // namespace courseware
