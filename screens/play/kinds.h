// The free-play kinds: the pen and ring-circling screens, and on the classroom pages the toy
// panels, toy shelves, the drawing board and the toy boards.
#pragma once

#include "stage/stage.h"

namespace courseware {
void registerPlayKinds(stage::Registry& r);
}
