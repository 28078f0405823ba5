/*
 * Installs one frame handler, which ends both the clip's run and its display.
 */
#include "screens/common/wrong.h"

namespace courseware {

void attachSelfRemoving(stage::Clip& c) {
    constexpr int kLastFrame = 82;
    c.onFrame(kLastFrame, [&c] {
        c.stop();
        c.removeFromParent();
    });
}

}  // namespace courseware
