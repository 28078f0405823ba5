// The list fill-in screens: tile copies dropped into the cells b0.. by the item-box test (the copy's
// box must hold the cell's origin), on the real content and on one small fixture.
#include "screens/fillin/tilefill.h"
#include "tests/support.h"

using courseware::TileFillScreen;
using testing_support::Courseware;

namespace {

// Drives a list screen: copies made from tiles and released with their origin at a point.
struct ListDriver {
    stage::Headless& h;
    TileFillScreen* s;
    stage::Element* el(const std::string& n) const { return h.find(n); }
    QPointF originOf(const std::string& n) const { return el(n)->mapToWindow(QPointF(0, 0)); }
    std::string cell(int n) const { return s->fill()->cellText(0, n); }
    // Presses tile t, lets its copy follow the pointer to `to` and releases there; the new copy.
    stage::Element* drop(int t, QPointF to) {
        QPointF at = el("a" + std::to_string(t))->bounds(nullptr).center();
        h.move(at);
        h.press(at);
        h.advance(42);
        h.move(to);
        h.advance(42);
        h.release(to);
        const auto& list = s->fill()->copies()[static_cast<size_t>(t)];
        return list.empty() ? nullptr : list.back().get();
    }
    void drag(stage::Element* copy, QPointF to) {
        QPointF from = copy->mapToWindow(QPointF(0, 0));
        h.move(from);
        h.press(from);
        h.move(to);
        h.release(to);
    }
    // How far a copy of tile t reaches right of its origin, as shown.
    double reach(int t) {
        stage::Element* probe = drop(t, QPointF(640, 690));
        double r = probe->bounds(nullptr).right() - probe->mapToWindow(QPointF(0, 0)).x();
        h.clickOn("restart");
        return r;
    }
};

struct OnShell : Courseware {
    TileFillScreen* s = nullptr;
    OnShell(int lesson, const std::string& page) {
        startShell();
        openPath(lesson, page);
        s = screen<TileFillScreen>();
    }
    ListDriver d() { return ListDriver{*this, s}; }
};

}  // namespace

TEST(ListFill, TheCopysBoxMustHoldTheCellsOriginNotTheOtherWayRound) {
    OnShell c(19, "lian1");  // copies at scale 1.4 over cells at scale 1.4
    ASSERT_NE(c.s, nullptr);
    ListDriver d = c.d();
    double reach = d.reach(0);
    QPointF b0 = d.originOf("b0"), b1 = d.originOf("b1");
    double cellHalf = c.el("b1")->bounds(nullptr).right() - b1.x();
    ASSERT_GT(cellHalf, reach + 1) << "the cell's box reaches further than the copy's";

    stage::Element* copy = d.drop(0, QPointF(b0.x() - reach + 0.5, b0.y()));
    EXPECT_EQ(d.cell(0), "69") << "the copy's box just holds b0's origin";
    EXPECT_EQ(copy->pos(), c.el("b0")->pos());
    EXPECT_EQ(c.s->fill()->recordOf(0, 0), copy);

    // The copy's origin inside b1's box, while its box just misses b1's origin: no drop.
    QPointF miss(b1.x() - reach - 0.5, b1.y());
    ASSERT_TRUE(c.el("b1")->bounds(nullptr).contains(miss));
    copy = d.drop(0, miss);
    EXPECT_EQ(d.cell(1), "99");
    EXPECT_EQ(copy->mapToWindow(QPointF(0, 0)), miss) << "the copy lies where it was released";
    EXPECT_EQ(c.s->fill()->recordOf(0, 1), nullptr);
}

TEST(ListFill, ACopyHoldingTwoCellOriginsLandsOnTheLowerNumbered) {
    stage::Headless h(courseware::registerKinds, testing_support::fixtureDir());
    h.load("listpair");
    ListDriver d{h, testing_support::screenIn<TileFillScreen>(h.top())};
    ASSERT_NE(d.s, nullptr);
    QPointF between = (d.originOf("b1") + d.originOf("b2")) / 2;
    stage::Element* copy = d.drop(1, between);
    double reach = copy->bounds(nullptr).right() - copy->mapToWindow(QPointF(0, 0)).x();
    ASSERT_GT(reach, d.originOf("b2").x() - between.x()) << "released, the box held both origins";
    EXPECT_EQ(d.cell(1), "7");
    EXPECT_EQ(d.cell(2), "99");
    EXPECT_EQ(d.cell(0), "99");
    EXPECT_EQ(copy->pos(), d.el("b1")->pos());
}

