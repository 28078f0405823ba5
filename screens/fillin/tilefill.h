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
    // The restart button: the fill-in's restart (kinds built on this one add their own).
    virtual void restartF() { fill->restartF(); }

    bool jisuan();  // the check routine: sets and returns flag
    bool openCellsFilled() const;

    CommonFrame frame;
    AnswerCheck check;
    std::unique_ptr<TileFill> fill;

    std::vector<TileFillData::Rule> rules;  // by cell group
    bool flag = false;
};

}  // namespace courseware
