// The freehand pens (background, board, masked) and the screens that carry them, on the real
// content, driven with the pointer: pick-up and follow, where strokes may start and go, ink that
// takes the pointer, restart, the masked pen's stacking and tray, and every pen scene solved with
// a pen in hand.
#include <functional>
#include <optional>

#include "screens/games/cardpen.h"
#include "screens/fillin/penfill.h"
#include "screens/play/penscreen.h"
#include "screens/play/rings.h"
#include "tests/support.h"

using courseware::CardPenScreen;
using courseware::FreehandPen;
using courseware::PenFillScreen;
using courseware::PenScreen;
using courseware::RingScreen;
using testing_support::Courseware;

namespace {

bool within(const stage::Element* e, const stage::Element* ancestor) {
    for (; e; e = e->parent())
        if (e == ancestor) return true;
    return false;
}

// A pen screen opened through the shell.
struct Page : Courseware {
    explicit Page(const std::string& path) { openScene(path); }

    const FreehandPen* pen() {
        if (auto* s = screen<PenFillScreen>()) return s->pen();
        if (auto* s = screen<PenScreen>()) return &s->pen();
        if (auto* s = screen<CardPenScreen>()) return s->boardPen();
        return nullptr;
    }
    stage::Ink& ink() { return *pen()->ink(); }
    size_t segments() { return ink().segments(); }
    stage::Element* root() { return screenRoot(); }
    int index(const std::string& name) { return root()->indexOf(el(name)); }
    int index(const stage::Element* e) { return root()->indexOf(e); }

    // Clicks a pen on its art (the middle of its box lies on its body) and lets a tick pass.
    void pick(const std::string& name) {
        clickEl(name);
        ticks(1);
    }
    // The pointer rests at the first point, presses, moves through the others a tick apart and
    // releases at the last one (or at `releaseAt`).
    void stroke(const std::vector<QPointF>& pts, std::optional<QPointF> releaseAt = {}) {
        move(pts.front());
        ticks(1);
        press(pts.front());
        for (size_t i = 1; i < pts.size(); ++i) {
            move(pts[i]);
            ticks(1);
        }
        release(releaseAt ? *releaseAt : pts.back());
    }
    // A horizontal stroke of `len` from p in steps of 20.
    void line(QPointF p, double len = 120) {
        std::vector<QPointF> pts;
        for (double d = 0; d <= len; d += 20) pts.push_back(p + QPointF(d, 0));
        stroke(pts);
    }
    // A point from which a horizontal band `len` long and `band` high lies wholly on `target`
    // itself (nothing else on top), the band centred on a pixel row.
    QPointF spot(const stage::Element* target, double len = 120, double band = 40, QRectF b = {}) {
        if (b.isNull()) b = target->bounds(nullptr);
        for (double y = b.top() + band / 2 + 4; y < b.bottom() - band / 2; y += 8)
            for (double x = b.left() + 4; x + len < b.right(); x += 8) {
                bool clear = true;
                for (double dy = -band / 2; dy <= band / 2 && clear; dy += 4)
                    for (double dx = 0; dx <= len && clear; dx += 4)
                        clear = stage->hitTest(QPointF(x + dx, y + dy)) == target;
                if (clear) return {std::floor(x) + 0.5, std::floor(y) + 0.5};
            }
        ADD_FAILURE() << "no free band on " << target->name();
        return b.center();
    }
    // Where this screen's pen draws: on `bg`, on the board, or on what shows inside `ss`.
    QPointF drawSpot(double len = 120, double band = 40) {
        switch (pen()->kind()) {
        case FreehandPen::Kind::Background:
            return spot(el("bg"), len, band);
        case FreehandPen::Kind::Board:
            return spot(el("mcBoard"), len, band);
        case FreehandPen::Kind::Masked:
            return spot(root(), len, band, el("ss")->bounds(nullptr));
        }
        return {};
    }
    QColor pixel(QPointF p) { return render().pixelColor(static_cast<int>(p.x()), static_cast<int>(p.y())); }
};

// Items of a circle group that meet its rule: `pick` of them adding up to its total.
std::vector<std::string> rightCircles(const CardPenScreen::CircleGroup& g) {
    std::vector<std::string> chosen;
    std::function<bool(size_t, int, int)> search = [&](size_t from, int left, int remaining) {
        if (left == 0) return remaining == 0;
        for (size_t i = from; i < g.items.size(); ++i) {
            chosen.push_back(g.items[i].get()->name());
            if (search(i + 1, left - 1, remaining - stage::textToInt(g.items[i].get()->text()))) return true;
            chosen.pop_back();
        }
        return false;
    };
    search(0, g.pick, g.total);
    return chosen;
}

const char* penOf(Page& p) {
    for (const char* n : {"mcPen1", "mcPen", "_pen", "pen"})
        if (p.el(n)) return n;
    return "";
}

}  // namespace

