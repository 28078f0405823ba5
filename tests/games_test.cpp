// The small games on their real scenes, opened through the shell and played with the pointer:
// line matching with the glow mark, the dot path, the sorting screen and the dice.
#include <QImage>
#include <functional>
#include <set>

#include "screens/games/dice.h"
#include "screens/games/dotpath.h"
#include "screens/games/matching.h"
#include "screens/games/sorting.h"
#include "tests/support.h"

using courseware::DiceScreen;
using courseware::DotPathScreen;
using courseware::LineMatchScreen;
using courseware::SortingScreen;
using testing_support::Courseware;

namespace {

// Opens "menu/lession<N>/<page>" through the shell.
template <class T>
T* open(Courseware& c, int lesson, const std::string& page) {
    c.startShell();
    c.openPath(lesson, page);
    return c.screen<T>();
}

// The scene file the shell shows now.
std::string shownScene(const Courseware& c) {
    stage::Clip* r = c.screenRoot();
    return r && r->scene() ? r->scene()->def().sourceFile : std::string();
}

// The verdict of a press on da: "dui", "cuo", or "" when nothing judged; the movie runs out.
std::string verdict(Courseware& c) {
    c.clearDebug();
    c.clickEl("da");
    std::string v = c.hasLine("dui") ? "dui" : c.hasLine("cuo") ? "cuo" : "";
    c.advance(4000);
    return v;
}

bool glows(const stage::Element* e) { return e && e->glow().has_value(); }

bool isRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; }

// ---- line matching ------------------------------------------------------------------------

struct MatchScene {
    int lesson;
    const char* page;
    int pairs;
};
const MatchScene kMatchScenes[] = {
    {1, "tiandi2", 4}, {16, "lian1", 5}, {16, "tiandi1", 5}, {16, "tiandi2", 4}, {6, "tiandi2", 8}};

std::string mc(int k) { return "mc" + std::to_string(k); }
std::string nc(int k) { return "nc" + std::to_string(k); }

// Joins two items by clicking them one after the other.
void join(Courseware& c, const std::string& first, const std::string& second) {
    c.clickEl(first);
    c.clickEl(second);
}

bool anyGlow(const Courseware& c, int n) {
    for (int k = 1; k <= n; ++k)
        if (glows(c.el(mc(k))) || glows(c.el(nc(k)))) return true;
    return false;
}

}  // namespace

class LineMatchScreens : public ::testing::TestWithParam<MatchScene> {};

TEST_P(LineMatchScreens, SolvedByThePointerAndEveryPairCounts) {
    const MatchScene& m = GetParam();
    Courseware c;
    auto* s = open<LineMatchScreen>(c, m.lesson, m.page);
    ASSERT_NE(s, nullptr) << m.page;
    ASSERT_EQ(s->pairs(), m.pairs);
    // The line layers lie above every placed element, spm1..spmN then spn1..spnN.
    const auto& kids = c.screenRoot()->children();
    ASSERT_GE(kids.size(), static_cast<size_t>(2 * m.pairs));
    size_t first = kids.size() - static_cast<size_t>(2 * m.pairs);
    for (size_t k = 0; k < static_cast<size_t>(m.pairs); ++k) {
        EXPECT_EQ(kids[first + k]->name(), "spm" + std::to_string(k + 1));
        EXPECT_EQ(kids[first + static_cast<size_t>(m.pairs) + k]->name(), "spn" + std::to_string(k + 1));
    }
    for (const auto& l : c.debugLines()) EXPECT_EQ(l.find(".scene"), std::string::npos) << l;
    // Every pair but the last two, either column first; the last two crossed: wrong.
    for (int k = 1; k <= m.pairs - 2; ++k) k % 2 ? join(c, mc(k), nc(k)) : join(c, nc(k), mc(k));
    join(c, mc(m.pairs - 1), nc(m.pairs));
    join(c, nc(m.pairs - 1), mc(m.pairs));
    EXPECT_EQ(s->lines().size(), static_cast<size_t>(m.pairs));
    EXPECT_EQ(verdict(c), "cuo");
    // Re-joined right, each new line replacing the crossed one at its second item.
    join(c, mc(m.pairs - 1), nc(m.pairs - 1));
    join(c, nc(m.pairs), mc(m.pairs));
    EXPECT_EQ(s->lines().size(), static_cast<size_t>(m.pairs));
    EXPECT_FALSE(anyGlow(c, m.pairs));
    EXPECT_EQ(verdict(c), "dui");
    EXPECT_TRUE(c.el("da")->enabled()) << "da is back after the movie";
}

INSTANTIATE_TEST_SUITE_P(Games, LineMatchScreens, ::testing::ValuesIn(kMatchScenes),
                         [](const ::testing::TestParamInfo<MatchScene>& i) {
                             return "lesson" + std::to_string(i.param.lesson) + "_" + i.param.page;
                         });

