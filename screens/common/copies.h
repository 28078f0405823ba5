// Copy rules by index range: how many copies a source yields before it hides (copy limit), at
// what scale its copies are made (copy scale), and whether they take the source's label. Read from
// the screen data's `copies` lines:
//
//   copies limit=2 scale=1.3            every index
//   copies 0-8 limit=2 scale=3 label=yes    indexes 0 to 8
//   copies 19 limit=10                  index 19 alone
//
// The last line whose range holds an index rules it; a line without a range is the default.
#pragma once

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

class CopyTable {
public:
    CopyTable() = default;
    explicit CopyTable(CopyRule dflt) : dflt_(dflt) {}
    void add(int from, int to, CopyRule r) { ranges_.push_back({from, to, r}); }
    const CopyRule& at(int index) const;
    const CopyRule& fallback() const { return dflt_; }

    // The table of a screen's `copies` lines; `dflt` fills what a line leaves out.
    static CopyTable read(const BaseScreen& s, CopyRule dflt);
    // Declares the `copies` line in a screen kind's schema.
    static void declare(stage::DataSchema& d);

private:
    struct Range {
        int from, to;
        CopyRule rule;
    };
    CopyRule dflt_;
    std::vector<Range> ranges_;
};

}  // namespace courseware