// ---- Pick-up and follow ------------------------------------------------------------------------

TEST(BackgroundPen, APickSendsThePensHomeRaisesThePenAndItFollowsThePointer) {
    Page p("menu/lession12/tiandi1");
    ASSERT_NE(p.pen(), nullptr);
    QPointF home1 = p.el("mcPen1")->pos(), home2 = p.el("mcPen2")->pos();
    p.pick("mcPen1");
    EXPECT_EQ(p.root()->children().back().get(), p.el("mcPen1")) << "raised above the ink and the copies";
    EXPECT_EQ(p.pen()->pens().chosen(), 1);
    p.move({400, 300});
    p.ticks(1);
    EXPECT_EQ(p.el("mcPen1")->pos(), QPointF(400, 300)) << "the tip at the pointer";
    EXPECT_EQ(p.segments(), 0u) << "the pick-up click draws nothing";
    p.pick("mcPen2");
    EXPECT_EQ(p.el("mcPen1")->pos(), home1);
    EXPECT_EQ(p.pen()->pens().chosen(), 2);
    p.move({420, 320});
    p.ticks(1);
    EXPECT_EQ(p.el("mcPen2")->pos(), QPointF(420, 320));
    EXPECT_NE(p.el("mcPen2")->pos(), home2);
    // A tile pressed with the pen in hand still makes a copy; both follow, the pen above it.
    QPointF tile = p.at("a0");
    p.move(tile);
    p.ticks(1);
    p.press(tile);
    p.move({700, 600});
    p.ticks(1);
    auto* s = p.screen<PenFillScreen>();
    ASSERT_EQ(s->fill()->copies()[0].size(), 1u);
    EXPECT_EQ(s->fill()->newest()->pos(), QPointF(700, 600));
    EXPECT_EQ(p.el("mcPen2")->pos(), QPointF(700, 600));
    EXPECT_GT(p.index("mcPen2"), p.index(s->fill()->copyLayer()));
    p.release({700, 600});
}

TEST(BoardPen, APickRaisesTheOnePenAndNothingPutsItDown) {
    Page p("menu/lession20/tiandi1");
    p.pick("mcPen");
    EXPECT_EQ(p.root()->children().back().get(), p.el("mcPen"));
    EXPECT_TRUE(p.pen()->inHand());
    p.clickEl("restart");
    p.move({500, 500});
    p.ticks(1);
    EXPECT_EQ(p.el("mcPen")->pos(), QPointF(500, 500)) << "restart leaves the pen in hand";
}

// ---- Where a stroke may start and go -----------------------------------------------------------

TEST(BackgroundPen, StrokesLiveOnlyWhereBgItselfTakesThePointer) {
    Page p("menu/lession12/tiandi1");
    QPointF a = p.drawSpot();
    p.line(a);
    EXPECT_EQ(p.segments(), 0u) << "no pen in hand: nothing is drawn";
    p.pick("mcPen1");
    p.move(a);
    p.ticks(1);
    p.move(a + QPointF(60, 0));
    EXPECT_EQ(p.segments(), 0u) << "moves with the button up draw nothing";
    p.line(a);
    size_t drawn = p.segments();
    EXPECT_EQ(drawn, 6u);
    // Off bg over a cell and back: nothing over the cell, then one segment joins the two points
    // (up and down: a number's boxes touch at their sides).
    QPointF cell = p.at("sb1"), above(cell.x(), cell.y() - 40), below(cell.x(), cell.y() + 40);
    ASSERT_EQ(p.stage->hitTest(above), p.el("bg"));
    ASSERT_EQ(p.stage->hitTest(below), p.el("bg"));
    p.stroke({above, cell, below});
    EXPECT_EQ(p.segments(), drawn + 1);
    EXPECT_TRUE(within(p.stage->hitTest(cell), &p.ink())) << "the joining segment lies over the cell";
    // A press on ink starts no stroke; a press beside it on bare bg does.
    drawn = p.segments();
    p.stroke({a + QPointF(60, 0), a + QPointF(60, 40), a + QPointF(60, 80)});
    EXPECT_EQ(p.segments(), drawn) << "the ink took the press";
    p.stroke({a + QPointF(0, 30), a + QPointF(40, 30)});
    EXPECT_EQ(p.segments(), drawn + 1);
}

