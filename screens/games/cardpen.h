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

// The screen's data (the pen's line is the pen's own, screens/common/freehand.h).
struct CardPenData {
    // A `circles` line: the items prefix0.., how many of them the child circles and their sum.
    struct Circles {
        std::string prefix;
        int count{}, pick{}, total{};
        std::string trace;  // written when not exactly `pick` are circled
        stage::At at;
    };
    NumberCards::CardsLine cards;
    NumberCards::CellsLine cells;
    CardCheck check;
    std::vector<Circles> circles;
};

class CardPenScreen : public BaseScreen {
public:
    explicit CardPenScreen(stage::SceneInstance& s);
    void setup() override;
    // The screen's own lines and the pen's.
    static const stage::Schema<CardPenData>& schema();

    struct CircleGroup {
        std::string prefix;  // items prefix0, prefix1, ...
        int pick = 0, total = 0;
        std::string trace;
        std::vector<stage::Handle<>> items;
        std::vector<stage::Element*> circledAtCheck;  // the circled items at the last check (mcArr, ncArr)
        bool met = false;                             // the group met its rule then (flag2, flag3)
    };

    // What the child sees: the cards and cells, the check they are judged by, the circle groups
    // and which items are circled, the pens; the verdict of the last press on the answer button.
    const NumberCards& cards() const { return cards_; }
    const CardCheck& rule() const { return data_.check; }
    const std::vector<CircleGroup>& circleGroups() const { return groups_; }
    bool circled(const std::string& item) const;
    FreehandPen* boardPen() const { return boardPen_.get(); }  // or null
    bool circlingPenInHand() const { return circler_.inHand(); }
    bool circlingPenFollows() const { return circler_.following(); }
    const std::string& verdict() const { return check_.verdict(); }

private:
    // The circle rules (quanDui): each group's circled items gathered afresh (quanNum) and judged.
    bool judgeCircles();
    void refuseUnmeetableCircles() const;
    void toggleCircle(stage::Element& item);  // quan
    void onRestart();                         // restartF

    CommonFrame frame_;
    AnswerCheck check_;
    NumberCards cards_;
    CardPenData data_;
    std::unique_ptr<FreehandPen> boardPen_;  // the board pen, or none
    PenSet circler_;                         // the circling pen, or none
    std::vector<CircleGroup> groups_;
};

}  // namespace courseware
