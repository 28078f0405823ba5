/*
 * Lets cards be dragged onto answer cells and judges what lies there by one of four rules. A press
 * can raise the card; a release lifts it from the cells and lays it on at most one, so the cells'
 * piles are the state that judgement and restart share. Screen setup reads the data, builds cards
 * and cells from it, then reports a rule that the cells do not fit or the cards cannot meet. The
 * answer button judges the cells, and the verdict can set them playing.
 */
#include "screens/games/cards.h"

#include "screens/common/droptest.h"
#include "screens/games/dataline.h"

#include <cmath>
#include <map>

namespace courseware {

// The labels decide the number of cards: three labels take a0 to a2. The press and release hooks
// are wired once, after the last card has been added.
void NumberCards::setup(const std::vector<std::string>& labels, int cells, CardOptions o) {
    o_ = std::move(o);
    for (size_t i = 0; i < labels.size(); ++i) {
        stage::Element& card = s_.need("a" + std::to_string(i));
        card.setText(labels[i]);  // initNum
        pieces_.add(card);
    }
    pieces_.wire([this](stage::Element& c) { onCardPressed(c); }, [this](stage::Element& c) { onCardReleased(c); });
    cells_.clear();
    for (stage::Element* c : s_.needAll("b", 0, cells)) cells_.emplace_back(c);
}

// Raising the card within its own holder alone would leave it under whatever covers that holder,
// so the loop climbs holder by holder and ends early at an element without a parent.
void NumberCards::onCardPressed(stage::Element& card) {
    if (o_.raise) {
        // Above every element of the screen: each of its holders goes to the top of its own, up
        // to the screen's root, where a feedback movie's holder lies.
        for (stage::Element* e = &card; e != &s_.root() && e->parent(); e = e->parent()) e->parent()->raiseToTop(e);
    }
    if (o_.pressed) o_.pressed(card);
}

// Lifting must come before laying, or the card would be taken off the cell it has just landed on.
// A card dropped beside the cells belongs to none, and the dropped hook still runs.
void NumberCards::onCardReleased(stage::Element& card) {
    // Freeing (checkFun): the card leaves every cell it lay on, each of which reads what is left.
    for (CellPile& c : cells_) c.lift(card);
    // The item-box test: the first cell whose origin lies in the card's box takes it.
    for (CellPile& c : cells_) {
        stage::Element* cell = c.cell();
        // With b2 and b3 both under the card, b2 gets it.
        if (!cell || !cell->parent() || !hits(DropRule::ItemBox, card, *cell)) continue;
        snapTo(card, *cell);
        c.lay(card);
        break;
    }
    if (o_.dropped) o_.dropped(card);
}

// The piles are kept apart from the cards' positions, so without the clear the cells would still
// read cards that have gone home.
void NumberCards::sendHome() {
    pieces_.home();
    for (CellPile& c : cells_) c.clear();
}

// Null outside the range; the test is made on the int, since -1 cast to size_t would be a huge
// index.
stage::Element* NumberCards::card(int i) const {
    return i >= 0 && i < cardCount() ? pieces_.at(static_cast<size_t>(i)) : nullptr;
}

stage::Element* NumberCards::cell(int i) const {
    return i >= 0 && i < cellCount() ? cells_[static_cast<size_t>(i)].cell() : nullptr;
}

// An absent cell reads like an empty one, so the judgement needs no separate case for it.
std::string NumberCards::cellText(int i) const {
    stage::Element* c = cell(i);
    return c ? c->text() : CellPile::kEmpty;
}

stage::Element* NumberCards::cardOn(int i) const {
    return i >= 0 && i < cellCount() ? cells_[static_cast<size_t>(i)].top() : nullptr;
}

void NumberCards::reportMissing(const BaseScreen& s, const CardsLine& cards, const CellsLine& cells) {
    if (!cards.at) s.problem(lineOf(s, cards.at), "the screen data needs a 'cards' line");
    if (!cells.at) s.problem(lineOf(s, cells.at), "the screen data needs a 'cells' line");
}

// ---- The judgement forms -----------------------------------------------------------------------

std::vector<std::pair<std::string, CardCheck::Form>> CardCheck::forms() {
    // The schema's choice and nameOf both read this table, so a new form needs an entry here as
    // well as its cases in reportMisfit and judge; without a case, judge returns false.
    return {{"key", Form::Key}, {"pairsum", Form::PairSum}, {"sumrelation", Form::SumRelation}, {"minusnine", Form::MinusNine}};
}

std::string CardCheck::nameOf(Form f) {
    for (const auto& [name, form] : forms())
        if (form == f) return name;
    return {};
}

void CardCheck::reportMisfit(const BaseScreen& s, int cells) const {
    if (!at) s.problem(lineOf(s, at), "the screen data needs a 'check' line");
    auto fits = [&](bool ok, const std::string& what) {
        if (!ok)
            s.problem(at.line, "'check " + nameOf(form) + "' " + what + ", and the screen has " + std::to_string(cells) + " cells");
    };
    switch (form) {
        case Form::Key: {
            fits(static_cast<int>(key.size()) == cells, "takes one key entry per cell");
            // An empty cell reads as this mark, so such an entry would be matched by laying no
            // card at all.
            for (const auto& k : key)
                if (k == CellPile::kEmpty) s.problem(at.line, "a key entry of a number card screen is never the empty mark");
            break;
        }
        // With five cells judge would pair b0 with b1 and b2 with b3 and never read b4.
        case Form::PairSum: fits(cells > 0 && cells % 2 == 0, "takes the cells two by two"); break;
        case Form::SumRelation: fits(cells >= 6, "relates the cells b0 to b5"); break;
        case Form::MinusNine: fits(cells > 0 && cells % 3 == 0, "takes the cells in rows of three"); break;
    }
}

// The data is first matched with the scene's elements, then the labels are weighed against the
// rule. The sum relation gets no count of its own: its labels are only tested for being whole
// numbers.
void CardCheck::refuseUnmeetable(const BaseScreen& s, const NumberCards::CardsLine& d, const NumberCards::CellsLine& cells) const {
    const int cardsLine = d.at.line, checkLine = at.line;
    const int labels = static_cast<int>(d.labels.size());
    // Counting goes on from the first card without a label to the first gap in the names: three
    // labels and a0 to a4 in the scene give 5.
    int cards = labels;
    while (s.has("a" + std::to_string(cards))) ++cards;
    if (cards > labels)
        s.refuse(cardsLine, "'cards' gives " + std::to_string(labels) + " labels, and the scene has " + std::to_string(cards) +
                                " cards (a0 to a" + std::to_string(cards - 1) + "): the others can never be moved");
    std::vector<std::string> named;
    for (int i = 0; i < labels; ++i) named.push_back("a" + std::to_string(i));
    s.refuseMissing(cardsLine, named);
    named.clear();
    for (int i = 0; i < cells.count; ++i) named.push_back("b" + std::to_string(i));
    s.refuseMissing(cells.at.line, named);
    // Looking up a label that no card carries adds it with a count of 0, which is what the
    // comparisons below need.
    std::map<std::string, int> have;
    for (const auto& l : d.labels) ++have[l];
    const std::string name = nameOf(form);
    if (form == Form::Key) {
        // Each card lies on one cell at a time.
        if (static_cast<int>(key.size()) < cells.count)
            s.refuse(checkLine, "the key has " + std::to_string(key.size()) + " entries for " + std::to_string(cells.count) +
                                    " cells: the last ones can never be right");
        // The key "9 5 9" on three cells wants 9 twice and 5 once; the labels "9 5 1" hold a
        // single 9, so the screen is refused.
        std::map<std::string, int> want;
        for (int i = 0; i < cells.count && i < static_cast<int>(key.size()); ++i) ++want[key[static_cast<size_t>(i)]];
        for (const auto& [entry, n] : want)
            if (have[entry] < n)
                s.refuse(checkLine, "the key wants '" + entry + "' on " + std::to_string(n) + " cell(s), and " +
                                        std::to_string(have[entry]) + " card(s) carry it");
        return;
    }
    // The other forms reckon with the cards' numbers.
    for (const auto& l : d.labels) {
        double v = 0;
        // The number must take up the whole label, so "7a" fails, and have no fraction, so "2.5"
        // fails. An empty label has its own test, as its length of 0 would equal a count of 0.
        if (stage::readNumber(l, v) != l.size() || l.empty() || v != std::floor(v)) {
            s.refuse(cardsLine, "the card label '" + l.substr(0, 24) + "' is no whole number, and 'check " + name +
                                    "' reckons with the cards' numbers");
            return;
        }
    }
    if (form == Form::PairSum) {
        // The most pairs of cards whose numbers add up to the total, each card in one pair.
        std::map<long long, int> n;
        for (const auto& l : d.labels) ++n[stage::textToInt(l)];
        long long pairs = 0;
        // A number has just one partner, total - v, so counting by value finds the most pairs. A
        // couple is counted from its smaller number only, and a number that is its own partner
        // gives half its cards. For the total 10, the labels 1 to 9 and a second 5 give 1+9, 2+8,
        // 3+7, 4+6 and 5+5: five pairs, enough for ten cells.
        for (const auto& [v, count] : n) {
            long long other = total - v;
            if (other > v && n.count(other)) pairs += std::min(count, n[other]);
            if (other == v) pairs += count / 2;
        }
        if (pairs < cells.count / 2)
            s.refuse(checkLine, "the cards make " + std::to_string(pairs) + " pair(s) that add up to " + std::to_string(total) +
                                    ", and the " + std::to_string(cells.count) + " cells want " + std::to_string(cells.count / 2));
    } else if (form == Form::MinusNine && have["9"] < cells.count / 3) {
        // Nines are counted by their text, as judge compares them, so a label "09" does not help.
        s.refuse(checkLine, "each row of three cells wants a 9 in its middle, and " + std::to_string(have["9"]) +
                                " card(s) carry 9 for " + std::to_string(cells.count / 3) + " rows");
    }
}

// The forms that loop need at least one passing cell, pair or row, so a screen without cells is
// not judged right by default.
bool CardCheck::judge(const NumberCards& c, const BaseScreen& s) const {
    switch (form) {
        case Form::Key: {
            bool right = false;
            for (int i = 0; i < c.cellCount(); ++i) {
                // With the key "9 5 8" and the cells 9, 5, 7, two cells pass and the third ends
                // the walk.
                if (i >= static_cast<int>(key.size()) || c.cellText(i) != key[static_cast<size_t>(i)]) return false;
                right = true;
                if (trace) s.debug("aa");
            }
            return right;
        }
        case Form::PairSum: {
            // Each pair in turn; the first whose sum (heNum) is not the total ends the walk.
            bool right = false;
            for (int k = 0; 2 * k + 1 < c.cellCount(); ++k) {
                // An empty cell counts as 99 here: a 4 beside it makes 103, which misses a total
                // of 10.
                long long heNum = c.cellValue(2 * k) + c.cellValue(2 * k + 1);
                if (heNum != total) return false;
                right = true;
            }
            return right;
        }
        case Form::SumRelation: {
            auto v = [&](int i) { return c.cellValue(i); };
            // For example, b3 = 1 and b4 = 2 need b2 = 3; with b1 = 4 that makes b0 = 7 and b5 =
            // 5.
            return v(0) == v(1) + v(2) && v(2) == v(3) + v(4) && v(5) == v(1) + v(3);
        }
        case Form::MinusNine: {
            bool right = false;
            for (int r = 0; 3 * r + 2 < c.cellCount(); ++r) {
                int first = 3 * r, middle = first + 1, last = first + 2;
                if (c.cellText(middle) != "9") return false;
                // The row 14, 9, 5 passes, as 14 - 9 = 5.
                if (c.cellValue(first) - c.cellValue(middle) != c.cellValue(last)) return false;
                right = true;
                if (trace) s.debug("aa");
            }
            return right;
        }
    }
    return false;
}

// ---- The number card screens -------------------------------------------------------------------

CardScreen::CardScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this), check_(*this), cards_(*this) {}

