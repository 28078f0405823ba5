#include "screens/common/copies.h"

namespace courseware {

const CopyRule& CopyTable::at(int index) const {
    for (size_t i = ranges_.size(); i-- > 0;)
        if (index >= ranges_[i].from && index <= ranges_[i].to) return ranges_[i].rule;
    return dflt_;
}

CopyTable CopyTable::read(const BaseScreen& s, CopyRule dflt) {
    auto apply = [&s](const stage::Node& n, CopyRule r) {
        r.limit = s.dataInt(n, "limit", r.limit);
        r.scale = s.dataNumber(n, "scale", r.scale);
        r.label = s.dataSwitch(n, "label", r.label);
        return r;
    };
    // The default first, so that ranged lines take what they leave out from it wherever it stands.
    for (const stage::Node* n : s.dataAll("copies"))
        if (n->args.empty()) dflt = apply(*n, dflt);
    CopyTable t(dflt);
    for (const stage::Node* n : s.dataAll("copies")) {
        if (n->args.empty()) continue;
        auto [from, to] = stage::readSpan(n->args[0].text);
        t.add(from, to, apply(*n, dflt));
    }
    return t;
}

void CopyTable::declare(stage::DataSchema& d) {
    using V = stage::ValueSpec;
    d.line("copies")
        .many()
        .arg(V::span(0, 999))
        .prop("limit", V::integer(1, 999))
        .prop("scale", V::number(0.05, 20))
        .prop("label", V::yesno());
}

}  // namespace courseware
