/*
 * Folds the `copies` lines into one fallback rule and a list of ranges, and looks an index up in
 * them. Each ranged rule is stored already filled in from the finished fallback, so at() only has
 * to pick a rule and never merges two.
 */
#include "screens/common/copies.h"

namespace courseware {

const CopyRule& CopyTable::at(int index) const {
    // Searched from the back so that the later line wins: with 0-8 and then 3-5, index 4 gets the
    // second rule. The test comes before the decrement, so an empty list ends at once.
    for (size_t i = ranges_.size(); i-- > 0;)
        if (index >= ranges_[i].from && index <= ranges_[i].to) return ranges_[i].rule;
    return dflt_;
}

const stage::Schema<CopyLines>& CopyTable::schema() {
    static const stage::Schema<CopyLines> schema = [] {
        using Line = CopyLines::Line;
        stage::Schema<CopyLines> d("the copy rules");
        d.lines("copies", &CopyLines::lines)
            .arg(&Line::range, value::span(0, 999))
            .prop("limit", &Line::limit, value::integer(1, 999))
            .prop("scale", &Line::scale, value::number(0.05, 20))
            .prop("label", &Line::label, value::yesno());
        return d;
    }();
    return schema;
}

CopyTable CopyTable::of(const CopyLines& lines, CopyRule dflt) {
    auto apply = [](const CopyLines::Line& l, CopyRule r) {
        r.limit = l.limit.value_or(r.limit);
        r.scale = l.scale.value_or(r.scale);
        r.label = l.label.value_or(r.label);
        return r;
    };
    // The default first, so that ranged lines take what they leave out from it wherever it stands.
    for (const auto& l : lines.lines)
        if (!l.range) dflt = apply(l, dflt);
    CopyTable t(dflt);
    for (const auto& l : lines.lines)
        if (l.range) t.add(l.range->from, l.range->to, apply(l, dflt));
    return t;
}

}  // namespace courseware
