// The self-removing clip `wrong`: it plays once and, on frame 82, stops and takes itself out of
// the scene that shows it.
#pragma once

#include "stage/element.h"

namespace courseware {
void attachSelfRemoving(stage::Clip& c);
}