TEST(LineMatch, JoinRejoinReplaceAndTheGlowOnThePendingEnd) {
    Courseware c;
    auto* s = open<LineMatchScreen>(c, 1, "tiandi2");
    ASSERT_NE(s, nullptr);
    // Join: the first item glows and waits; the second finishes the line in the first's layer.
    c.clickEl("mc1");
    EXPECT_TRUE(glows(c.el("mc1")));
    EXPECT_EQ(s->pendingEnd(), c.el("mc1"));
    EXPECT_TRUE(s->nextClickFinishes(LineMatchScreen::NC));
    c.clickEl("nc1");
    EXPECT_FALSE(anyGlow(c, 4)) << "no item glows after a finish";
    EXPECT_EQ(s->pendingEnd(), nullptr);
    EXPECT_EQ(s->layer({LineMatchScreen::MC, 1}).segments(), 1u);
    EXPECT_EQ(s->layer({LineMatchScreen::NC, 1}).segments(), 0u);
    EXPECT_TRUE(s->joinedRight(1));

    // Re-join mc1: its line vanishes at the click ("aa"), then it joins nc2.
    c.clearDebug();
    c.clickEl("mc1");
    EXPECT_TRUE(c.hasLine("aa"));
    EXPECT_EQ(s->layer({LineMatchScreen::MC, 1}).segments(), 0u);
    EXPECT_FALSE(s->joinedRight(1));
    EXPECT_TRUE(s->lines().empty());
    c.clickEl("nc2");
    EXPECT_EQ(s->layer({LineMatchScreen::MC, 1}).segments(), 1u);
    EXPECT_FALSE(s->joinedRight(2)) << "the result is stored under the second item";

    // Replace: a new line at nc2 takes away mc1-nc2; mc1 is free again.
    c.clearDebug();
    join(c, "nc2", "mc2");
    EXPECT_FALSE(c.hasLine("aa")) << "the click in column nc writes nothing";
    ASSERT_EQ(s->lines().size(), 1u);
    EXPECT_EQ(s->layer({LineMatchScreen::MC, 1}).segments(), 0u);
    EXPECT_EQ(s->layer({LineMatchScreen::NC, 2}).segments(), 1u);
    EXPECT_TRUE(s->joinedRight(2));
    EXPECT_EQ(s->lines()[0].start, (LineMatchScreen::End{LineMatchScreen::NC, 2}));

    // The finishing click's item had a line: [mc3, nc3] goes when nc3 ends a line from mc4.
    join(c, "mc3", "nc3");
    EXPECT_TRUE(s->joinedRight(3));
    join(c, "mc4", "nc3");
    EXPECT_FALSE(s->joinedRight(3));
    EXPECT_EQ(s->layer({LineMatchScreen::MC, 3}).segments(), 0u);
    EXPECT_EQ(s->layer({LineMatchScreen::MC, 4}).segments(), 1u);
    EXPECT_EQ(s->lines().size(), 2u);

    // Two clicks in one column draw nothing: the glow moves, the second item's line goes.
    c.clickEl("nc1");
    c.clickEl("nc2");
    EXPECT_FALSE(glows(c.el("nc1")));
    EXPECT_TRUE(glows(c.el("nc2")));
    EXPECT_EQ(s->layer({LineMatchScreen::NC, 2}).segments(), 0u);
    EXPECT_EQ(s->lines().size(), 1u);
    EXPECT_EQ(s->pendingEnd(), c.el("nc2"));
    c.clickEl("mc1");
    EXPECT_EQ(s->layer({LineMatchScreen::NC, 2}).segments(), 1u);
    EXPECT_FALSE(s->joinedRight(1));
}

TEST(LineMatch, AnswerCheckCases) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> clicks;
        const char* want;
    } cases[] = {
        {"all right, mc first", {{"mc1", "nc1"}, {"mc2", "nc2"}, {"mc3", "nc3"}, {"mc4", "nc4"}}, "dui"},
        {"all right, mixed order and columns", {{"nc3", "mc3"}, {"mc1", "nc1"}, {"nc4", "mc4"}, {"nc2", "mc2"}}, "dui"},
        {"one crossed pair", {{"mc1", "nc2"}, {"mc2", "nc1"}, {"mc3", "nc3"}, {"mc4", "nc4"}}, "cuo"},
        {"three of four", {{"mc1", "nc1"}, {"mc2", "nc2"}, {"mc3", "nc3"}}, "cuo"},
        {"no lines", {}, "cuo"},
        {"all joined, then one item clicked",
         {{"mc1", "nc1"}, {"mc2", "nc2"}, {"mc3", "nc3"}, {"mc4", "nc4"}, {"nc2", ""}},
         "cuo"},
        {"a pair joined twice over",
         {{"mc1", "nc1"}, {"nc1", "mc1"}, {"mc2", "nc2"}, {"mc3", "nc3"}, {"mc4", "nc4"}},
         "dui"},
    };
    for (const auto& k : cases) {
        Courseware c;
        auto* s = open<LineMatchScreen>(c, 1, "tiandi2");
        ASSERT_NE(s, nullptr);
        for (const auto& [a, b] : k.clicks) {
            c.clickEl(a);
            if (!b.empty()) c.clickEl(b);
        }
        EXPECT_EQ(verdict(c), k.want) << k.what;
    }
}

