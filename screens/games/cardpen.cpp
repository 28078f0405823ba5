#include "screens/games/cardpen.h"

#include <set>

namespace courseware {

CardPenScreen::CardPenScreen(stage::SceneInstance& s) : BaseScreen(s), frame(*this), check(*this), circler(*this) {}

stage::DataSchema CardPenScreen::schema() {
    using V = stage::ValueSpec;
    stage::DataSchema d = frameSchema();
    NumberCards::declare(d);
    d.line("cards").prop("raise", V::yesno());
    CardCheck::declare(d);
    FreehandPen::declare(d);
    d.line("circles")
        .many()
        .arg(V::word())
        .arg(V::integer(1, 60))
        .requireArgs(2)
        .prop("pick", V::integer(0, 60), true)
        .prop("total", V::integer(-99999, 99999), true)
        .prop("trace", V::word());
    return d;
}

void CardPenScreen::setup() {
    frame.wire([this] { restartF(); }, [this] {
        check.panduan([this] {
            bool flag = rule.judge(*cards, *this);  // jisuan
            bool circles = quanDui();
            return flag && circles;
        });
    });
    CardOptions o;
    o.raise = dataSwitch(data("cards"), "raise", true);
    if (!data("pen").kind.empty()) {
        pen = FreehandPen::fromData(*this);
        pen->setup();
        // The pen in hand or at home lies above the card pressed last.
        o.pressed = [this](stage::Element&) {
            if (stage::Element* p = pen->pens().pen(0); p && p->parent()) p->parent()->raiseToTop(p);
        };
    }
    for (const stage::Node* n : dataAll("circles")) {
        CircleGroup g;
        g.prefix = n->args[0].text;
        g.pick = dataInt(*n, "pick", 0);
        g.total = dataInt(*n, "total", 0);
        g.trace = dataText(*n, "trace");
        for (stage::Element* item : needAll(g.prefix, 0, dataArgInt(*n, 1, 0))) {
            g.items.emplace_back(item);
            onClick(*item, [this](stage::Element& e) { quan(e); });
        }
        groups.push_back(std::move(g));
    }
    if (!groups.empty()) {
        stage::Element& p = need("pen");
        if (p.parent()) p.parent()->raiseToTop(&p);
        circler.add(p, 0);  // penPoint
        circler.wire([this](int k) { circler.take(k, PenSet::Raise::Keep); });               // penChoose
        onClick(need("kuang"), [this](stage::Element&) { circler.putDown(); });              // fangxia
    }
    NumberCards::Data d = NumberCards::read(*this);
    cards = std::make_unique<NumberCards>(*this, std::move(o));
    cards->setup(d.labels, d.bNum);
    rule = CardCheck::read(*this, d.bNum);
    rule.refuseUnmeetable(*this, d);
    refuseUnmeetableCircles();
}

void CardPenScreen::refuseUnmeetableCircles() const {
    for (const stage::Node* n : dataAll("circles")) {
        std::string prefix = n->args[0].text;
        int items = dataArgInt(*n, 1, 0), pick = dataInt(*n, "pick", 0), total = dataInt(*n, "total", 0);
        std::vector<std::string> named;
        for (int i = 0; i < items; ++i) named.push_back(prefix + std::to_string(i));
        if (!refuseMissing(n->line, named)) continue;
        if (pick > items) {
            refuse(n->line, "'pick=" + std::to_string(pick) + "' of " + std::to_string(items) + " items can never be circled");
            continue;
        }
        // Some `pick` of the items must add up to the total: the sums reachable with k circled.
        std::vector<std::set<long long>> sums(static_cast<size_t>(pick) + 1);
        sums[0].insert(0);
        bool tooMany = false;
        for (const auto& name : named) {
            long long v = stage::textToInt(find(name)->text());
            for (int k = pick; k >= 1 && !tooMany; --k) {
                for (long long x : sums[static_cast<size_t>(k - 1)]) sums[static_cast<size_t>(k)].insert(x + v);
                tooMany = sums[static_cast<size_t>(k)].size() > 100000;
            }
        }
        if (!tooMany && !sums[static_cast<size_t>(pick)].count(total))
            refuse(n->line, "no " + std::to_string(pick) + " of the items " + prefix + "0 to " + prefix +
                                std::to_string(items - 1) + " add up to " + std::to_string(total));
    }
}

void CardPenScreen::quan(stage::Element& item) {
    if (!circler.isPen || item.kind() != stage::Element::Kind::Clip) return;
    auto& c = static_cast<stage::Clip&>(item);
    c.gotoAndStop(c.currentFrame() == 1 ? 2 : 1);
}

bool CardPenScreen::circled(const std::string& item) const {
    stage::Element* e = find(item);
    return e && e->kind() == stage::Element::Kind::Clip && static_cast<stage::Clip*>(e)->currentFrame() == 2;
}

bool CardPenScreen::quanDui() {
    bool all = true;
    for (CircleGroup& g : groups) {
        g.arr.clear();
        for (auto& h : g.items)
            if (stage::Element* e = h.get(); e && circled(e->name())) g.arr.push_back(e);
        if (static_cast<int>(g.arr.size()) == g.pick) {
            long long sum = 0;  // labels are any text: wide enough that no sum overflows
            for (stage::Element* e : g.arr) sum += stage::textToInt(e->text());
            g.flag = sum == g.total;
        } else {
            if (!g.trace.empty()) debug(g.trace);
            g.flag = false;
        }
        all = all && g.flag;
    }
    for (const CircleGroup& g : groups) debug(g.flag ? "true" : "false");
    for (const CircleGroup& g : groups) debug(std::to_string(g.arr.size()));
    return all;
}

void CardPenScreen::restartF() {
    cards->restartF();
    if (pen) pen->restart();
    for (CircleGroup& g : groups) {
        g.arr.clear();
        for (auto& h : g.items)
            if (stage::Element* e = h.get(); e && e->kind() == stage::Element::Kind::Clip)
                static_cast<stage::Clip*>(e)->gotoAndStop(1);
    }
}

}  // namespace courseware
