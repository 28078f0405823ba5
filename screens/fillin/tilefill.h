// The tile fill-in screens: one row of answer cells (single-row screens) or several rows (grid
// screens), judged row by row by a key check, a sum check or with open cells. Everything that
// differs between screens is in the scene's data:
//
//   frame slot=tiandi page=2 pages=2
//   tiles 10 labels=index+1          (or labels="28 29 30 31", or labels=scene)
//   cells rows=abcde count=4
//   limit 5                          (split: limit 4 below=9 then=8)
//   copyscale 0.7                    (split as limit)
//   trace rows=f                     (a drop into row f writes "aa")
//   key a "3 2 3 8"                  (one entry per cell; "*" marks an open cell)
//   sum b 13                         (row b: the last cell shows 13, the others add up to it)
#pragma once

#include <memory>

#include "screens/common/answer.h"
#include "screens/common/frame.h"
#include "screens/fillin/machinery.h"

namespace courseware {

class TileFillScreen : public BaseScreen {
public:
    explicit TileFillScreen(stage::SceneInstance& s);
    void setup() override;

    bool jisuan();  // the check routine: sets and returns flag
    bool openCellsFilled() const;

    CommonFrame frame;
    AnswerCheck check;
    std::unique_ptr<TileFill> fill;

    struct RowRule {
        std::vector<std::string> key;  // key check ("*" open)
        std::string total;             // sum check when not empty
    };
    std::vector<RowRule> rules;
    bool flag = false;

    // Reads the machinery's parameters from a screen's data (shared with the data tests).
    static TileFillParams params(const BaseScreen& s);
};

}  // namespace courseware