TEST(LineMatch, RestartWhileAnItemWaitsAndDuringTheMovie) {
    Courseware c;
    auto* s = open<LineMatchScreen>(c, 16, "tiandi1");
    ASSERT_NE(s, nullptr);
    for (int k = 1; k <= 5; ++k) join(c, mc(k), nc(k));
    c.clickEl("nc3");  // nc3's line goes, nc3 waits
    c.clickEl("da");
    EXPECT_FALSE(c.el("da")->enabled());
    c.clickEl("restart");
    EXPECT_FALSE(anyGlow(c, 5));
    EXPECT_EQ(s->pendingEnd(), nullptr);
    EXPECT_TRUE(s->lines().empty());
    for (int k = 1; k <= 5; ++k) {
        EXPECT_FALSE(s->joinedRight(k));
        EXPECT_EQ(s->layer({LineMatchScreen::MC, k}).segments(), 0u);
        EXPECT_EQ(s->layer({LineMatchScreen::NC, k}).segments(), 0u);
    }
    EXPECT_FALSE(c.el("da")->enabled()) << "restart leaves a playing movie alone";
    c.advance(4000);
    EXPECT_TRUE(c.el("da")->enabled());
    // The next click starts a new line rather than finishing one.
    c.clickEl("mc2");
    EXPECT_TRUE(glows(c.el("mc2")));
    EXPECT_EQ(s->layer({LineMatchScreen::NC, 3}).segments(), 0u);
}

TEST(LineMatch, TheLineIsRedAndTwoWideTheGlowRedAroundThePendingEnd) {
    Courseware c;
    auto* s = open<LineMatchScreen>(c, 1, "tiandi2");
    ASSERT_NE(s, nullptr);
    // mc3 and nc2 stand on one row: their line runs level between their dots.
    QPointF a = c.el("mc3")->mapToWindow(QPointF(0, 0)), b = c.el("nc2")->mapToWindow(QPointF(0, 0));
    ASSERT_DOUBLE_EQ(a.y(), b.y());
    QImage before = c.render(1280, 720);
    join(c, "mc3", "nc2");
    c.move(QPointF(640, 690));  // no hover
    QImage after = c.render(1280, 720);
    int mx = static_cast<int>((a.x() + b.x()) / 2), y = static_cast<int>(a.y());
    EXPECT_TRUE(isRed(after.pixel(mx, y)) || isRed(after.pixel(mx, y - 1)));
    for (int dy : {-3, 3}) EXPECT_EQ(after.pixel(mx, y + dy), before.pixel(mx, y + dy)) << "width 2: nothing 3 px off";
    // The glow: red just outside the waiting card, gone after the finish.
    c.clickEl("mc1");
    c.move(QPointF(640, 690));
    QImage glowing = c.render(1280, 720);
    QRectF box = c.el("mc1")->bounds(nullptr);
    QPoint outside(static_cast<int>(box.left()) - 4, static_cast<int>(box.center().y()));
    QRgb g = glowing.pixel(outside), plain = before.pixel(outside);
    EXPECT_GT(qRed(g) - qGreen(g), qRed(plain) - qGreen(plain) + 40) << "the glow reddens the card's surroundings";
    c.clickEl("nc1");
    c.move(QPointF(640, 690));
    EXPECT_EQ(c.render(1280, 720).pixel(outside), plain);
    // A click on mc3's dot, where its line lies, is mc3's.
    c.clearDebug();
    c.click(a);
    EXPECT_TRUE(c.hasLine("aa"));
    EXPECT_TRUE(glows(c.el("mc3")));
}

TEST(LineMatch, PageButtonsLoadTheirPages) {
    struct Case {
        int lesson;
        const char* page;
        const char* button;
        const char* loads;
    } cases[] = {{16, "tiandi1", "g2", "lession16/tiandi2.scene"},
                 {16, "tiandi2", "g1", "lession16/tiandi1.scene"},
                 {16, "tiandi2", "g2", "lession16/tiandi2.scene"},
                 {6, "tiandi2", "g3", "lession6/tiandi3.scene"},
                 {7, "tiandi4", "g3", "lession7/tiandi3.scene"},
                 {11, "tiandi3", "g2", "lession11/tiandi2.scene"}};
    for (const auto& k : cases) {
        Courseware c;
        c.startShell();
        c.openPath(k.lesson, k.page);
        c.clickEl(k.button);
        c.advance(200);
        std::string shown = shownScene(c);
        EXPECT_NE(shown.find(k.loads), std::string::npos) << k.page << " " << k.button << " shows " << shown;
    }
    // Inert page buttons: lesson 1's g2, lesson 7's g2, lesson 11's g.
    struct Inert {
        int lesson;
        const char* page;
        const char* button;
    } inert[] = {{1, "tiandi2", "g2"}, {7, "tiandi4", "g2"}, {11, "tiandi3", "g"}};
    for (const auto& k : inert) {
        Courseware c;
        c.startShell();
        c.openPath(k.lesson, k.page);
        stage::Clip* before = c.screenRoot();
        c.clickEl(k.button);
        c.advance(200);
        EXPECT_EQ(c.screenRoot(), before) << k.page << " " << k.button;
    }
}