// Built at the first call and then shared by every screen of this kind; the reference stays valid
// while the program runs.
const stage::Schema<CardData>& CardScreen::schema() {
    static const stage::Schema<CardData> schema = [] {
        auto s = CommonFrame::framed<CardData>();
        NumberCards::declare(s);
        CardCheck::declare(s);
        return s;
    }();
    return schema;
}

// The frame can be wired before the data is read because its callbacks use data_ and cards_ only
// when they run. The cards and cells, however, are built from data_, so the read must come before
// them.
void CardScreen::setup() {
    frame_.wire([this] { onRestart(); }, [this] { onAnswer(); });
    data_ = read(schema());
    NumberCards::reportMissing(*this, data_.cards, data_.cells);
    cards_.setup(data_.cards.labels, data_.cells.count);
    data_.check.reportMisfit(*this, data_.cells.count);
    data_.check.refuseUnmeetable(*this, data_.cards, data_.cells);
    if (data_.cells.play) {
        // The cells never show their labels.
        for (int i = 0; i < cards_.cellCount(); ++i)
            if (stage::Element* c = cards_.cell(i))
                if (stage::Element* t = c->textField()) t->setAlpha(0);
        check_.beforeMovie = [this](bool right) { playCells(right); };
    }
}

void CardScreen::onAnswer() {
    check_.judge([this] { return data_.check.judge(cards_, *this); });
}

