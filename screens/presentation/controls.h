// Numbered element names that the classroom presentation screens share (a prefix and a run of
// numbers, as `btn0`..`btn3`), and the data line that names such a run.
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

// A run of numbered elements as a data line gives it: `NAME prefix=btn count=4`.
struct Numbered {
    std::string prefix;
    int count{};
};
constexpr int kMostNumbered = 200;

// Declares `prefix=` (by default `prefix`) and `count=` (by default 0) on a line whose struct has
// the fields `prefix` and `count`.
template <class L>
stage::Line<L>& numberedLine(stage::Line<L>& line, const std::string& prefix) {
    return line.prop("prefix", static_cast<std::string L::*>(&L::prefix), value::word(), prefix)
        .prop("count", static_cast<int L::*>(&L::count), value::integer(0, kMostNumbered), 0);
}

}  // namespace courseware::presentation