TEST(LineMatch, NarrationTogglesOfTheFiveScreens) {
    // lesson 1: stop-all; lesson 16 tiandi2 and lesson 6: plain, writing "aa"; the first page and
    // the practice screen: the entry narration, stopped by the first press.
    Courseware c;
    open<LineMatchScreen>(c, 1, "tiandi2");
    c.clickEl("title_btn");
    EXPECT_EQ(c.soundLog().back(), "play sond");
    for (auto [lesson, page] : {std::pair{16, "tiandi2"}, std::pair{6, "tiandi2"}}) {
        Courseware t;
        open<LineMatchScreen>(t, lesson, page);
        t.clearDebug();
        t.clickEl("title_btn");
        EXPECT_TRUE(t.hasLine("aa")) << lesson;
    }
    for (auto [page, sound] : {std::pair{"tiandi1", "sond"}, std::pair{"lian1", "s_g4"}}) {
        Courseware e;
        open<LineMatchScreen>(e, 16, page);
        auto opened = e.soundLog();
        EXPECT_NE(std::find(opened.begin(), opened.end(), "play title_sond"), opened.end()) << page;
        e.clickEl("title_btn");
        auto log = e.soundLog();
        EXPECT_EQ(log[log.size() - 2], "stop title_sond") << page;
        EXPECT_EQ(log.back(), std::string("play ") + sound) << page;
    }
}

// ---- the dot path -------------------------------------------------------------------------

namespace {
void clickDots(Courseware& c, const std::vector<int>& dots) {
    for (int n : dots) c.clickEl("a" + std::to_string(n));
}
}  // namespace

TEST(DotPath, OnlyTheFiveKeyDotsInOrderAreRight) {
    struct Case {
        std::vector<int> dots;
        const char* want;
    } cases[] = {{{2, 4, 6, 8, 9}, "dui"}, {{4, 2, 6, 8, 9}, "cuo"}, {{2, 4, 6, 8, 9, 1}, "cuo"},
                 {{2, 4, 6, 8}, "cuo"},    {{}, "cuo"},               {{1, 3, 5, 7, 9}, "cuo"}};
    for (const auto& k : cases) {
        Courseware c;
        auto* s = open<DotPathScreen>(c, 7, "tiandi4");
        ASSERT_NE(s, nullptr);
        clickDots(c, k.dots);
        EXPECT_EQ(s->clickedDots(), k.dots);
        EXPECT_EQ(verdict(c), k.want) << k.dots.size() << " dots";
        // A check leaves the path and the glow in place.
        EXPECT_EQ(s->clickedDots(), k.dots);
        if (!k.dots.empty()) {
            EXPECT_TRUE(glows(c.el("a" + std::to_string(k.dots.back()))));
        }
    }
}

TEST(DotPath, SegmentsGlowDisabledDotsAndRestart) {
    Courseware c;
    auto* s = open<DotPathScreen>(c, 7, "tiandi4");
    ASSERT_NE(s, nullptr);
    c.clickEl("a2");
    EXPECT_TRUE(glows(c.el("a2")));
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(s->layer(k).segments(), 0u) << "the first click draws nothing";
    EXPECT_FALSE(c.el("a2")->enabled());
    c.clickEl("a4");
    EXPECT_EQ(s->layer(2).segments(), 1u) << "the segment lies in the layer of the dot it starts from";
    EXPECT_FALSE(glows(c.el("a2")));
    EXPECT_TRUE(glows(c.el("a4")));
    c.clickEl("a2");  // clicked already: nothing
    EXPECT_EQ(s->clickedDots(), (std::vector<int>{2, 4}));
    EXPECT_TRUE(glows(c.el("a4")));
    // The segment: red, three wide.
    c.move(QPointF(640, 700));
    QImage img = c.render(1280, 720);
    QPointF p2 = c.el("a2")->mapToWindow(QPointF(0, 0)), p4 = c.el("a4")->mapToWindow(QPointF(0, 0));
    ASSERT_DOUBLE_EQ(p2.x(), p4.x());
    int x = static_cast<int>(p2.x()), y = static_cast<int>((p2.y() + p4.y()) / 2);
    EXPECT_TRUE(isRed(img.pixel(x, y)));
    EXPECT_TRUE(isRed(img.pixel(x - 1, y)) || isRed(img.pixel(x + 1, y))) << "wider than two pixels' middle";
    EXPECT_FALSE(isRed(img.pixel(x + 4, y)));
    EXPECT_FALSE(isRed(img.pixel(x - 4, y)));

    c.clickEl("restart");
    EXPECT_TRUE(s->clickedDots().empty());
    for (int k = 1; k <= 9; ++k) {
        EXPECT_TRUE(c.el("a" + std::to_string(k))->enabled());
        EXPECT_FALSE(glows(c.el("a" + std::to_string(k))));
        EXPECT_EQ(s->layer(k).segments(), 0u);
    }
    // A new path, with no segment from the old path's end.
    c.clickEl("a6");
    c.clickEl("a8");
    EXPECT_EQ(s->layer(4).segments(), 0u);
    EXPECT_EQ(s->layer(6).segments(), 1u);
    EXPECT_EQ(s->clickedDots(), (std::vector<int>{6, 8}));
    // The whole key after a restart is right.
    c.clickEl("restart");
    clickDots(c, {2, 4, 6, 8, 9});
    EXPECT_EQ(verdict(c), "dui");
}

// ---- the sorting screen -------------------------------------------------------------------

