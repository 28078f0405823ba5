// The fill-in kinds: the tile fill-in (single row, grid, list of cells) and the pen fill-in.
#pragma once

#include "stage/stage.h"

namespace courseware {
void registerFillinKinds(stage::Registry& r);
}
