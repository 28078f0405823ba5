// The shell's kinds: the shell itself, the cover, the lesson menu and the contents menus.
#pragma once

#include "stage/stage.h"

namespace courseware {
void registerShellKinds(stage::Registry& r);
}