namespace {
// Drags a piece so that its origin lands on a point.
void dropPieceAt(Courseware& c, const std::string& piece, QPointF target) {
    stage::Element* p = c.el(piece);
    ASSERT_NE(p, nullptr) << piece;
    testing_support::dropPiece(c, *p, target);
}
void dropInto(Courseware& c, const std::string& piece, const std::string& container) {
    stage::Element* t = c.el(container);
    ASSERT_NE(t, nullptr) << container;
    dropPieceAt(c, piece, t->mapToWindow(QPointF(0, 0)));
}
SortingScreen* openSorting(Courseware& c) {
    auto* s = open<SortingScreen>(c, 1, "lian1");
    if (s) c.advance(200);  // past frame 1
    return s;
}
}  // namespace

TEST(Sorting, EachWayRightAndWrong) {
    struct Case {
        bool second;  // the second way (frame 3)
        std::vector<std::pair<const char*, const char*>> drops;
        const char* want;
    } cases[] = {
        {false, {{"a2", "c1"}, {"a1", "c1"}, {"a4", "c2"}, {"a3", "c2"}, {"a6", "c3"}, {"a5", "c3"}}, "dui"},
        {false, {{"a1", "c1"}, {"a3", "c1"}, {"a2", "c2"}, {"a4", "c2"}, {"a5", "c3"}, {"a6", "c3"}}, "cuo"},
        {false, {{"a1", "c1"}, {"a2", "c1"}, {"a3", "c2"}, {"a4", "c2"}, {"a5", "c3"}}, "cuo"},
        {false, {}, "cuo"},
        {true, {{"a5", "c4"}, {"a3", "c4"}, {"a1", "c4"}, {"a6", "c5"}, {"a2", "c5"}, {"a4", "c5"}}, "dui"},
        {true, {{"a1", "c4"}, {"a3", "c4"}, {"a6", "c4"}, {"a5", "c5"}, {"a2", "c5"}, {"a4", "c5"}}, "cuo"},
        {true, {{"a1", "c4"}, {"a3", "c4"}, {"a5", "c4"}, {"a2", "c5"}}, "cuo"},
    };
    for (const auto& k : cases) {
        Courseware c;
        auto* s = openSorting(c);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(c.screenRoot()->currentFrame(), 2);
        if (k.second) c.clickEl("b2");
        ASSERT_EQ(c.screenRoot()->currentFrame(), k.second ? 3 : 2);
        for (const auto& [piece, container] : k.drops) {
            dropInto(c, piece, container);
            EXPECT_FALSE(c.el(piece)->visible()) << piece << " taken by " << container;
        }
        EXPECT_EQ(verdict(c), k.want) << (k.second ? "way 2, " : "way 1, ") << k.drops.size() << " drops";
    }
}

TEST(Sorting, AMissingPieceThenTheNextCheckIsRight) {
    Courseware c;
    auto* s = openSorting(c);
    ASSERT_NE(s, nullptr);
    for (auto [p, t] : {std::pair{"a1", "c1"}, {"a2", "c1"}, {"a3", "c2"}, {"a5", "c3"}, {"a6", "c3"}})
        dropInto(c, p, t);
    EXPECT_EQ(verdict(c), "cuo");
    dropInto(c, "a4", "c2");
    EXPECT_EQ(verdict(c), "dui");
    EXPECT_EQ(s->held(2), (std::vector<std::string>{"a3", "a4"}));
}

TEST(Sorting, APieceOverTwoDropPointsIsTakenByTheFirstOnly) {
    Courseware c;
    auto* s = openSorting(c);
    ASSERT_NE(s, nullptr);
    // Blown up, a1's box holds the drop points of c1 and c2 at once.
    c.el("a1")->setScale(4);
    QPointF c1 = c.el("c1")->mapToWindow(QPointF(0, 0)), c2 = c.el("c2")->mapToWindow(QPointF(0, 0));
    dropPieceAt(c, "a1", (c1 + c2) / 2);
    ASSERT_TRUE(c.el("a1")->bounds(nullptr).contains(c1));
    ASSERT_TRUE(c.el("a1")->bounds(nullptr).contains(c2));
    EXPECT_FALSE(c.el("a1")->visible());
    EXPECT_EQ(s->held(1), (std::vector<std::string>{"a1"}));
    EXPECT_TRUE(s->held(2).empty()) << "never counted twice";
}

TEST(Sorting, APieceLetGoOverAnotherPieceIsStillTakenByItsTray) {
    Courseware c;
    auto* s = openSorting(c);
    ASSERT_NE(s, nullptr);
    // The red triangle a1 (drawn above the blue one) lies beside the first tray, clear of its drop
    // point. The blue triangle a2 is held by a point low on its right and let go with its box over
    // the drop point and the pointer over a1: the release falls on a1, and a2 is taken all the same.
    QPointF c1 = c.el("c1")->mapToWindow(QPointF(0, 0));
    dropPieceAt(c, "a1", c1 + QPointF(90, 0));
    ASSERT_TRUE(c.el("a1")->visible()) << "a1 lies beside the tray";
    QPointF grab = c.el("a2")->mapToWindow(QPointF(35, 30));
    QPointF release = c1 + QPointF(20, 0) + QPointF(35, 30);
    bool overA1 = false;
    for (stage::Element* e = c.stage->hitTest(release); e; e = e->parent()) overA1 |= e == c.el("a1");
    ASSERT_TRUE(overA1) << "the pointer lets go over a1";
    c.drag(grab, release, 4);
    EXPECT_EQ(c.stage->dragged(), nullptr);
    EXPECT_FALSE(c.el("a2")->visible()) << "a2 is taken by the tray it was let go over";
    EXPECT_EQ(s->held(1), (std::vector<std::string>{"a2"}));
    EXPECT_TRUE(c.el("a1")->visible());
}