TEST(BoardPen, AStrokeStartsOnTheBoardAndGoesAnywhereOverTheScreen) {
    Page p("menu/lession2/tiandi3");
    auto* s = p.screen<PenFillScreen>();
    QPointF board = p.drawSpot();
    p.line(board);
    EXPECT_EQ(p.segments(), 0u) << "before the pick-up nothing is drawn";
    p.pick("mcPen");
    // Presses on a tile or on the answer button start no stroke.
    QPointF tile = p.at("a6");
    p.stroke({tile, tile + QPointF(0, 200)});
    EXPECT_EQ(p.segments(), 0u);
    EXPECT_EQ(s->fill()->copies()[6].size(), 1u) << "the press still made a copy";
    // From the board over the cells to the tile shelf: drawn all the way.
    QPointF cell = p.el("sa1")->mapToWindow({0, 0});
    QPointF tile9 = p.at("a9");
    p.stroke({board, {700, cell.y()}, cell, {tile9.x(), 200}, tile9, tile9 + QPointF(0, -20)});
    EXPECT_EQ(p.segments(), 5u);
    EXPECT_TRUE(within(p.stage->hitTest(cell), &p.ink())) << "ink lies over the cell";
    // The ink takes the pointer over the tile: a press there makes no copy; beside it, one.
    p.stroke({tile9, tile9 + QPointF(0, 300)});
    EXPECT_TRUE(s->fill()->copies()[9].empty());
    EXPECT_EQ(p.segments(), 5u);
    testing_support::dragTile(p, tile9 + QPointF(20, 0), cell);
    ASSERT_EQ(s->fill()->copies()[9].size(), 1u);
    EXPECT_EQ(s->fill()->cellText(0, 1), "13");
    EXPECT_TRUE(within(p.stage->hitTest(cell), s->fill()->newest())) << "a copy lies above the ink";
    // A press on ink over the board starts no stroke.
    p.stroke({board, board + QPointF(0, 60)});
    EXPECT_EQ(p.segments(), 5u);
}

TEST(MaskedPen, StrokesGoWindowWideAndShowOnlyInsideTheDrawingArea) {
    Page p("menu/lession1/tiandi1");
    p.pick("_pen");
    QRectF area = p.el("ss")->bounds(nullptr);
    // Down from inside the paper to below it, past its lower edge.
    double x = 420.5, inside = area.bottom() - 40, outside = area.bottom() + 30;
    p.stroke({{x, inside - 40}, {x, inside}, {x, area.bottom() + 10}, {x, outside}});
    EXPECT_EQ(p.segments(), 3u);
    EXPECT_EQ(p.pixel({x, inside}), QColor(0xE84A4A));
    EXPECT_NE(p.pixel({x, outside - 5}), QColor(0xE84A4A)) << "ink outside the area is hidden";
    EXPECT_TRUE(within(p.stage->hitTest({x, inside}), &p.ink()));
    EXPECT_FALSE(within(p.stage->hitTest({x, outside - 5}), &p.ink())) << "hidden ink takes no pointer";
    // A press on a control starts a stroke too; restart clears the ink drawn during its click.
    QPointF restart = p.at("restart");
    p.move(restart);
    p.press(restart);
    p.move(restart + QPointF(5, 0));
    p.release(restart + QPointF(5, 0));
    EXPECT_EQ(p.segments(), 0u);
}

// ---- Ink colour and width at a drawn point ------------------------------------------------------

TEST(FreehandPens, EachPenDrawsInItsColourAndWidth) {
    struct Case {
        const char* scene;
        const char* pen;
        QRgb colour;
        int width;
    } cases[] = {
        {"menu/lession12/tiandi1", "mcPen1", 0xE84A4A, 25}, {"menu/lession12/tiandi1", "mcPen2", 0x3D8BE0, 25},
        {"menu/lession12/tiandi1", "mcPen3", 0x5BBF5A, 25}, {"menu/lession6/tiandi1", "mcPen1", 0xE84A4A, 20},
        {"menu/lession6/tiandi1", "mcPen2", 0xF0C419, 20},  {"menu/lession6/tiandi1", "mcPen3", 0x3D8BE0, 20},
        {"menu/lession6/tiandi1", "mcPen4", 0x5BBF5A, 20},  {"menu/lession6/tiandi1", "mcPen5", 0x9B6ADE, 20},
        {"menu/lession5/tiandi1", "mcPen", 0xE84A4A, 3},    // the single pen: red, not a colour by number
        {"menu/lession15/tiandi1", "mcPen1", 0xE84A4A, 3},  {"menu/lession15/tiandi2", "mcPen1", 0xE84A4A, 3},
        {"menu/lession2/tiandi3", "mcPen", 0xE84A4A, 3},    {"menu/lession2/tiandi4", "mcPen", 0xE84A4A, 3},
        {"menu/lession20/tiandi1", "mcPen", 0xE84A4A, 3},   {"menu/lession22/tiandi1", "_pen", 0x2B2B2B, 3},
        {"menu/lession22/tiandi2", "_pen", 0x2B2B2B, 3},    {"menu/lession24/tiandi1", "_pen", 0x2B2B2B, 3},
        {"menu/lession1/tiandi1", "_pen", 0xE84A4A, 10},
    };
    for (const auto& c : cases) {
        Page p(c.scene);
        ASSERT_NE(p.pen(), nullptr) << c.scene;
        QPointF a = p.drawSpot(120, c.width + 12);
        p.pick(c.pen);
        p.line(a);
        ASSERT_GT(p.segments(), 0u) << c.scene << " " << c.pen;
        QPointF mid = a + QPointF(60, 0);
        int full = c.width / 2 - 1, clear = c.width / 2 + 3;
        EXPECT_EQ(p.pixel(mid).rgb(), 0xFF000000 | c.colour) << c.scene << " " << c.pen;
        EXPECT_EQ(p.pixel(mid + QPointF(0, full)).rgb(), 0xFF000000 | c.colour) << c.scene << " " << c.pen;
        EXPECT_EQ(p.pixel(mid - QPointF(0, full)).rgb(), 0xFF000000 | c.colour) << c.scene << " " << c.pen;
        EXPECT_NE(p.pixel(mid + QPointF(0, clear)).rgb(), 0xFF000000 | c.colour) << c.scene << " " << c.pen;
        EXPECT_NE(p.pixel(mid - QPointF(0, clear)).rgb(), 0xFF000000 | c.colour) << c.scene << " " << c.pen;
    }
}

