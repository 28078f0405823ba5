// The game kinds: number cards (with a pen or without), line matching, the dot path, sorting and
// the dice.
#pragma once

#include "stage/stage.h"

namespace courseware {
void registerGamesKinds(stage::Registry& r);
}
