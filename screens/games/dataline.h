// Where a game screen reports a content problem about one of its data lines: at the line itself,
// or at the scene's data block when the line is left out (the file's first line when the scene
// has no data block).
#pragma once

#include "screens/common/base.h"

namespace courseware {

inline int lineOf(const BaseScreen& s, const stage::At& at) {
    if (at) return at.line;
    const int block = s.instance().def().data.line;
    return block > 0 ? block : 1;
}

}  // namespace courseware
