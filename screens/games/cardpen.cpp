/*
 * Joins number cards with a scratch pen, a circling pen or both, as the data asks. A click on an
 * item while the circling pen is in hand flips the clip between frames 1 and 2, and that frame is
 * the only record of a circle. The answer check reads frames and labels afresh, together with the
 * cells. setup() also refuses circle rules that no choice of items could meet.
 */
#include "screens/games/cardpen.h"

#include <set>

namespace courseware {

CardPenScreen::CardPenScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this), check_(*this), cards_(*this), circler_(*this) {}

const stage::Schema<CardPenData>& CardPenScreen::schema() {
    static const stage::Schema<CardPenData> schema = [] {
        using C = CardPenData::Circles;
        using L = NumberCards::CardsLine;
        auto s = CommonFrame::framed<CardPenData>();
        NumberCards::declare(s).prop("raise", &L::raise, value::yesno(), true);
        CardCheck::declare(s);
        // This admits the pen's line to the screen's data, but its values do not land in
        // CardPenData: setup() reads them separately through the pen's own schema.
        s.with(FreehandPen::schema());
        s.lines("circles", &CardPenData::circles)
            .arg(&C::prefix, value::word(), stage::required)
            .arg(&C::count, value::integer(1, 60), stage::required)
            .prop("pick", &C::pick, value::integer(0, 60), stage::required)
            .prop("total", &C::total, value::integer(-99999, 99999), stage::required)
            .prop("trace", &C::trace, value::word(), {})
            .at(&C::at);
        return s;
    }();
    return schema;
}

void CardPenScreen::setup() {
    frame_.wire([this] { onRestart(); }, [this] {
        check_.judge([this] {
            bool cellsRight = data_.check.judge(cards_, *this);  // jisuan
            // Judged before the two results are combined, so the groups' results and debug lines
            // are renewed even when the cells are wrong.
            bool circles = judgeCircles();
            return cellsRight && circles;
        });
    });
    data_ = read(schema());
    CardOptions o;
    o.raise = data_.cards.raise;
    if (read(FreehandPen::schema()).at) {
        boardPen_ = FreehandPen::fromData(*this);
        boardPen_->setup();
        // The pen in hand or at home lies above the card pressed last.
        o.pressed = [this](stage::Element&) {
            if (stage::Element* p = boardPen_->pens().pen(0); p && p->parent()) p->parent()->raiseToTop(p);
        };
    }
    for (const CardPenData::Circles& n : data_.circles) {
        CircleGroup g;
        g.prefix = n.prefix;
        g.pick = n.pick;
        g.total = n.total;
        g.trace = n.trace;
        for (stage::Element* item : needAll(g.prefix, 0, n.count)) {
            g.items.emplace_back(item);
            onClick(*item, [this](stage::Element& e) { toggleCircle(e); });
        }
        groups_.push_back(std::move(g));
    }
    // Only a screen with circle groups looks up `pen` and `kuang`. The pen is raised here once, so
    // take() can leave it in its place at each pick-up.
    if (!groups_.empty()) {
        stage::Element& p = need("pen");
        if (p.parent()) p.parent()->raiseToTop(&p);
        circler_.add(p, 0);  // penPoint
        circler_.wire([this](int k) { circler_.take(k, PenSet::Raise::Keep); });  // penChoose
        onClick(need("kuang"), [this](stage::Element&) { circler_.putDown(); });  // fangxia
    }
    NumberCards::reportMissing(*this, data_.cards, data_.cells);
    cards_.setup(data_.cards.labels, data_.cells.count, std::move(o));
    data_.check.reportMisfit(*this, data_.cells.count);
    data_.check.refuseUnmeetable(*this, data_.cards, data_.cells);
    refuseUnmeetableCircles();
}

