// Numbered element names that the classroom presentation screens share (a prefix and a run of
// numbers, as `btn0`..`btn3`).
#pragma once

#include <string>
#include <vector>

#include "screens/common/base.h"

namespace courseware::presentation {

// `count` names from `prefix` + `from` on.
inline std::vector<std::string> numbered(const std::string& prefix, int from, int count) {
    std::vector<std::string> v;
    for (int i = 0; i < count; ++i) v.push_back(prefix + std::to_string(from + i));
    return v;
}

}  // namespace courseware::presentation
