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
    // The data lines `cards` and `cells`, for every kind built on number cards.
    struct CardsLine {
        std::vector<std::string> labels;
        bool raise{};  // for the kinds that declare `raise=`
        stage::At at;
    };
    struct CellsLine {
        int count{};
        bool play{};
        stage::At at;
    };
    // Declares `cards` and `cells` into T's members `cards` and `cells`; hands back the `cards`
    // line for a kind that takes more on it.
    template <class T>
    static stage::Line<CardsLine>& declare(stage::Schema<T>& s) {
        auto& cards = s.line("cards", &T::cards).prop("labels", &CardsLine::labels, value::list(60), stage::required).at(&CardsLine::at);
        s.line("cells", &T::cells)
            .arg(&CellsLine::count, value::integer(1, 60), stage::required)
            .prop("play", &CellsLine::play, value::yesno(), false)
            .at(&CellsLine::at);
        return cards;
    }
    // A content problem for each of the two lines the screen's data leaves out.
    static void reportMissing(const BaseScreen& s, const CardsLine& cards, const CellsLine& cells);

    explicit NumberCards(BaseScreen& s) : s_(s), pieces_(s) {}
    // Writes the labels into the cards a0.. (initNum, one card per label); every card's home is
    // saved and its press and release wired; the cells b0..b<cells-1> start empty.
    void setup(const std::vector<std::string>& labels, int cells, CardOptions o = {});
    // Every card back home, every cell empty (restartF).
    void sendHome();

    int cardCount() const { return static_cast<int>(pieces_.size()); }  // aNum
    int cellCount() const { return static_cast<int>(cells_.size()); }   // bNum
    stage::Element* card(int i) const;
    stage::Element* cell(int i) const;
    // A cell's label (CellPile::kEmpty when empty or out of range), and its integer value (the
    // empty mark reads as 99), wide enough that sums and differences of labels never overflow.
    std::string cellText(int i) const;
    long long cellValue(int i) const { return stage::textToInt(cellText(i)); }
    // The card the cell reads, or null.
    stage::Element* cardOn(int i) const;
    const Pieces& pieces() const { return pieces_; }

private:
    void onCardPressed(stage::Element& card);   // downF
    void onCardReleased(stage::Element& card);  // upF
    BaseScreen& s_;
    CardOptions o_;
    Pieces pieces_;
    std::vector<CellPile> cells_;
};

// The judgement forms of the number card screens, chosen by the `check` line.
struct CardCheck {
    enum class Form { Key, PairSum, SumRelation, MinusNine };
    Form form{};
    std::vector<std::string> key;
    int total{};
    bool trace{};
    stage::At at;

    // Declares `check` into T's member `check`.
    template <class T>
    static void declare(stage::Schema<T>& s) {
        s.line("check", &T::check)
            .arg(&CardCheck::form, value::choice<Form>(forms()), Form::Key, stage::required)
            .prop("key", &CardCheck::key, value::list(60), {})
            .prop("total", &CardCheck::total, value::integer(-99999, 99999), 10)
            .prop("trace", &CardCheck::trace, value::yesno(), false)
            .at(&CardCheck::at);
    }
    static std::vector<std::pair<std::string, Form>> forms();
    static std::string nameOf(Form f);

    // A check line that is left out, or whose key or form does not fit the cells, is a content
    // problem.
    void reportMisfit(const BaseScreen& s, int cells) const;
    // The check routine (jisuan): true when the cells are right.
    bool judge(const NumberCards& c, const BaseScreen& s) const;
    // Refuses a screen whose check can never be met with the cards it gives: cards without a
    // label or labels without a card, cells that are not there, a key entry no card carries,
    // word labels where the check reckons with numbers, no pairs or nines enough.
    void refuseUnmeetable(const BaseScreen& s, const NumberCards::CardsLine& cards, const NumberCards::CellsLine& cells) const;
};

// The number card screens' data.
struct CardData {
    NumberCards::CardsLine cards;
    NumberCards::CellsLine cells;
    CardCheck check;
};

class CardScreen : public BaseScreen {
public:
    explicit CardScreen(stage::SceneInstance& s);
    void setup() override;
    static const stage::Schema<CardData>& schema();

    // What the child sees: the cards and the cells; the check they are judged by; the verdict
    // of the last press on the answer button ("dui", "cuo", or "" before the first).
    const NumberCards& cards() const { return cards_; }
    const CardCheck& rule() const { return data_.check; }
    const std::string& verdict() const { return check_.verdict(); }

private:
    void onAnswer();   // panduan
    void onRestart();  // restartF
    void playCells(bool right);

    CommonFrame frame_;
    AnswerCheck check_;
    NumberCards cards_;
    CardData data_;
};

}  // namespace courseware