// ---- Restart -------------------------------------------------------------------------------------

TEST(FreehandPens, RestartClearsTheInkAndLeavesThePenAsEachScreenSays) {
    struct Case {
        const char* scene;
        bool following;  // the pen still in hand and following the pointer
        bool draws;      // a stroke on the drawing area draws afterwards
    } cases[] = {
        {"menu/lession12/tiandi1", false, true},  // pens home, the colour of the pen picked last kept
        {"menu/lession6/tiandi1", false, true},   {"menu/lession5/tiandi1", false, false},
        {"menu/lession15/tiandi1", true, true},   {"menu/lession15/tiandi2", true, true},
        {"menu/lession2/tiandi3", true, true},    {"menu/lession2/tiandi4", true, true},
        {"menu/lession20/tiandi1", true, true},   {"menu/lession22/tiandi1", true, true},
        {"menu/lession22/tiandi2", true, true},   {"menu/lession24/tiandi1", true, true},
        {"menu/lession1/tiandi1", true, true},
    };
    for (const auto& c : cases) {
        Page p(c.scene);
        ASSERT_NE(p.pen(), nullptr) << c.scene;
        const char* name = penOf(p);
        QPointF home = p.el(name)->pos();
        QPointF a = p.drawSpot();
        p.pick(name);
        int stacked = p.index(name);
        p.line(a);
        ASSERT_GT(p.segments(), 0u) << c.scene;
        p.clickEl("restart");
        EXPECT_EQ(p.segments(), 0u) << c.scene;
        EXPECT_EQ(p.pen()->pens().following(), c.following) << c.scene;
        EXPECT_EQ(p.index(name), stacked) << c.scene << ": restart keeps the stacking";
        p.move(a + QPointF(0, 10));
        p.ticks(1);
        EXPECT_EQ(p.el(name)->pos(), c.following ? a + QPointF(0, 10) : home) << c.scene;
        p.line(a);
        EXPECT_EQ(p.segments() > 0, c.draws) << c.scene;
        if (c.draws && !c.following) {
            EXPECT_EQ(p.pixel(a + QPointF(60, 0)).rgb(), 0xFFE84A4A) << c.scene << ": in the last pen's colour";
        }
    }
}

// ---- The masked pen's stacking and its tray --------------------------------------------------------

TEST(MaskedPen, EachPickUpSwapsThePenWithTheInkAndTheTrayPutsItBack) {
    Page p("menu/lession22/tiandi1");
    auto* s = p.screen<PenFillScreen>();
    stage::Element* pen = p.el("_pen");
    QPointF home = pen->pos();
    EXPECT_LT(p.index(pen), p.index(&p.ink()));
    const int expected[] = {+1, -1, +1};  // above the ink, below it, above it again
    for (int pick = 0; pick < 3; ++pick) {
        p.pick("_pen");
        EXPECT_EQ(p.index(pen), p.index(&p.ink()) + expected[pick]) << "pick " << pick + 1;
        EXPECT_TRUE(p.pen()->inHand());
        p.move({600, 450});
        p.ticks(1);
        EXPECT_EQ(pen->pos(), QPointF(600, 450));
        int stacked = p.index(pen);
        p.clickEl("kuang");
        EXPECT_EQ(pen->pos(), home) << "pick " << pick + 1;
        EXPECT_FALSE(p.pen()->inHand());
        EXPECT_FALSE(p.pen()->pens().following());
        EXPECT_EQ(p.index(pen), stacked) << "the put-down keeps the stacking place";
        p.clickEl("kuang");  // at home: nothing changes
        EXPECT_EQ(pen->pos(), home);
        EXPECT_EQ(p.index(pen), stacked);
    }
    EXPECT_LT(p.index(pen), p.index(s->fill()->copyLayer())) << "copies lie above the pen";
    // With the pen at home, pressing and moving anywhere draws nothing.
    p.line(p.drawSpot());
    EXPECT_EQ(p.segments(), 0u);
}

