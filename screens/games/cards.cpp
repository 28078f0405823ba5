#include "screens/games/cards.h"

#include "screens/common/droptest.h"

#include <cmath>
#include <map>

namespace courseware {

NumberCards::NumberCards(BaseScreen& s, CardOptions o) : s_(s), o_(std::move(o)), pieces_(s) {}

void NumberCards::setup(const std::vector<std::string>& labels, int bNum) {
    for (size_t i = 0; i < labels.size(); ++i) {
        stage::Element& card = s_.need("a" + std::to_string(i));
        card.setText(labels[i]);  // initNum
        pieces_.add(card);
    }
    pieces_.wire([this](stage::Element& c) { downF(c); }, [this](stage::Element& c) { upF(c); });
    cells_.clear();
    for (stage::Element* c : s_.needAll("b", 0, bNum)) cells_.emplace_back(c);
}

void NumberCards::downF(stage::Element& card) {
    n_ = BaseScreen::numberAfter(card.name(), 1);
    if (o_.raise) {
        // Above every element of the screen: each of its holders goes to the top of its own, up
        // to the screen's root, where a feedback movie's holder lies.
        for (stage::Element* e = &card; e != &s_.root() && e->parent(); e = e->parent()) e->parent()->raiseToTop(e);
    }
    if (o_.pressed) o_.pressed(card);
}

void NumberCards::upF(stage::Element& card) {
    // Freeing (checkFun): the card leaves every cell it lay on, each of which reads what is left.
    for (CellPile& c : cells_) c.lift(card);
    // The item-box test: the first cell whose origin lies in the card's box takes it.
    for (CellPile& c : cells_) {
        stage::Element* cell = c.cell();
        if (!cell || !cell->parent() || !hits(DropRule::ItemBox, card, *cell)) continue;
        snapTo(card, *cell);
        c.lay(card);
        break;
    }
    if (o_.dropped) o_.dropped(card);
}

void NumberCards::restartF() {
    pieces_.home();
    for (CellPile& c : cells_) c.clear();
}

stage::Element* NumberCards::card(int i) const {
    return i >= 0 && i < aNum() ? pieces_.at(static_cast<size_t>(i)) : nullptr;
}

stage::Element* NumberCards::cell(int i) const {
    return i >= 0 && i < bNum() ? cells_[static_cast<size_t>(i)].cell() : nullptr;
}

std::string NumberCards::cellText(int i) const {
    stage::Element* c = cell(i);
    return c ? c->text() : CellPile::kEmpty;
}

stage::Element* NumberCards::recordOf(int i) const {
    return i >= 0 && i < bNum() ? cells_[static_cast<size_t>(i)].top() : nullptr;
}

void NumberCards::declare(stage::DataSchema& d) {
    using V = stage::ValueSpec;
    d.line("cards").prop("labels", V::list(60), true);
    d.line("cells").arg(V::integer(1, 60)).requireArgs(1).prop("play", V::yesno());
}

NumberCards::Data NumberCards::read(const BaseScreen& s) {
    Data d;
    const stage::Node& cards = s.data("cards");
    const stage::Node& cells = s.data("cells");
    if (cards.kind.empty()) s.debug(s.file() + ": the screen data needs a 'cards' line");
    if (cells.kind.empty()) s.debug(s.file() + ": the screen data needs a 'cells' line");
    d.labels = BaseScreen::words(s.dataText(cards, "labels"));
    d.bNum = s.dataArgInt(cells, 0, 0);
    d.play = s.dataSwitch(cells, "play", false);
    return d;
}

// ---- The judgement forms -----------------------------------------------------------------------

void CardCheck::declare(stage::DataSchema& d) {
    using V = stage::ValueSpec;
    d.line("check")
        .arg(V::choice({"key", "pairsum", "sumrelation", "minusnine"}))
        .requireArgs(1)
        .prop("key", V::list(60))
        .prop("total", V::integer(-99999, 99999))
        .prop("trace", V::yesno());
}

CardCheck CardCheck::read(const BaseScreen& s, int bNum) {
    CardCheck c;
    const stage::Node& n = s.data("check");
    if (n.kind.empty()) s.debug(s.file() + ": the screen data needs a 'check' line");
    std::string form = n.args.empty() ? "key" : n.args[0].text;
    c.form = form == "pairsum"       ? Form::PairSum
             : form == "sumrelation" ? Form::SumRelation
             : form == "minusnine"   ? Form::MinusNine
                                     : Form::Key;
    c.key = BaseScreen::words(s.dataText(n, "key"));
    c.total = s.dataInt(n, "total", 10);
    c.trace = s.dataSwitch(n, "trace", false);
    auto fits = [&](bool ok, const std::string& what) {
        if (!ok) s.problem(n.line, "'check " + form + "' " + what + ", and the screen has " + std::to_string(bNum) + " cells");
    };
    switch (c.form) {
        case Form::Key: {
            fits(static_cast<int>(c.key.size()) == bNum, "takes one key entry per cell");
            for (const auto& k : c.key)
                if (k == CellPile::kEmpty) s.problem(n.line, "a key entry of a number card screen is never the empty mark");
            break;
        }
        case Form::PairSum: fits(bNum > 0 && bNum % 2 == 0, "takes the cells two by two"); break;
        case Form::SumRelation: fits(bNum >= 6, "relates the cells b0 to b5"); break;
        case Form::MinusNine: fits(bNum > 0 && bNum % 3 == 0, "takes the cells in rows of three"); break;
    }
    return c;
}

void CardCheck::refuseUnmeetable(const BaseScreen& s, const NumberCards::Data& d) const {
    const int cardsLine = s.data("cards").line, checkLine = s.data("check").line;
    const int labels = static_cast<int>(d.labels.size());
    int cards = labels;
    while (s.has("a" + std::to_string(cards))) ++cards;
    if (cards > labels)
        s.refuse(cardsLine, "'cards' gives " + std::to_string(labels) + " labels, and the scene has " + std::to_string(cards) +
                                " cards (a0 to a" + std::to_string(cards - 1) + "): the others can never be moved");
    std::vector<std::string> named;
    for (int i = 0; i < labels; ++i) named.push_back("a" + std::to_string(i));
    s.refuseMissing(cardsLine, named);
    named.clear();
    for (int i = 0; i < d.bNum; ++i) named.push_back("b" + std::to_string(i));
    s.refuseMissing(s.data("cells").line, named);
    std::map<std::string, int> have;
    for (const auto& l : d.labels) ++have[l];
    const char* forms[] = {"key", "pairsum", "sumrelation", "minusnine"};
    const std::string name = forms[static_cast<int>(form)];
    if (form == Form::Key) {
        // Each card lies on one cell at a time.
        if (static_cast<int>(key.size()) < d.bNum)
            s.refuse(checkLine, "the key has " + std::to_string(key.size()) + " entries for " + std::to_string(d.bNum) +
                                    " cells: the last ones can never be right");
        std::map<std::string, int> want;
        for (int i = 0; i < d.bNum && i < static_cast<int>(key.size()); ++i) ++want[key[static_cast<size_t>(i)]];
        for (const auto& [entry, n] : want)
            if (have[entry] < n)
                s.refuse(checkLine, "the key wants '" + entry + "' on " + std::to_string(n) + " cell(s), and " +
                                        std::to_string(have[entry]) + " card(s) carry it");
        return;
    }
    // The other forms reckon with the cards' numbers.
    for (const auto& l : d.labels) {
        double v = 0;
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
        for (const auto& [v, count] : n) {
            long long other = total - v;
            if (other > v && n.count(other)) pairs += std::min(count, n[other]);
            if (other == v) pairs += count / 2;
        }
        if (pairs < d.bNum / 2)
            s.refuse(checkLine, "the cards make " + std::to_string(pairs) + " pair(s) that add up to " + std::to_string(total) +
                                    ", and the " + std::to_string(d.bNum) + " cells want " + std::to_string(d.bNum / 2));
    } else if (form == Form::MinusNine && have["9"] < d.bNum / 3) {
        s.refuse(checkLine, "each row of three cells wants a 9 in its middle, and " + std::to_string(have["9"]) +
                                " card(s) carry 9 for " + std::to_string(d.bNum / 3) + " rows");
    }
}

bool CardCheck::judge(const NumberCards& c, const BaseScreen& s) const {
    switch (form) {
        case Form::Key: {
            bool flag = false;
            for (int i = 0; i < c.bNum(); ++i) {
                if (i >= static_cast<int>(key.size()) || c.cellText(i) != key[static_cast<size_t>(i)]) return false;
                flag = true;
                if (trace) s.debug("aa");
            }
            return flag;
        }
        case Form::PairSum: {
            // Each pair in turn; the first whose sum (heNum) is not the total ends the walk.
            bool right = false;
            for (int k = 0; 2 * k + 1 < c.bNum(); ++k) {
                long long heNum = c.cellValue(2 * k) + c.cellValue(2 * k + 1);
                if (heNum != total) return false;
                right = true;
            }
            return right;
        }
        case Form::SumRelation: {
            auto v = [&](int i) { return c.cellValue(i); };
            return v(0) == v(1) + v(2) && v(2) == v(3) + v(4) && v(5) == v(1) + v(3);
        }
        case Form::MinusNine: {
            bool flag = false;
            for (int r = 0; 3 * r + 2 < c.bNum(); ++r) {
                int first = 3 * r, middle = first + 1, last = first + 2;
                if (c.cellText(middle) != "9") return false;
                if (c.cellValue(first) - c.cellValue(middle) != c.cellValue(last)) return false;
                flag = true;
                if (trace) s.debug("aa");
            }
            return flag;
        }
    }
    return false;
}

// ---- The number card screens -------------------------------------------------------------------

CardScreen::CardScreen(stage::SceneInstance& s) : BaseScreen(s), frame(*this), check(*this), cards(*this) {}

stage::DataSchema CardScreen::schema() {
    stage::DataSchema d = frameSchema();
    NumberCards::declare(d);
    CardCheck::declare(d);
    return d;
}

void CardScreen::setup() {
    frame.wire([this] { restartF(); }, [this] { panduan(); });
    NumberCards::Data d = NumberCards::read(*this);
    cards.setup(d.labels, d.bNum);
    rule = CardCheck::read(*this, d.bNum);
    rule.refuseUnmeetable(*this, d);
    play_ = d.play;
    if (play_) {
        // The cells never show their labels.
        for (int i = 0; i < cards.bNum(); ++i)
            if (stage::Element* c = cards.cell(i))
                if (stage::Element* t = c->textField()) t->setAlpha(0);
        check.beforeMovie = [this](bool right) { playCells(right); };
    }
}

void CardScreen::panduan() {
    check.judge([this] { return rule.judge(cards, *this); });
}

void CardScreen::playCells(bool right) {
    // Right: the cards go and every cell plays from frame 2; wrong: from its frame "cuo".
    if (right)
        for (int i = 0; i < cards.aNum(); ++i)
            if (stage::Element* a = cards.card(i)) a->setVisible(false);
    for (int i = 0; i < cards.bNum(); ++i) {
        stage::Element* c = cards.cell(i);
        if (!c) continue;
        if (c->kind() != stage::Element::Kind::Clip) {
            debug(file() + ": the cell '" + c->name() + "' is not a clip and cannot play");
            continue;
        }
        auto& clip = static_cast<stage::Clip&>(*c);
        if (right) {
            clip.gotoAndPlay(2);
        } else if (!clip.gotoAndPlay("cuo")) {
            debug(file() + ": the cell '" + c->name() + "' has no frame \"cuo\"");
        }
    }
}

void CardScreen::restartF() {
    cards.restartF();
    if (!play_) return;
    for (int i = 0; i < cards.aNum(); ++i)
        if (stage::Element* a = cards.card(i)) a->setVisible(true);
    for (int i = 0; i < cards.bNum(); ++i)
        if (stage::Element* c = cards.cell(i); c && c->kind() == stage::Element::Kind::Clip)
            static_cast<stage::Clip*>(c)->gotoAndStop(1);
}

}  // namespace courseware
