// The presentation kinds: the narration (stories and the narration exercise page) and the
// classroom presentation screens: frame-select, reveal, step, drag-snap and highlight.
#pragma once

#include "stage/stage.h"

namespace courseware {
void registerPresentationKinds(stage::Registry& r);
}
