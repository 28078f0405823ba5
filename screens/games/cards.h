// Number cards: placed clips `a0`, `a1`, ... that the child drags themselves (nothing is copied)
// onto answer cells `b0`, `b1`, .... A released card snaps onto the first cell whose origin lies in
// its box (the item-box test); picking it up again frees the cells it lay on. A cell reads the card
// the child sees on it, or the empty mark "99". Restart sends every card home and empties every
// cell.
//
// NumberCards is the mechanic; a screen kind composes it with its frame and its check. The number
// card screens (CardScreen below) take their data from the scene:
//
//   frame slot=ketang page=1
//   cards labels="1 2 3 4 5 6 7 8 9 5"   the cards a0.. and the labels written into them
//   cells 10                            the answer cells b0..b9
//   cells 6 play=yes                    cells that answer the verdict: from frame 2 when right
//                                       (the cards hide), from the label "cuo" when wrong; their
//                                       labels never show, and restart stops them on frame 1
//   check key key="9 5 8 7 9"           each cell against its key entry (trace=yes: "aa" after
//                                       each matching cell)
//   check pairsum total=10              cells two by two (b0 b1, b2 b3, ...) add up to the total
//   check sumrelation                   b0 = b1 + b2, b2 = b3 + b4 and b5 = b1 + b3
//   check minusnine                     rows of three: the middle card "9", first - 9 = last
//                                       (trace=yes: "aa" after each passing row)
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screens/common/answer.h"
#include "screens/common/cells.h"
#include "screens/common/frame.h"
#include "screens/common/pieces.h"

namespace courseware {

struct CardOptions {
    // A pressed card is raised above every element of the screen, a playing feedback movie
    // included; without it the card moves at its own stacking place.
    bool raise = true;
    // Run after a press has started the drag (and raised the card), and after a drop.
    std::function<void(stage::Element&)> pressed, dropped;
};

class NumberCards {
public:
    explicit NumberCards(BaseScreen& s, CardOptions o = {});
    // initNum writes the labels into the cards a0.. (one card per label); every card's home is
    // saved and its press and release wired; the cells b0..b<bNum-1> start empty.
    void setup(const std::vector<std::string>& labels, int bNum);
    // Every card back home, every cell empty.
    void restartF();

    int aNum() const { return static_cast<int>(pieces_.size()); }
    int bNum() const { return static_cast<int>(cells_.size()); }
    stage::Element* card(int i) const;
    stage::Element* cell(int i) const;
    // A cell's label ("99" when empty or out of range), and its integer value (the empty mark
    // reads as 99), wide enough that sums and differences of labels never overflow.
    std::string cellText(int i) const;
    long long cellValue(int i) const { return stage::textToInt(cellText(i)); }
    // The card the cell reads, or null.
    stage::Element* recordOf(int i) const;
    const Pieces& pieces() const { return pieces_; }
    // The number of the card pressed last (-1 before the first press).
    int n() const { return n_; }

    // The data lines `cards` and `cells`, for every kind built on number cards.
    struct Data {
        std::vector<std::string> labels;
        int bNum = 0;
        bool play = false;
    };
    static void declare(stage::DataSchema& d);
    static Data read(const BaseScreen& s);

private:
    void downF(stage::Element& card);
    void upF(stage::Element& card);
    BaseScreen& s_;
    CardOptions o_;
    Pieces pieces_;
    std::vector<CellPile> cells_;
    int n_ = -1;
};

// The judgement forms of the number card screens, chosen by the `check` line.
struct CardCheck {
    enum class Form { Key, PairSum, SumRelation, MinusNine };
    Form form = Form::Key;
    std::vector<std::string> key;
    int total = 10;
    bool trace = false;

    static void declare(stage::DataSchema& d);
    // Reads the `check` line; a key or a form that does not fit the cells is a content problem.
    static CardCheck read(const BaseScreen& s, int bNum);
    // The check routine (jisuan): true when the cells are right.
    bool judge(const NumberCards& c, const BaseScreen& s) const;
    // Refuses a screen whose check can never be met with the cards it gives: cards without a
    // label or labels without a card, cells that are not there, a key entry no card carries,
    // word labels where the check reckons with numbers, no pairs or nines enough.
    void refuseUnmeetable(const BaseScreen& s, const NumberCards::Data& d) const;
};

class CardScreen : public BaseScreen {
public:
    explicit CardScreen(stage::SceneInstance& s);
    void setup() override;
    static stage::DataSchema schema();

    void panduan();
    void restartF();

    CommonFrame frame;
    AnswerCheck check;
    NumberCards cards;
    CardCheck rule;

private:
    void playCells(bool right);
    bool play_ = false;
};

}  // namespace courseware
