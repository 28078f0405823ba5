// The free-play screens of the classroom pages: toy panels, toy shelves, the drawing board and
// the toy boards.
#pragma once

#include "screens/play/panel.h"
#include "screens/play/toyboard.h"

namespace courseware {
void registerPlayKinds(stage::Registry& r);
}
