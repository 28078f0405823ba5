// The number card screens on the real content, driven with the pointer through the shell: the
// item-box drop, freeing, the cell that reads the card seen on it, holds that end at every release,
// every judgement form, the cells' verdict animations, and restart.
#include <map>

#include "screens/games/cards.h"
#include "tests/support.h"

using courseware::CardScreen;
using testing_support::Courseware;

namespace {

struct Cards : Courseware {
    CardScreen* s = nullptr;
    Cards(int lesson, const std::string& page) {
        startShell();
        openPath(lesson, page);
        s = screen<CardScreen>();
    }
    QPointF originOf(const std::string& name) const { return el(name)->mapToWindow(QPointF(0, 0)); }
    // Presses a card at its origin, drags it so that its origin comes to `to`, and releases there.
    void dragTo(int card, QPointF to) {
        QPointF from = originOf("a" + std::to_string(card));
        move(from);
        press(from);
        move((from + to) / 2);
        advance(42);
        move(to);
        release(to);
    }
    void dropOn(int card, int cell) { dragTo(card, originOf("b" + std::to_string(cell))); }
    std::string cell(int i) const { return s->cards.cellText(i); }
    std::string verdict() {
        clickEl("da");
        std::string v = s->check.R_W;
        advance(4000);
        return v;
    }
    // The cards a0.. by label, each label's cards in card order.
    std::multimap<std::string, int> byLabel() const {
        std::multimap<std::string, int> m;
        for (int i = 0; i < s->cards.aNum(); ++i) m.emplace(s->cards.card(i)->text(), i);
        return m;
    }
    // Lays labels on the cells b0.. in order, each with a card of that label not used yet; "99"
    // leaves a cell empty. False when the cards run out.
    bool lay(const std::vector<std::string>& labels) {
        auto cards = byLabel();
        for (size_t c = 0; c < labels.size(); ++c) {
            if (labels[c] == "99") continue;
            auto it = cards.find(labels[c]);
            if (it == cards.end()) return false;
            dropOn(it->second, static_cast<int>(c));
            cards.erase(it);
            if (cell(static_cast<int>(c)) != labels[c]) return false;
        }
        return true;
    }
};

std::vector<std::string> split(const std::string& s) { return stage::splitWords(s); }

}  // namespace

TEST(NumberCards, AReleasedCardSnapsOntoTheFirstCellWhoseOriginItsBoxHolds) {
    Cards c(2, "ketang1");
    ASSERT_NE(c.s, nullptr);
    stage::Element* a0 = c.el("a0");
    QRectF box = a0->bounds(nullptr);
    QPointF b0 = c.originOf("b0");
    // The card's box just holding the cell's origin at its right edge, then just missing it.
    QPointF hold(b0.x() - (box.right() - a0->x()) + 0.5, b0.y());
    c.dragTo(0, hold);
    EXPECT_EQ(c.cell(0), "1");
    EXPECT_EQ(a0->pos(), c.el("b0")->pos()) << "the card snaps onto the cell";
    c.dragTo(0, hold - QPointF(1, 0));
    EXPECT_EQ(c.cell(0), "99") << "the box no longer holds the origin: the card lies free";
    EXPECT_NE(a0->pos(), c.el("b0")->pos());
    EXPECT_EQ(c.s->cards.recordOf(0), nullptr);
}