TEST(MaskedPen, TheExtraCellsOfEachScreen) {
    {  // Lesson 22, page 2: the try-out strip takes copies after the answer cells, never judged.
        Page p("menu/lession22/tiandi2");
        auto* s = p.screen<PenFillScreen>();
        p.pick("_pen");
        int strip = s->fill()->groupIndex("x");
        testing_support::dragTile(p, p.at("a4"), s->fill()->cell(strip, 3)->mapToWindow({0, 0}));
        EXPECT_EQ(s->fill()->cellText(strip, 3), "27");
        stage::Element* copy = s->fill()->recordOf(strip, 3);
        ASSERT_NE(copy, nullptr);
        QPointF from = copy->bounds(nullptr).center(), to = s->fill()->cell(0, 3)->mapToWindow({0, 0});
        p.move(from);
        p.ticks(1);
        p.press(from);
        p.move(to);
        p.release(to);
        EXPECT_EQ(s->fill()->cellText(strip, 3), "99") << "the copy left the strip";
        EXPECT_EQ(s->fill()->cellText(0, 3), "27");
    }
    {  // Lesson 22, page 1: the pen-work boxes take no copy; restart empties them.
        Page p("menu/lession22/tiandi1");
        auto* s = p.screen<PenFillScreen>();
        testing_support::dragTile(p, p.at("a0"), p.el("x4")->mapToWindow({0, 0}));
        EXPECT_EQ(p.el("x4")->text(), "99");
        p.el("x4")->setText("7");
        p.el("s12")->setText("7");
        p.clickEl("restart");
        EXPECT_EQ(p.el("x4")->text(), "99");
        EXPECT_EQ(p.el("s12")->text(), "99");
        EXPECT_EQ(s->fill()->copyLayer()->children().size(), 0u);
    }
    {  // Lesson 24: nothing touches its 42 pen-work boxes, restart included.
        Page p("menu/lession24/tiandi1");
        for (const char* box : {"x7", "z10", "c0", "v5", "b8"}) {
            ASSERT_NE(p.el(box), nullptr) << box;
            p.el(box)->setText("5");
        }
        p.clickEl("restart");
        for (const char* box : {"x7", "z10", "c0", "v5", "b8"}) EXPECT_EQ(p.el(box)->text(), "5") << box;
    }
}

// ---- Every stroke ends at the next release, also off the window --------------------------------------

TEST(FreehandPens, AReleaseOffTheWindowEndsTheStroke) {
    for (const char* scene : {"menu/lession12/tiandi1", "menu/lession2/tiandi3", "menu/lession22/tiandi1"}) {
        Page p(scene);
        QPointF a = p.drawSpot();
        p.pick(penOf(p));
        p.stroke({a, a + QPointF(40, 0)}, QPointF(-30, -30));
        EXPECT_FALSE(p.pen()->strokeOn()) << scene;
        size_t drawn = p.segments();
        EXPECT_EQ(drawn, 1u) << scene;
        for (double d = 0; d <= 100; d += 20) {
            p.move(a + QPointF(d, 20));
            p.ticks(1);
        }
        EXPECT_EQ(p.segments(), drawn) << scene << ": moves with the button up draw nothing";
    }
}

// ---- Ink never locks a child out of the frame's controls -------------------------------------------

TEST(FreehandPens, ControlsUnderInkStillTakeTheirPresses) {
    Page p("menu/lession2/tiandi3");
    auto* s = p.screen<PenFillScreen>();
    p.pick("mcPen");
    QPointF board = p.drawSpot(), da = p.at("da"), back = p.at("_back");
    p.stroke({board, {1000, 620}, da, da + QPointF(20, 10)});
    p.stroke({board + QPointF(0, 40), {400, 300}, back, back + QPointF(0, 15)});
    EXPECT_TRUE(within(p.stage->hitTest(board), &p.ink())) << "ink elsewhere takes the pointer";
    EXPECT_TRUE(within(p.stage->hitTest(da), p.el("da")));
    EXPECT_TRUE(within(p.stage->hitTest(back), p.el("_back")));
    p.clickEl("da");
    EXPECT_EQ(s->verdict(), "cuo") << "the answer button under ink judges";
    p.advance(4000);
    QPointF restart = p.at("restart");
    p.stroke({board + QPointF(0, 80), {300, 600}, restart, restart + QPointF(10, 0)});
    EXPECT_TRUE(within(p.stage->hitTest(restart), p.el("restart")));
    p.clickEl("restart");
    EXPECT_EQ(p.segments(), 0u) << "restart under ink cleared it";
}

