// The tile fill-in screens: cell rows (single-row and grid screens) or lists of answer cells,
// judged group by group by a key check, a sum check or with open cells. Everything that differs
// between screens is in the scene's data, whose lines are told in screens/common/filldata.h:
//
//   frame slot=tiandi page=2 pages=2
//   tiles 10 labels=index+1
//   cells rows=abcde count=4
//   copies limit=5 scale=0.7
//   key a "3 2 3 8"
//   sum b 13
#pragma once

#include <memory>

#include "screens/common/answer.h"
#include "screens/common/filldata.h"
#include "screens/common/frame.h"

namespace courseware {

class TileFillScreen : public BaseScreen {
public:
    explicit TileFillScreen(stage::SceneInstance& s);
    void setup() override;
    // The common frame's line, the tile cells (with the copy rules) and the cell rules; no lines
    // of its own.
    struct NoOwnLines {};
    static const stage::Schema<NoOwnLines>& schema();

    // The restart button's action (restartF): every copy goes, the tiles show again, the cells
    // read empty (kinds built on this one add their own).
    virtual void restart() { fill_->restart(); }
    // Whether the cells as they show now meet their rules (jisuan), without the verdict's movie.
    bool judgeCells() const { return TileFillData::judge(*fill_, rules_); }

    // What the child sees: the tiles, cells and copies (null before set-up), the rules the cells
    // are judged by (by cell group), and the last verdict ("dui", "cuo"; empty before the first).
    const TileFill* fill() const { return fill_.get(); }
    const std::vector<TileFillData::Rule>& rules() const { return rules_; }
    const std::string& verdict() const { return check_.verdict(); }

private:
    // Whether every open cell ("*" in its key) holds a copy: the answer's extra condition.
    bool openCellsFilled() const;

    CommonFrame frame_;
    AnswerCheck check_;
    std::unique_ptr<TileFill> fill_;
    std::vector<TileFillData::Rule> rules_;  // by cell group
};

}  // namespace courseware
