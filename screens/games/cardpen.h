// The number card screens with a pen: number cards (cards.h) judged by their key check, with a pen
// beside them. Either the board pen (screens/common/freehand.h) for scratch work that is never
// judged: a pressed card is raised to the top, and the pen after it, so the pen always lies above
// the card in hand. Or circling: the circling pen `pen` (lying on top of the screen from the start,
// picked up with a click, put back home by a click on the tray `kuang`; it draws nothing) circles
// and uncircles the items of each circle group with a click (frame 1 plain, frame 2 circled), and
// the answer check judges the circled items of every group along with the cells.
//
//   frame slot=lian1
//   pen board colours=0xFF0000 width=3       the board pen (leave out for circling)
//   cards labels="7 8 10 11 11 18 19" raise=no
//   cells 6
//   check key key="18 11 7 19 11 8"
//   circles mc 6 pick=3 total=7 trace=bb     items mc0..mc5: exactly 3 circled, adding up to 7
//                                            ("bb" on the debug output when not exactly 3)
#pragma once

#include <memory>
#include <vector>

#include "screens/common/freehand.h"
#include "screens/games/cards.h"

namespace courseware {

class CardPenScreen : public BaseScreen {
public:
    explicit CardPenScreen(stage::SceneInstance& s);
    void setup() override;
    static stage::DataSchema schema();

    // The circle rules (quanDui): each group's circled items gathered afresh (quanNum) and judged.
    bool quanDui();
    bool circled(const std::string& item) const;

    CommonFrame frame;
    AnswerCheck check;
    std::unique_ptr<NumberCards> cards;
    CardCheck rule;
    std::unique_ptr<FreehandPen> pen;  // the board pen, or none
    PenSet circler;                    // the circling pen, or none

    struct CircleGroup {
        std::string prefix;  // items prefix0, prefix1, ...
        int pick = 0, total = 0;
        std::string trace;
        std::vector<stage::Handle<>> items;
        std::vector<stage::Element*> arr;  // the circled items at the last check (mcArr, ncArr)
        bool flag = false;                 // flag2, flag3
    };
    std::vector<CircleGroup> groups;

private:
    void refuseUnmeetableCircles() const;
    void quan(stage::Element& item);
    void restartF();
};

}  // namespace courseware
