// Small readers that the classroom presentation screens share: yes/no switches of their data and
// numbered element names (a prefix and a run of numbers, as `btn0`..`btn3`).
#pragma once

#include <string>
#include <vector>

#include "screens/common/base.h"

namespace courseware::presentation {

// A switch of a data node: `yes`/`true` turn it on, `no`/`false` off; anything else is reported.
inline bool dataSwitch(const BaseScreen& s, const stage::Node& n, const std::string& key, bool dflt) {
    const stage::Value* v = n.prop(key);
    if (!v) return dflt;
    if (v->text == "yes" || v->text == "true") return true;
    if (v->text == "no" || v->text == "false") return false;
    s.debug(s.instance().def().sourceFile + ":" + std::to_string(v->line) + ": '" + key + "' should be yes or no");
    return dflt;
}

// `count` names from `prefix` + `from` on.
inline std::vector<std::string> numbered(const std::string& prefix, int from, int count) {
    std::vector<std::string> v;
    for (int i = 0; i < count; ++i) v.push_back(prefix + std::to_string(from + i));
    return v;
}

}  // namespace courseware::presentation
