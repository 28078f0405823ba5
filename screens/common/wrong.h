// The self-removing clip `wrong`: it plays once and, on frame 82, stops and takes itself out of
// the scene that shows it. It reads no data: it is registered without a schema, so any line in
// its symbol's `data { ... }` is reported (stage::Registry::addClipKind).
#pragma once

#include "stage/element.h"

namespace courseware {
void attachSelfRemoving(stage::Clip& c);
}