TEST(Sorting, DropsOffTheTraysAndOnlyTheWayOnShow) {
    Courseware c;
    auto* s = openSorting(c);
    ASSERT_NE(s, nullptr);
    QPointF c1 = c.el("c1")->mapToWindow(QPointF(0, 0));
    dropPieceAt(c, "a2", QPointF(640, 320));
    EXPECT_TRUE(c.el("a2")->visible());
    EXPECT_EQ(c.el("a2")->mapToWindow(QPointF(0, 0)), QPointF(640, 320)) << "it stays where it was released";
    dropInto(c, "a2", "c1");  // dragged again
    EXPECT_FALSE(c.el("a2")->visible());
    // A taken piece cannot be dragged out: the press goes to the tray beneath.
    c.move(c1);
    c.press(c1);
    c.release(c1 + QPointF(100, 0));
    EXPECT_FALSE(c.el("a2")->visible());
    EXPECT_EQ(s->held(1).size(), 1u);
    // On the second way, the first way's trays are gone: a drop where c1 stood is taken by none.
    c.clickEl("b1");
    ASSERT_EQ(c.screenRoot()->currentFrame(), 3);
    EXPECT_EQ(c.el("c1"), nullptr);
    EXPECT_EQ(s->container(1), nullptr);
    dropPieceAt(c, "a1", c1);
    EXPECT_TRUE(c.el("a1")->visible());
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(s->held(i).empty());
}

TEST(Sorting, ASwitchOrARestartBringsEveryPieceHome) {
    Courseware c;
    auto* s = openSorting(c);
    ASSERT_NE(s, nullptr);
    std::vector<QPointF> home;
    for (int i = 1; i <= 6; ++i) home.push_back(c.el("a" + std::to_string(i))->pos());
    auto allHome = [&] {
        for (int i = 1; i <= 6; ++i) {
            stage::Element* p = c.el("a" + std::to_string(i));
            if (!p->visible() || p->pos() != home[static_cast<size_t>(i - 1)]) return false;
        }
        for (int i = 1; i <= 5; ++i)
            if (!s->held(i).empty()) return false;
        return true;
    };
    dropInto(c, "a1", "c1");
    dropPieceAt(c, "a2", QPointF(640, 330));
    c.clickEl("b2");
    EXPECT_EQ(c.screenRoot()->currentFrame(), 3);
    EXPECT_TRUE(allHome());
    dropInto(c, "a1", "c4");
    dropInto(c, "a2", "c5");
    c.clickEl("restart");
    EXPECT_EQ(c.screenRoot()->currentFrame(), 3) << "restart stays on the way on show";
    EXPECT_TRUE(allHome());
    dropInto(c, "a3", "c4");
    c.clickEl("b1");
    EXPECT_EQ(c.screenRoot()->currentFrame(), 2);
    EXPECT_TRUE(allHome());
    // The trays of frame 2 are new elements; drops reach them.
    dropInto(c, "a5", "c3");
    EXPECT_EQ(s->held(3), (std::vector<std::string>{"a5"}));
}

TEST(Sorting, NoDoubledHandlersAfterThreeSwitchesAndTheToggleStopsWhatPlays) {
    Courseware c;
    auto* s = openSorting(c);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 3; ++i) c.clickEl(i % 2 ? "b2" : "b1");
    ASSERT_EQ(c.screenRoot()->currentFrame(), 3);
    c.clickEl("b1");
    c.clickEl("b2");  // back to 2, then 3
    c.clickEl("b1");
    EXPECT_EQ(c.screenRoot()->currentFrame(), 2) << "each click switches once";
    c.clearSounds();
    c.clickEl("b2");
    EXPECT_EQ(c.screenRoot()->currentFrame(), 3);
    auto log = c.soundLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "play sond"), 1) << "one click sound";
    // The narration toggle: one press, one narration.
    c.clearSounds();
    c.clickEl("title_btn");
    log = c.soundLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "play s_g4"), 1);
    EXPECT_EQ(c.el("title_btn") ? static_cast<stage::Clip*>(c.el("title_btn"))->currentFrame() : 0, 2);
    // A switch while the narration plays stops it and shows the toggle at rest; the toggle's next
    // press starts the narration again (and a press on frame 2 would stop the click).
    c.clearSounds();
    c.clickEl("b1");
    log = c.soundLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "stop s_g4");
    EXPECT_EQ(log.back(), "play sond");
    EXPECT_EQ(static_cast<stage::Clip*>(c.el("title_btn"))->currentFrame(), 1);
    c.clearSounds();
    c.clickEl("title_btn");
    log = c.soundLog();
    EXPECT_EQ(log.front(), "stop sond") << "the stop-first toggle stops the click it plays over";
    EXPECT_EQ(log.back(), "play s_g4");
    // The answer button still judges once per press.
    c.clickEl("title_btn");
    EXPECT_EQ(verdict(c), "cuo");
    EXPECT_EQ(c.countLines("cuo"), 1);
}

// ---- the verdicts of matching and sorting --------------------------------------------------------