void CardPenScreen::refuseUnmeetableCircles() const {
    for (const CardPenData::Circles& n : data_.circles) {
        const std::string& prefix = n.prefix;
        const int items = n.count, pick = n.pick, total = n.total, line = n.at.line;
        std::vector<std::string> named;
        for (int i = 0; i < items; ++i) named.push_back(prefix + std::to_string(i));
        // The sums below use find() without a null test, so a line with missing items must not get
        // that far.
        if (!refuseMissing(line, named)) continue;
        if (pick > items) {
            refuse(line, "'pick=" + std::to_string(pick) + "' of " + std::to_string(items) + " items can never be circled");
            continue;
        }
        // Some `pick` of the items must add up to the total: the sums reachable with k circled.
        std::vector<std::set<long long>> sums(static_cast<size_t>(pick) + 1);
        sums[0].insert(0);
        bool tooMany = false;
        for (const auto& name : named) {
            long long v = stage::textToInt(find(name)->text());
            // k runs downwards so that an item counts once: upwards, the item 1 would enter
            // sums[1] and then be added to itself in sums[2].
            for (int k = pick; k >= 1 && !tooMany; --k) {
                for (long long x : sums[static_cast<size_t>(k - 1)]) sums[static_cast<size_t>(k)].insert(x + v);
                // Past 100000 different sums the search is given up, and the line is accepted
                // without a proof either way.
                tooMany = sums[static_cast<size_t>(k)].size() > 100000;
            }
        }
        if (!tooMany && !sums[static_cast<size_t>(pick)].count(total))
            refuse(line, "no " + std::to_string(pick) + " of the items " + prefix + "0 to " + prefix +
                                std::to_string(items - 1) + " add up to " + std::to_string(total));
    }
}

void CardPenScreen::toggleCircle(stage::Element& item) {
    if (!circler_.inHand() || item.kind() != stage::Element::Kind::Clip) return;
    auto& c = static_cast<stage::Clip&>(item);
    // Any frame other than 1 goes back to 1, so a click always ends in one of the two states.
    c.gotoAndStop(c.currentFrame() == 1 ? 2 : 1);
}

bool CardPenScreen::circled(const std::string& item) const {
    stage::Element* e = find(item);
    return e && e->kind() == stage::Element::Kind::Clip && static_cast<stage::Clip*>(e)->currentFrame() == 2;
}

// Judges every group without stopping at the first failure, since each one's result is written out
// below. With no groups the result is true and the cells alone decide.
bool CardPenScreen::judgeCircles() {
    bool all = true;
    for (CircleGroup& g : groups_) {
        g.circledAtCheck.clear();
        for (auto& h : g.items)
            if (stage::Element* e = h.get(); e && circled(e->name())) g.circledAtCheck.push_back(e);
        // The count must match before the sum matters: for pick=3 and total=7, labels 1, 2 and 4
        // pass, but 3 and 4 alone fail and write the trace word, if there is one.
        if (static_cast<int>(g.circledAtCheck.size()) == g.pick) {
            long long sum = 0;  // labels are any text: wide enough that no sum overflows
            for (stage::Element* e : g.circledAtCheck) sum += stage::textToInt(e->text());
            g.met = sum == g.total;
        } else {
            if (!g.trace.empty()) debug(g.trace);
            g.met = false;
        }
        all = all && g.met;
    }
    // All results come first, then all counts: two groups might write true, false, 3, 2.
    for (const CircleGroup& g : groups_) debug(g.met ? "true" : "false");
    for (const CircleGroup& g : groups_) debug(std::to_string(g.circledAtCheck.size()));
    return all;
}

// Clears the circles by sending each clip to frame 1. The circling pen is left alone, so one in
// hand stays in hand.
void CardPenScreen::onRestart() {
    cards_.sendHome();
    if (boardPen_) boardPen_->restart();
    for (CircleGroup& g : groups_) {
        g.circledAtCheck.clear();
        for (auto& h : g.items)
            if (stage::Element* e = h.get(); e && e->kind() == stage::Element::Kind::Clip)
                static_cast<stage::Clip*>(e)->gotoAndStop(1);
    }
}

}  // namespace courseware