// ---- Lesson 2, page 4: the sum check per row -----------------------------------------------------

TEST(BoardPen, Lesson2Page4JudgesEachRowBySum) {
    using Rows = std::vector<std::vector<std::string>>;
    const Rows right = {{"3", "7", "10"}, {"4", "6", "10"}, {"5", "8", "13"}, {"6", "9", "15"}};
    struct Case {
        Rows rows;
        const char* want;
    } cases[] = {
        {right, "dui"},
        {{{"7", "3", "10"}, {"6", "4", "10"}, {"8", "5", "13"}, {"9", "6", "15"}}, "dui"},  // addends swapped
        {{{"3", "7", "10"}, {"4", "6", "10"}, {"4", "8", "13"}, {"6", "9", "15"}}, "cuo"},  // 4 + 8 is not 13
        {{{"3", "99", "10"}, {"4", "6", "10"}, {"5", "8", "13"}, {"6", "9", "15"}}, "cuo"},  // an empty addend
        {{{"3", "7", "10"}, {"4", "6", "10"}, {"5", "8", "13"}, {"6", "9", "99"}}, "cuo"},  // an empty total
        {{{"3", "4", "7"}, {"4", "6", "10"}, {"5", "8", "13"}, {"6", "9", "15"}}, "cuo"},   // not the roof number
    };
    for (const auto& k : cases) {
        Page p("menu/lession2/tiandi4");
        auto* s = p.screen<PenFillScreen>();
        p.pick("mcPen");
        p.line(p.drawSpot());  // scratch work on the board never changes the verdict
        ASSERT_TRUE(testing_support::fillWith(p, *s, k.rows)) << k.rows[0][0];
        p.clickEl("da");
        EXPECT_EQ(s->verdict(), k.want) << k.rows[0][0] << k.rows[0][1] << " " << k.rows[2][0] << k.rows[2][1];
        p.advance(4000);
        if (&k == &cases[0]) {
            EXPECT_FALSE(p.el("a7")->visible()) << "both copies of 10 are totals: none is left for an addend";
        }
    }
}

// ---- The ring-circling screen ------------------------------------------------------------------

TEST(RingCircling, OnlyTheFourthRingAloneIsRight) {
    Page p("menu/lession16/tiandi3");
    auto* s = p.screen<RingScreen>();
    ASSERT_NE(s, nullptr);
    p.clickEl("quan1");
    EXPECT_FALSE(s->circled(1)) << "no pen in hand: nothing is circled";
    EXPECT_EQ(p.countLines("aa"), 0);
    p.pick("mcPen1");
    struct Case {
        std::vector<int> rings;
        const char* want;
    } cases[] = {{{4}, "dui"}, {{4, 4}, "dui"}, {{4, 1}, "cuo"}, {{2}, "cuo"}, {{}, "cuo"}, {{1, 2, 3}, "cuo"}};
    for (const auto& c : cases) {
        p.clearDebug();
        for (int r : c.rings) p.clickEl("quan" + std::to_string(r));
        EXPECT_EQ(p.countLines("aa"), static_cast<int>(c.rings.size()));
        for (int r : c.rings) EXPECT_EQ(p.el("quan" + std::to_string(r))->alpha(), 1.0);
        p.clickEl("da");
        EXPECT_EQ(s->verdict(), c.want) << c.rings.size();
        p.advance(4000);
        p.clickEl("restart");
        for (int r = 1; r <= 4; ++r) EXPECT_FALSE(s->circled(r));
        EXPECT_TRUE(s->penFollows()) << "restart leaves the pen in hand";
    }
    // A circled ring shows; one not circled is invisible.
    auto ringShows = [&] {
        QRectF b = p.el("quan4")->bounds(nullptr);
        QImage img = p.render();
        for (int x = static_cast<int>(b.center().x()); x < b.right(); ++x)
            if (img.pixel(x, static_cast<int>(b.center().y())) == 0xFFE84A4A) return true;
        return false;
    };
    EXPECT_FALSE(ringShows());
    p.clickEl("quan4");
    EXPECT_TRUE(ringShows());
}

// ---- Number cards with a pen ---------------------------------------------------------------------

