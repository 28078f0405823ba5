// Copy rules by index range: how many copies a source yields before it hides (copy limit), at
// what scale its copies are made (copy scale), and whether they take the source's label. Read from
// the screen data's `copies` lines:
//
//   copies limit=2 scale=1.3            every index
//   copies 0-8 limit=2 scale=3 label=yes    indexes 0 to 8
//   copies 19 limit=10                  index 19 alone
//
// The last line whose range holds an index rules it; a line without a range is the default. What a
// line leaves out it takes from the default: from the lines without a range, wherever they stand,
// and from the kind's own default rule before them. The lines are a shared part of the kinds'
// schemas: a kind that makes copies takes them with `.with(CopyTable::schema())`.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screens/common/base.h"

namespace courseware {

struct CopyRule {
    int limit = 1;
    double scale = 1;
    bool label = true;
};

// The `copies` lines as the scene gives them (what a line leaves out is empty).
struct CopyLines {
    struct Line {
        std::optional<stage::Span> range;  // empty: the default for every index
        std::optional<int> limit;
        std::optional<double> scale;
        std::optional<bool> label;
    };
    std::vector<Line> lines;  // in the order they are given
};

class CopyTable {
public:
    CopyTable() = default;
    explicit CopyTable(CopyRule dflt) : dflt_(dflt) {}
    void add(int from, int to, CopyRule r) { ranges_.push_back({from, to, r}); }
    const CopyRule& at(int index) const;
    const CopyRule& fallback() const { return dflt_; }

    // The table the `copies` lines give; `dflt` (the kind's own default rule) fills what they
    // leave out.
    static CopyTable of(const CopyLines& lines, CopyRule dflt);
    // The table of a screen's `copies` lines.
    static CopyTable read(const BaseScreen& s, CopyRule dflt) { return of(s.read(schema()), dflt); }
    // The `copies` lines, a shared part of the schemas of the kinds that make copies.
    static const stage::Schema<CopyLines>& schema();

private:
    struct Range {
        int from, to;
        CopyRule rule;
    };
    CopyRule dflt_;
    std::vector<Range> ranges_;
};

}  // namespace courseware