// Both screens judge through the answer check as every judged screen does: the verdict is the
// check's result, and the check's step before the movie runs with it.
TEST(JudgedGames, MatchingAndSortingVerdictsGoThroughTheAnswerCheck) {
    struct Case {
        const char* what;
        std::function<courseware::AnswerCheck*(Courseware&)> play;
        const char* want;
    } cases[] = {
        {"matching, every pair joined",
         [](Courseware& c) {
             auto* s = open<LineMatchScreen>(c, 1, "tiandi2");
             for (int k = 1; k <= 4; ++k) join(c, mc(k), nc(k));
             return s ? &s->answerCheck() : nullptr;
         },
         "dui"},
        {"matching, one pair crossed",
         [](Courseware& c) {
             auto* s = open<LineMatchScreen>(c, 1, "tiandi2");
             join(c, mc(1), nc(2));
             return s ? &s->answerCheck() : nullptr;
         },
         "cuo"},
        {"sorting, the first way right",
         [](Courseware& c) {
             auto* s = openSorting(c);
             for (auto [p, t] : {std::pair{"a1", "c1"}, {"a2", "c1"}, {"a3", "c2"}, {"a4", "c2"}, {"a5", "c3"}, {"a6", "c3"}})
                 dropInto(c, p, t);
             return s ? &s->answerCheck() : nullptr;
         },
         "dui"},
        {"sorting, the second way empty",
         [](Courseware& c) {
             auto* s = openSorting(c);
             c.clickEl("b2");
             return s ? &s->answerCheck() : nullptr;
         },
         "cuo"},
    };
    for (const auto& k : cases) {
        Courseware c;
        courseware::AnswerCheck* check = k.play(c);
        ASSERT_NE(check, nullptr) << k.what;
        std::vector<std::string> before;  // the verdicts the step before the movie saw
        check->beforeMovie = [&](bool right) {
            before.push_back(right ? "dui" : "cuo");
            EXPECT_EQ(c.el("feedback"), nullptr) << k.what << ": it runs before the movie starts";
        };
        c.clearDebug();
        c.clickEl("da");
        c.clickEl("da");  // a second click while the movie plays does nothing
        EXPECT_EQ(check->verdict(), k.want) << k.what;
        EXPECT_EQ(before, std::vector<std::string>{k.want}) << k.what;
        EXPECT_EQ(c.countLines(k.want), 1) << k.what << ": one movie";
        EXPECT_FALSE(c.el("da")->enabled()) << k.what;
        c.advance(4000);
        EXPECT_TRUE(c.el("da")->enabled()) << k.what;
    }
}

// ---- the dice -----------------------------------------------------------------------------

namespace {
stage::Clip* die(const Courseware& c) { return static_cast<stage::Clip*>(c.el("touzi")); }
void dragBy(Courseware& c, const std::string& piece, QPointF by) {
    QPointF from = c.at(piece);
    c.drag(from, from + by, 3);
}
}  // namespace

TEST(Dice, ResultFramesAtTheRoundingBoundaries) {
    struct Case {
        double u;
        int frame;
    } cases[] = {{0.0, 12}, {0.08, 12}, {0.09, 13}, {0.25, 14}, {0.5, 15}, {0.74, 16}, {0.75, 17},
                 {0.916, 17}, {0.92, 18}, {0.9999, 18}};
    for (const auto& k : cases) {
        EXPECT_EQ(DiceScreen::kFirstResultFrame + DiceScreen::result(k.u), k.frame) << k.u;
    }
    Courseware c;
    auto* s = open<DiceScreen>(c, 11, "lian1");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(die(c)->currentFrame(), 1);
    for (const auto& k : cases) {
        c.random.set({k.u});
        c.clickEl("touzi");
        c.advance(1600);
        EXPECT_EQ(die(c)->currentFrame(), k.frame) << k.u;
        EXPECT_EQ(s->lastResult(), k.frame - 12);
        c.advance(500);
        EXPECT_EQ(die(c)->currentFrame(), k.frame) << "it stays on its result";
    }
}

TEST(Dice, TheRollIsDeafForItsFifteenHundredMilliseconds) {
    Courseware c;
    auto* s = open<DiceScreen>(c, 11, "tiandi3");
    ASSERT_NE(s, nullptr);
    c.random.set({0.5});
    c.clearSounds();
    c.clickEl("touzi");
    double t0 = c.clock.nowMs();
    EXPECT_TRUE(s->rolling());
    EXPECT_EQ(c.soundLog().back(), "play roll");
    QPointF home = c.el("btn0")->pos();
    c.advance(400);
    std::set<int> seen;
    for (int i = 0; i < 10; ++i) {
        seen.insert(die(c)->currentFrame());
        c.advance(42);
    }
    EXPECT_GE(seen.size(), 5u) << "it tumbles through its rolling frames";
    for (int f : seen) EXPECT_TRUE(f >= 2 && f <= 11) << f;
    c.clickEl("touzi");  // no second roll
    dragBy(c, "btn0", QPointF(0, 200));
    EXPECT_EQ(c.el("btn0")->pos(), home) << "no piece moves during a roll";
    c.advance(t0 + 1490 - c.clock.nowMs());
    EXPECT_TRUE(s->rolling());
    EXPECT_LE(die(c)->currentFrame(), 11);
    c.advance(20);
    EXPECT_FALSE(s->rolling());
    EXPECT_EQ(die(c)->currentFrame(), 15) << "the first roll's number, 0.5";
    // Rewired: the pieces move, again and again; the die rolls again.
    dragBy(c, "btn0", QPointF(0, 200));
    dragBy(c, "btn0", QPointF(150, 0));
    EXPECT_EQ(c.el("btn0")->pos(), home + QPointF(150, 200));
    c.random.set({0.0});  // drawn as the roll ends
    c.clickEl("touzi");
    EXPECT_TRUE(s->rolling());
    // Restart during a roll: the pieces go home, the roll ends on a result all the same.
    c.clickEl("restart");
    EXPECT_EQ(c.el("btn0")->pos(), home);
    c.advance(1600);
    EXPECT_EQ(die(c)->currentFrame(), 12);
    // The answer button and the blank page button do nothing.
    EXPECT_EQ(verdict(c), "");
    EXPECT_EQ(c.screenRoot()->child("feedback"), nullptr);
}