TEST(CardsWithABoardPen, APressedCardComesAboveTheInkAndThePenAboveIt) {
    Page p("menu/lession2/lian1");
    auto* s = p.screen<CardPenScreen>();
    ASSERT_NE(s, nullptr);
    p.pick("mcPen");
    // A stroke from the board over two cards never pressed: the ink lies above them.
    QPointF board = p.drawSpot(), a0 = p.el("a0")->mapToWindow({0, 0}), a1 = p.el("a1")->mapToWindow({0, 0});
    p.stroke({board, {600, 480}, a0, a1});
    ASSERT_TRUE(within(p.stage->hitTest(a1), &p.ink()));
    // A press on that ink reaches the ink, not the card; one on the card's bare part drags it.
    testing_support::dragCard(p, *p.el("a1"), {700, 200});
    EXPECT_EQ(p.el("a1")->mapToWindow({0, 0}), a1) << "the ink took the press";
    p.move(a1 + QPointF(0, -30));
    p.ticks(1);
    p.press(a1 + QPointF(0, -30));
    EXPECT_EQ(p.root()->children().back().get(), p.el("mcPen")) << "the pen is raised after the card";
    EXPECT_EQ(p.index("a1"), p.index("mcPen") - 1);
    EXPECT_GT(p.index("a1"), p.index(&p.ink()));
    p.move(s->cards().cell(1)->mapToWindow({0, 0}) + QPointF(0, -50));
    p.release(s->cards().cell(1)->mapToWindow({0, 0}) + QPointF(0, -50));
    EXPECT_EQ(s->cards().cellText(1), "4");
    EXPECT_LT(p.index("a0"), p.index(&p.ink())) << "a card never pressed stays under the ink";
    // Restart: cards home, cells empty, ink gone; the pen still in hand draws at once.
    p.clickEl("restart");
    EXPECT_EQ(p.segments(), 0u);
    EXPECT_EQ(s->cards().cellText(1), "99");
    EXPECT_EQ(p.el("a1")->mapToWindow({0, 0}), a1);
    p.line(board);
    EXPECT_GT(p.segments(), 0u);
}

TEST(CardsWithCircling, CirclesAreJudgedByTheirCountAndSumWithTheCells) {
    const std::vector<std::string> key = {"18", "11", "7", "19", "11", "8"};
    struct Case {
        std::vector<std::string> mc, nc;
        bool cellsRight;
        const char* want;
        std::vector<const char*> traces;  // "bb" and "aa" when a group's count is wrong
    } cases[] = {
        {{"mc0", "mc1", "mc4"}, {"nc0", "nc1", "nc2", "nc4"}, true, "dui", {}},  // 1 + 1 + 5, 1 + 1 + 1 + 5
        {{"mc0", "mc1", "mc4"}, {"nc0", "nc1", "nc2", "nc4"}, false, "cuo", {}},
        {{"mc0", "mc2", "mc4"}, {"nc0", "nc1", "nc2", "nc4"}, true, "cuo", {}},  // 1 + 2 + 5 is not 7
        {{"mc0", "mc1", "mc2", "mc4"}, {"nc0", "nc1", "nc2", "nc4"}, true, "cuo", {"bb"}},  // four in mc
        {{"mc0", "mc1", "mc4"}, {"nc3", "nc4", "nc0"}, true, "cuo", {"aa"}},  // 2 + 5 + 1 is 8, but three
        {{}, {}, true, "cuo", {"bb", "aa"}},
    };
    for (const auto& c : cases) {
        Page p("menu/lession17/lian1");
        auto* s = p.screen<CardPenScreen>();
        ASSERT_NE(s, nullptr);
        p.clickEl("mc0");
        EXPECT_FALSE(s->circled("mc0")) << "no pen in hand: nothing is circled";
        p.pick("pen");
        if (c.cellsRight) {
            ASSERT_TRUE(testing_support::layCards(p, s->cards(), key));
        }
        for (const auto& group : {c.mc, c.nc})
            for (const auto& item : group) p.clickEl(item);
        p.clearDebug();
        p.clickEl("da");
        EXPECT_EQ(s->verdict(), c.want) << c.mc.size() << " " << c.nc.size();
        for (const char* t : {"bb", "aa"}) {
            bool traced = std::find_if(c.traces.begin(), c.traces.end(), [&](const char* x) { return std::string(x) == t; }) != c.traces.end();
            EXPECT_EQ(p.hasLine(t), traced) << t;
        }
        p.advance(4000);
    }
}

TEST(CardsWithCircling, ThePenCirclesAndUncirclesAndRestartClearsEveryCircle) {
    Page p("menu/lession17/lian1");
    auto* s = p.screen<CardPenScreen>();
    EXPECT_EQ(p.root()->children().back().get(), p.el("pen")) << "the pen lies on top from the start";
    QPointF home = p.el("pen")->pos();
    p.pick("pen");
    p.clickEl("mc3");
    EXPECT_TRUE(s->circled("mc3"));
    p.clickEl("mc3");
    EXPECT_FALSE(s->circled("mc3")) << "a second click uncircles";
    p.clickEl("nc5");
    p.clickEl("restart");
    EXPECT_FALSE(s->circled("nc5"));
    EXPECT_TRUE(s->circlingPenFollows()) << "restart leaves the pen in hand";
    p.clickEl("nc5");
    EXPECT_TRUE(s->circled("nc5")) << "the next click circles at once";
    // A dragged card moves at its own stacking place, under the pen.
    int card = p.index("a2");
    p.move(p.el("a2")->mapToWindow({0, 0}));
    p.ticks(1);
    p.press(p.el("a2")->mapToWindow({0, 0}));
    EXPECT_EQ(p.index("a2"), card);
    p.release(p.el("a2")->mapToWindow({0, 0}));
    // The tray puts the pen back; then items take no circles.
    p.clickEl("kuang");
    EXPECT_EQ(p.el("pen")->pos(), home);
    EXPECT_FALSE(s->circlingPenInHand());
    p.clickEl("mc0");
    EXPECT_FALSE(s->circled("mc0"));
}