// Runs from the answer check's beforeMovie hook, which is set only for play=yes. A cell that
// cannot play is reported and passed over, so the others still play.
void CardScreen::playCells(bool right) {
    // Right: the cards go and every cell plays from frame 2; wrong: from its frame "cuo".
    if (right)
        for (int i = 0; i < cards_.cardCount(); ++i)
            if (stage::Element* a = cards_.card(i)) a->setVisible(false);
    const int line = lineOf(*this, data_.cells.at);
    for (int i = 0; i < cards_.cellCount(); ++i) {
        stage::Element* c = cards_.cell(i);
        if (!c) continue;
        if (c->kind() != stage::Element::Kind::Clip) {
            problem(line, "the cell '" + c->name() + "' is not a clip and cannot play");
            continue;
        }
        // The kind test above is what makes this cast valid.
        auto& clip = static_cast<stage::Clip&>(*c);
        if (right) {
            clip.gotoAndPlay(2);
        } else if (!clip.gotoAndPlay("cuo")) {
            problem(line, "the cell '" + c->name() + "' has no frame \"cuo\"");
        }
    }
}

// Without play=yes nothing has hidden the cards or moved the cells' frames, so sending the cards
// home is enough. Otherwise the effects of playCells are undone too.
void CardScreen::onRestart() {
    cards_.sendHome();
    if (!data_.cells.play) return;
    for (int i = 0; i < cards_.cardCount(); ++i)
        if (stage::Element* a = cards_.card(i)) a->setVisible(true);
    for (int i = 0; i < cards_.cellCount(); ++i)
        if (stage::Element* c = cards_.cell(i); c && c->kind() == stage::Element::Kind::Clip)
            static_cast<stage::Clip*>(c)->gotoAndStop(1);
}

}  // namespace courseware
