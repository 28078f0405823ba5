// Where a game screen reports a content problem about one of its data lines: at the line itself,
// or at the scene's data block when the line is left out.
#pragma once

#include "screens/common/base.h"

namespace courseware {

inline int lineOf(const BaseScreen& s, const stage::At& at) { return at ? at.line : s.instance().def().data.line; }

}  // namespace courseware