// ---- Every pen scene, solved with a pen in hand -----------------------------------------------------

class PenScenes : public ::testing::TestWithParam<std::string> {};

TEST_P(PenScenes, SolvableByThePointerWithAPenInHandAndRightOnlyWhenRight) {
    Page p(GetParam());
    const char* name = penOf(p);
    ASSERT_STRNE(name, "") << "every pen screen has a pen";
    p.pick(name);
    if (p.pen()) {
        p.line(p.drawSpot());
        EXPECT_GT(p.segments(), 0u) << "the pen draws";
    }
    if (auto* s = p.screen<PenFillScreen>()) {
        for (int g = 0; g < s->fill()->groups(); ++g)
            for (int n = 0; n < s->fill()->cellsIn(g); ++n) EXPECT_EQ(s->fill()->cellText(g, n), "99") << "cells open empty";
        p.clickEl("da");
        EXPECT_EQ(s->verdict(), "cuo") << "the untouched screen is wrong";
        p.advance(4000);
        auto right = testing_support::rightFilling(*s, testing_support::tileLabels(p, *s));
        ASSERT_TRUE(testing_support::fillWith(p, *s, right)) << "the right filling can be laid with the pointer";
        p.clickEl("da");
        EXPECT_EQ(s->verdict(), "dui");
        p.advance(4000);
        // The copy in the last judged cell dragged off every cell: wrong again.
        for (int g = s->fill()->groups() - 1; g >= 0; --g)
            for (int n = s->fill()->cellsIn(g) - 1; n >= 0; --n)
                if (stage::Element* copy = s->fill()->recordOf(g, n); copy && s->fill()->params().groups[g].pass == 1) {
                    QPointF from = copy->bounds(nullptr).center();
                    p.move(from);
                    p.ticks(1);
                    p.press(from);
                    p.move({640, 700});
                    p.release({640, 700});
                    p.clickEl("da");
                    EXPECT_EQ(s->verdict(), "cuo");
                    return;
                }
        ADD_FAILURE() << "no judged cell held a copy";
    } else if (auto* s = p.screen<CardPenScreen>()) {
        p.clickEl("da");
        EXPECT_EQ(s->verdict(), "cuo") << "the untouched screen is wrong";
        p.advance(4000);
        ASSERT_TRUE(testing_support::layCards(p, s->cards(), s->rule().key)) << "the key can be laid with the pointer";
        std::string last;
        for (const auto& g : s->circleGroups()) {
            auto items = rightCircles(g);
            ASSERT_EQ(static_cast<int>(items.size()), g.pick) << "the group " << g.prefix << " can meet its rule";
            for (const auto& item : items) p.clickEl(item);
            last = items.back();
        }
        p.clickEl("da");
        EXPECT_EQ(s->verdict(), "dui");
        p.advance(4000);
        if (!last.empty()) {
            p.clickEl(last);  // one circle taken away
        } else {
            stage::Element* card = s->cards().cardOn(s->cards().cellCount() - 1);
            ASSERT_NE(card, nullptr);
            testing_support::dragCard(p, *card, {640, 40});
        }
        p.clickEl("da");
        EXPECT_EQ(s->verdict(), "cuo");
    } else if (auto* s = p.screen<RingScreen>()) {
        for (int r = 1; r <= 4; ++r)
            if (s->circled(r) != (r == 4)) p.clickEl("quan" + std::to_string(r));
        p.clickEl("da");
        EXPECT_EQ(s->verdict(), "dui");
        p.advance(4000);
        p.clickEl("quan1");
        p.clickEl("da");
        EXPECT_EQ(s->verdict(), "cuo");
    } else {
        ASSERT_NE(p.screen<PenScreen>(), nullptr);
        p.clickEl("da");
        p.advance(100);
        EXPECT_FALSE(p.hasLine("dui") || p.hasLine("cuo")) << "a pen screen judges nothing";
        EXPECT_EQ(p.el("feedback"), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Content, PenScenes,
                         ::testing::ValuesIn(testing_support::scenesOfKinds({"penfill", "pen", "rings", "cardpen"})),
                         [](const auto& info) {
                             std::string s = info.param;
                             for (char& ch : s)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return s;
                         });
