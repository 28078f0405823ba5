// The colour kinds: colour pens, the hundred chart and the colouring screens.
#pragma once

#include "stage/stage.h"

namespace courseware {
void registerPensKinds(stage::Registry& r);
}