TEST(ListFill, EachScreensCopyLimitHidesItsTileAndRestartGivesItBack) {
    struct Case {
        int lesson;
        const char* page;
        int tile;
        int limit;
    } cases[] = {{19, "lian1", 0, 3}, {21, "lian1", 4, 2}, {24, "lian1", 0, 2}, {4, "lian1", 9, 3}, {4, "tiandi4", 13, 3}};
    for (const auto& k : cases) {
        OnShell c(k.lesson, k.page);
        ASSERT_NE(c.s, nullptr) << k.lesson << " " << k.page;
        ListDriver d = c.d();
        std::string tile = "a" + std::to_string(k.tile);
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < k.limit; ++i) {
                EXPECT_TRUE(c.el(tile)->visible()) << k.lesson << " " << k.page << " copy " << i + 1;
                d.drop(k.tile, QPointF(640, 690 - 10 * i));
            }
            EXPECT_FALSE(c.el(tile)->visible()) << k.lesson << " " << k.page << " hides at " << k.limit;
            c.clickEl("restart");
            EXPECT_TRUE(c.el(tile)->visible());
            EXPECT_TRUE(c.s->fill()->copies()[static_cast<size_t>(k.tile)].empty());
        }
    }
}

TEST(ListFill, CopiesMoveBetweenCellsAndACellReadsTheCopySeenOnIt) {
    OnShell c(24, "lian1");
    ASSERT_NE(c.s, nullptr);
    ListDriver d = c.d();
    stage::Element* first = d.drop(3, d.originOf("b0"));  // "41"
    EXPECT_EQ(d.cell(0), "41");
    d.drag(first, d.originOf("b2"));
    EXPECT_EQ(d.cell(0), "99");
    EXPECT_EQ(d.cell(2), "41");
    EXPECT_EQ(c.s->fill()->recordOf(0, 0), nullptr);
    EXPECT_EQ(c.s->fill()->recordOf(0, 2), first);
    // A second copy on the same cell covers the first; taken away, the first counts again.
    stage::Element* second = d.drop(1, d.originOf("b2"));  // "31"
    EXPECT_EQ(d.cell(2), "31");
    d.drag(second, QPointF(640, 600));
    EXPECT_EQ(d.cell(2), "41");
    EXPECT_EQ(c.s->fill()->recordOf(0, 2), first);
    d.drag(first, QPointF(300, 600));
    EXPECT_EQ(d.cell(2), "99");
    // All cells right but the labels of two swapped: wrong.
    for (auto [tile, cell] : std::vector<std::pair<int, int>>{{0, 0}, {3, 1}, {5, 2}, {1, 3}, {4, 4}, {2, 5}})
        d.drop(tile, d.originOf("b" + std::to_string(cell)));
    c.clickEl("da");
    EXPECT_EQ(c.s->verdict(), "cuo");
    c.advance(4000);
}

TEST(ListFill, Lesson4Page4KeepsItsTextAndWiresOnlyThePageBackButton) {
    Courseware c;
    courseware::Shell* started = c.startShell();
    ASSERT_NE(started, nullptr);
    auto& shell = *started;
    c.openPath(4, "tiandi3");
    c.clearSounds();
    c.clickEl("g4");  // the page chain leads here
    c.advance(100);
    auto* s = c.screen<TileFillScreen>();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(c.screenRoot()->scene()->def().path, "menu/lession4/tiandi4");
    for (const auto& l : c.soundLog()) EXPECT_NE(l, "play title_sond") << "no entry narration";
    stage::Element* txt = c.screenRoot()->child("txt");
    ASSERT_NE(txt, nullptr);
    std::string before = txt->text();
    ListDriver d{c, s};
    d.drop(7, d.originOf("b0"));
    c.clickEl("title_btn");  // the plain toggle writes no "aa"
    EXPECT_EQ(c.countLines("aa"), 0);
    c.clickEl("restart");
    c.clickEl("da");
    c.advance(4000);
    EXPECT_EQ(txt->text(), before) << "no code writes the placed text field";
    c.clickEl("g2");  // placed, not wired
    c.advance(100);
    EXPECT_EQ(c.screenRoot()->scene()->def().path, "menu/lession4/tiandi4");
    c.clickEl("g3");
    c.advance(100);
    EXPECT_EQ(shell.field(courseware::Field::tiandiID), 3);
    EXPECT_EQ(c.screenRoot()->scene()->def().path, "menu/lession4/tiandi3");
}

TEST(ListFill, EachPracticeScreenOpensFromItsContentsMenuWithItsWelcome) {
    for (int lesson : {4, 19, 21, 24}) {
        Courseware c;
        c.startShell();
        c.openPath(lesson, "caidan");
        c.advance(4500);  // the doors have opened
        c.clearSounds();
        c.clickEl("a4");
        c.advance(100);
        ASSERT_NE(c.screen<TileFillScreen>(), nullptr) << lesson;
        EXPECT_EQ(c.screenRoot()->scene()->def().path, "menu/lession" + std::to_string(lesson) + "/lian1");
        auto sounds = c.soundLog();
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), "play title_sond"), sounds.end()) << lesson;
        EXPECT_EQ(c.screen<TileFillScreen>()->fill()->params().rule, courseware::DropRule::ItemBox) << lesson;
    }
}
