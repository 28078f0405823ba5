// Binds every screen kind and clip kind of the courseware to its class name in the scenes: the
// program's list of kinds, family by family.
#pragma once

#include "stage/stage.h"

namespace courseware {
void registerKinds(stage::Registry& r);
}