TEST(Dice, LeavingTheScreenDuringARoll) {
    Courseware c;
    auto* s = open<DiceScreen>(c, 11, "lian1");
    ASSERT_NE(s, nullptr);
    c.clickEl("touzi");
    c.advance(300);
    c.clickEl("_back");
    c.advance(3000);
    EXPECT_NE(shownScene(c).find("lession11/caidan.scene"), std::string::npos);
    EXPECT_EQ(c.screen<DiceScreen>(), nullptr);
    // A roll under way when the next screen replaces this one.
    c.openPath(11, "tiandi3");
    ASSERT_NE(c.screen<DiceScreen>(), nullptr);
    c.clickEl("touzi");
    c.openPath(11, "lian1");
    c.advance(3000);
    EXPECT_NE(c.screen<DiceScreen>(), nullptr);
    EXPECT_EQ(die(c)->currentFrame(), 1);
}

TEST(Dice, BothScreensPlayedByThePointer) {
    for (const char* page : {"lian1", "tiandi3"}) {
        Courseware c;
        auto* s = open<DiceScreen>(c, 11, page);
        ASSERT_NE(s, nullptr) << page;
        for (const auto& l : c.debugLines()) EXPECT_EQ(l.find(".scene"), std::string::npos) << l;
        c.random.set({0.4});
        c.clickEl("touzi");
        c.advance(1600);
        EXPECT_EQ(die(c)->currentFrame(), 14) << page;
        for (int i = 0; i < 4; ++i) {
            std::string b = "btn" + std::to_string(i);
            QPointF before = c.el(b)->pos();
            dragBy(c, b, QPointF(90.0 * (i + 1), 120));
            EXPECT_EQ(c.el(b)->pos(), before + QPointF(90.0 * (i + 1), 120)) << page << " " << b;
        }
        c.clickEl("restart");
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(c.el("btn" + std::to_string(i))->pos(), s->pieces().homeOf(i));
        EXPECT_EQ(die(c)->currentFrame(), 14) << "the die keeps its frame";
    }
}

// ---- content faults ---------------------------------------------------------------------------

// A game screen that lacks a line it cannot work without, or whose dot path key is written
// wrongly, says so with the file and the line: the line itself, or the data block where the line
// is left out (the file's first line without one).
TEST(GameData, MissingAndMiswrittenLinesAreToldAtTheirLine) {
    struct Case {
        const char* scene;
        std::vector<const char*> said;
    } cases[] = {
        {"scene class=cards\n# no lines\ndata {\n frame slot=ketang\n}\n",
         {"t.scene:3: the screen data needs a 'cards' line", "t.scene:3: the screen data needs a 'cells' line",
          "t.scene:3: the screen data needs a 'check' line"}},
        {"scene class=cards\ndata {\n cards labels=\"1 2\"\n cells 2\n}\n", {"t.scene:2: the screen data needs a 'check' line"}},
        {"scene class=cardpen\ndata {\n frame slot=lian1\n cards labels=\"1\"\n check key key=1\n}\n",
         {"t.scene:2: the screen data needs a 'cells' line"}},
        {"scene class=matching\ndata {\n frame slot=tiandi\n}\n", {"t.scene:2: a line matching screen needs 'pairs N'"}},
        {"scene class=matching\n", {"t.scene:1: a line matching screen needs 'pairs N'"}},
        {"scene class=dotpath\ndata {\n frame slot=tiandi\n}\n", {"t.scene:2: the dot path needs its key"}},
        {"scene class=dotpath\ndata {\n key \"2 4 05 8 9\"\n}\n",
         {"t.scene:3: the key names the dots 1 to 9, not '05'", "t.scene:3: the key names 4 dots, not five"}},
        {"scene class=dotpath\ndata {\n key \"2 4 4 0x8 9\"\n}\n",
         {"t.scene:3: the key names the dot 4 twice", "t.scene:3: the key names the dots 1 to 9, not '0x8'"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.scene);
        stage::Headless h(courseware::registerKinds);
        std::string err;
        ASSERT_NE(h.library->addScene("t", k.scene, err), nullptr) << err;
        h.load("t");
        for (const char* want : k.said) {
            bool said = false;
            for (const auto& l : h.debugLines()) said = said || l.find(want) != std::string::npos;
            EXPECT_TRUE(said) << want << (h.debugLines().empty() ? "" : "; last: " + h.debugLines().back());
        }
    }
}
