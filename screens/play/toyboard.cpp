#include "screens/play/toyboard.h"

namespace courseware {

stage::DataSchema ToyBoardScreen::schema() {
    stage::DataSchema d = frameSchema();
    ToyItems::declare(d, false);
    d.line("restart").prop("aa", stage::ValueSpec::choice({"yes", "no", "beforeink"}));
    return d;
}

void ToyBoardScreen::setup() {
    ToyShelfScreen::setup();
    board.setup(toys.fill().toyBox());
}

void ToyBoardScreen::restartF() {
    shelf.restartF();
    if (trace == Trace::BeforeInk) debug("aa");
    board.clearInk();
    if (trace == Trace::End) debug("aa");
}

}  // namespace courseware
