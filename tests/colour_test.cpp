// The colour pen screens (colour fill-in, colour-drag, hundred chart) and the colouring screens
// (bar chart, swatch colouring, pair colouring), run on their real scenes through the shell and
// driven with the pointer as a child would: crayons picked up and carried, cells clicked, tiles and
// pieces dragged.
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "screens/pens/colouring.h"
#include "screens/pens/colourpens.h"
#include "screens/pens/hundredchart.h"
#include "tests/support.h"

using courseware::BarChartScreen;
using courseware::ColourPenScreen;
using courseware::HundredChartScreen;
using courseware::PairColourScreen;
using courseware::SwatchColourScreen;
using testing_support::Courseware;

namespace {

using testing_support::kFrameMs;

struct Colour : Courseware {
    template <class T>
    T* open(int lesson, const std::string& page) {
        startShell();
        openPath(lesson, page);
        advance(100);
        return screen<T>();
    }
    stage::Clip* clip(const std::string& name) const { return dynamic_cast<stage::Clip*>(el(name)); }
    int frameOf(const std::string& name) const {
        stage::Clip* c = clip(name);
        EXPECT_NE(c, nullptr) << name;
        return c ? c->currentFrame() : 0;
    }
    QPointF origin(const std::string& name) const {
        stage::Element* e = el(name);
        EXPECT_NE(e, nullptr) << name;
        return e ? e->mapToWindow(QPointF(0, 0)) : QPointF(-1, -1);
    }
    // The pointer goes to a point, a pen in hand follows it for a frame, then the click.
    void tap(QPointF p) { testing_support::tap(*this, p); }
    void tapEl(const std::string& name) { tap(at(name)); }
    // Clicks each cell with a pen, picking it up first.
    void colour(const std::string& pen, const std::vector<std::string>& cells) {
        testing_support::colourCells(*this, pen, cells);
    }
    // Presses at a point, moves over two frames to another and releases there.
    void dragTo(QPointF from, QPointF to) { testing_support::dragAlong(*this, from, to); }
    // The answer check's verdict, after the movie has ended ("" when the click ran no check: the
    // check plays the verdict's trace).
    template <class T>
    std::string verdict(T& s) {
        clearDebug();
        tapEl("da");
        std::string v = hasLine(s.verdict()) ? s.verdict() : "";
        advance(4000);
        EXPECT_TRUE(el("da")->enabled());
        return v;
    }
};

std::vector<std::string> names(const std::string& prefix, int first, int last) {
    std::vector<std::string> v;
    for (int n = first; n <= last; ++n) v.push_back(prefix + std::to_string(n));
    return v;
}

// The tile whose label is `label` (source tiles a0..).
std::string tileWith(Colour& c, const std::string& label) {
    for (int t = 0; c.el("a" + std::to_string(t)); ++t)
        if (c.el("a" + std::to_string(t))->text() == label) return "a" + std::to_string(t);
    ADD_FAILURE() << "no tile " << label;
    return "a0";
}

// ---- Colour fill-in (lesson 4, tiandi1) ---------------------------------------------------------

struct ColourFill : Colour {
    ColourPenScreen* s = open<ColourPenScreen>(4, "tiandi1");
    void cellsRight() {
        for (auto [row, label] : {std::pair{"sa0", "13"}, {"sb0", "14"}, {"sc0", "13"}})
            dragTo(at(tileWith(*this, label)), origin(row));
    }
    void coloursRight() {
        colour("mcPen2", names("s", 0, 18));
        colour("mcPen3", names("s", 19, 40));
    }
};

}  // namespace

TEST(ColourFill, EachRunIsJudgedToItsBoundaryCells) {
    ColourFill c;
    ASSERT_NE(c.s, nullptr);
    c.cellsRight();
    c.coloursRight();
    ASSERT_EQ(c.verdict(*c.s), "dui") << "the three runs and the key";
    // One cell wrong at either end of each run, then mended with the pen it wants.
    struct Case {
        const char* cell;
        const char* wrongPen;
        const char* rightPen;
    } cases[] = {{"s0", "mcPen3", "mcPen2"},  {"s18", "mcPen1", "mcPen2"}, {"s19", "mcPen2", "mcPen3"},
                 {"s40", "mcPen1", "mcPen3"}, {"s41", "mcPen2", "mcPen1"}, {"s53", "mcPen3", "mcPen1"}};
    for (const auto& k : cases) {
        c.colour(k.wrongPen, {k.cell});
        EXPECT_EQ(c.verdict(*c.s), "cuo") << k.cell << " coloured by " << k.wrongPen;
        c.colour(k.rightPen, {k.cell});
        EXPECT_EQ(c.verdict(*c.s), "dui") << k.cell << " mended by " << k.rightPen;
    }
    EXPECT_EQ(c.frameOf("s41"), 1) << "pen 1 gives the uncoloured look";
}

TEST(ColourFill, TheAnswerCellsAndTheColoursAreJudgedTogether) {
    ColourFill c;
    ASSERT_NE(c.s, nullptr);
    c.coloursRight();
    EXPECT_EQ(c.verdict(*c.s), "cuo") << "colours right, cells empty";
    c.dragTo(c.at(tileWith(c, "13")), c.origin("sa0"));
    c.dragTo(c.at(tileWith(c, "14")), c.origin("sb0"));
    EXPECT_EQ(c.verdict(*c.s), "cuo") << "sc0 still holds the empty mark";
    c.dragTo(c.at(tileWith(c, "14")), c.origin("sc0"));
    EXPECT_EQ(c.verdict(*c.s), "cuo") << "sc0 holds 14";
    c.dragTo(c.at(tileWith(c, "13")), c.origin("sc0"));
    EXPECT_EQ(c.verdict(*c.s), "dui");
    c.colour("mcPen2", {"s25"});
    EXPECT_EQ(c.verdict(*c.s), "cuo") << "cells right, one colour wrong";
    EXPECT_FALSE(c.el("a2")->visible()) << "13 is wanted twice: both copies are used";
}

TEST(ColourFill, RestartKeepsThePenInHand) {
    ColourFill c;
    ASSERT_NE(c.s, nullptr);
    c.cellsRight();
    c.colour("mcPen3", {"s5", "s30"});
    c.tapEl("restart");
    EXPECT_EQ(c.frameOf("s5"), 1);
    EXPECT_EQ(c.frameOf("s30"), 1);
    EXPECT_EQ(c.s->fill()->cellText(0, 0), courseware::CellPile::kEmpty);
    EXPECT_EQ(c.s->fill()->copyLayer()->children().size(), 0u);
    EXPECT_TRUE(c.el("a2")->visible());
    EXPECT_TRUE(c.s->pens().following() && c.s->pens().inHand());
    c.move(QPointF(300, 300));
    c.advance(kFrameMs);
    EXPECT_EQ(c.el("mcPen3")->pos(), QPointF(300, 300)) << "the pen still follows the pointer";
    c.tap(c.origin("s7"));
    EXPECT_EQ(c.frameOf("s7"), 3) << "and colours at the next click";
}

TEST(ColourFill, WithoutAPenACellTakesNoColour) {
    ColourFill c;
    ASSERT_NE(c.s, nullptr);
    c.tap(c.origin("s3"));
    EXPECT_EQ(c.frameOf("s3"), 1);
    c.colour("mcPen2", {"s3"});
    EXPECT_EQ(c.frameOf("s3"), 2);
    EXPECT_EQ(c.el("mcPen2")->parent()->children().back().get(), c.el("mcPen2")) << "the pen lies on top";
    c.tapEl("mcPen3");  // another pen: the red one goes home
    EXPECT_EQ(c.s->pens().chosen(), 3);
    EXPECT_NE(c.el("mcPen2")->pos(), c.el("mcPen3")->pos());
}

// ---- Colour-drag (lesson 10, tiandi1) -----------------------------------------------------------

namespace {

struct ColourDrag : Colour {
    ColourPenScreen* s = open<ColourPenScreen>(10, "tiandi1");
    void coloursRight() {
        colour("mcPen1", names("s", 0, 10));
        colour("mcPen4", names("s", 11, 23));
    }
    void put(const std::string& piece, const std::string& target) { dragTo(at(piece), origin(target)); }
};

}  // namespace

TEST(ColourDrag, BothTargetsAreJudgedAtEveryCheck) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> moves;  // piece, target ("" drags it away)
        const char* want;
    } cases[] = {
        {{{"a1", "b1"}, {"a2", "b2"}}, "dui"},
        {{{"a2", "b2"}, {"a1", "b1"}}, "dui"},
        {{{"a1", "b1"}}, "cuo"},                              // b2 never used
        {{{"a2", "b2"}}, "cuo"},                              // b1 never used
        {{{"a3", "b1"}, {"a2", "b2"}}, "cuo"},                // another piece on b1
        {{{"a2", "b1"}, {"a1", "b2"}}, "cuo"},                // swapped
        {{{"a1", "b1"}, {"a2", "b2"}, {"a1", ""}}, "cuo"},    // dragged off its target again
        {{{"a3", "b1"}, {"a1", "b1"}, {"a2", "b2"}}, "dui"},  // the later piece takes the target
    };
    for (const auto& k : cases) {
        ColourDrag c;
        ASSERT_NE(c.s, nullptr);
        c.coloursRight();
        std::string trail;
        for (auto [piece, target] : k.moves) {
            trail += std::string(piece) + ">" + (*target ? target : "away") + " ";
            if (*target) c.put(piece, target);
            else c.dragTo(c.at(piece), QPointF(700, 560));
        }
        EXPECT_EQ(c.verdict(*c.s), k.want) << trail;
    }
}

TEST(ColourDrag, ATargetReadsThePieceTheChildSeesOnIt) {
    ColourDrag c;
    ASSERT_NE(c.s, nullptr);
    c.coloursRight();
    c.put("a1", "b1");  // the banana on the gold star
    c.put("a2", "b2");  // the plum on the silver star
    ASSERT_EQ(c.verdict(*c.s), "dui");
    // The apple, below the banana in the stacking order, held by its corner and let go with its
    // box over the star's middle and the pointer clear of the banana: it snaps under the banana.
    QPointF b1 = c.origin("b1"), grab = c.origin("a3") + QPointF(-30, -30);
    QPointF release = b1 + QPointF(-20, -20) + QPointF(-30, -30);
    ASSERT_FALSE(c.el("a1")->bounds(nullptr).contains(release));
    c.dragTo(grab, release);
    ASSERT_EQ(c.el("a3")->pos(), c.el("b1")->pos());
    ASSERT_TRUE(courseware::drawnAbove(*c.el("a1"), *c.el("a3")));
    EXPECT_EQ(c.verdict(*c.s), "dui") << "the banana still shows on the star";
    // The pear, above the banana, covers it; taken off again, the banana shows.
    c.put("a4", "b1");
    EXPECT_EQ(c.verdict(*c.s), "cuo") << "the pear shows on the star";
    c.dragTo(c.origin("b1"), QPointF(700, 660));
    ASSERT_NE(c.el("a4")->pos(), c.el("b1")->pos());
    EXPECT_EQ(c.verdict(*c.s), "dui") << "the banana still lies there";
    // The banana taken off uncovers the apple under it.
    c.dragTo(c.origin("b1"), QPointF(600, 660));
    ASSERT_NE(c.el("a1")->pos(), c.el("b1")->pos());
    EXPECT_EQ(c.verdict(*c.s), "cuo") << "the apple shows on the star";
    // Afresh, the apple is let go with the pointer over the banana on the star: the release falls
    // on the banana, and the apple under it snaps and counts all the same.
    c.tapEl("restart");
    c.coloursRight();
    c.put("a1", "b1");
    c.put("a2", "b2");
    ASSERT_TRUE(c.el("a1")->bounds(nullptr).contains(c.origin("b1")));
    c.dragTo(c.origin("a3"), c.origin("b1"));
    EXPECT_EQ(c.el("a3")->pos(), c.el("b1")->pos()) << "the apple snapped under the banana";
    EXPECT_EQ(c.verdict(*c.s), "dui") << "the banana shows on the star";
    c.dragTo(c.origin("b1"), QPointF(1160, 420));  // the banana, drawn above, is taken off
    EXPECT_EQ(c.verdict(*c.s), "cuo") << "the apple shows on the star";
}

TEST(ColourDrag, EachRunAndEachPlaceCanMakeItWrong) {
    ColourDrag c;
    ASSERT_NE(c.s, nullptr);
    c.coloursRight();
    c.put("a1", "b1");
    c.put("a2", "b2");
    EXPECT_EQ(c.el("a1")->pos(), c.el("b1")->pos()) << "a piece snaps onto its target";
    ASSERT_EQ(c.verdict(*c.s), "dui");
    c.colour("mcPen5", {"s24"});  // a square above the bars
    EXPECT_EQ(c.frameOf("s24"), 6);
    EXPECT_EQ(c.verdict(*c.s), "cuo");
    for (const char* pen : {"mcPen1", "mcPen2", "mcPen3", "mcPen4", "mcPen5"}) {
        c.colour(pen, {"s24"});
        EXPECT_NE(c.frameOf("s24"), 1) << pen << ": no pen blanks a square";
    }
    c.tapEl("restart");
    EXPECT_EQ(c.frameOf("s24"), 1);
    EXPECT_EQ(c.el("a1")->pos(), c.s->pieceHome(0)) << "the pieces go home";
    EXPECT_EQ(c.verdict(*c.s), "cuo") << "a right answer from before restart does not stay";
    c.coloursRight();
    c.colour("mcPen1", {"s23"});
    c.tapEl("restart");
    c.colour("mcPen2", names("s", 0, 22));  // s23 left white
    c.put("a1", "b1");
    c.put("a2", "b2");
    EXPECT_EQ(c.verdict(*c.s), "cuo") << "one square of a bar left white";
}

TEST(ColourDrag, RestartSendsThePensHomeAndTheLastPenStillColours) {
    ColourDrag c;
    ASSERT_NE(c.s, nullptr);
    QPointF home = c.el("mcPen4")->pos();
    c.colour("mcPen4", {"s0"});
    c.tapEl("restart");
    EXPECT_EQ(c.el("mcPen4")->pos(), home);
    EXPECT_FALSE(c.s->pens().following());
    c.move(QPointF(400, 300));
    c.advance(kFrameMs);
    EXPECT_EQ(c.el("mcPen4")->pos(), home) << "the follow has ended";
    c.tap(c.origin("s3"));
    EXPECT_EQ(c.frameOf("s3"), 5) << "the last pen colours, though it lies at home";
}

// ---- Hundred chart (lesson 13, tiandi1) ---------------------------------------------------------

namespace {

struct Chart : Colour {
    HundredChartScreen* s = open<HundredChartScreen>(13, "tiandi1");
    size_t copies() const { return s->fill().copyLayer()->children().size(); }
    int stackOf(const std::string& name) const { return screenRoot()->indexOf(el(name)); }
    void pressTile(const std::string& tile, QPointF to) { dragTo(at(tile), to); }
    double overlay(const char* name) const {
        stage::Element* o = el(std::string("s44.") + name);
        return o ? o->alpha() : -1;
    }
};

}  // namespace

TEST(HundredChart, PenModeAndTileMode) {
    Chart c;
    ASSERT_NE(c.s, nullptr);
    c.pressTile("a0", c.origin("s7"));
    c.pressTile("a2", c.origin("s101"));  // a copy parked beside the chart
    ASSERT_EQ(c.copies(), 2u);
    stage::Element* seven = c.s->fill().copyLayer()->children()[0].get();
    EXPECT_EQ(seven->mapToWindow(QPointF(0, 0)), c.origin("s7")) << "the copy snaps onto its square";
    EXPECT_EQ(c.el("s7")->text(), "") << "no label is written into a square";
    c.tap(c.origin("s1"));
    EXPECT_EQ(c.frameOf("s1"), 1) << "tile mode: the squares take no clicks";
    EXPECT_GT(c.stackOf("toyBox"), c.stackOf("s100"));

    c.tapEl("mcPen2");
    EXPECT_TRUE(c.s->penMode());
    EXPECT_GT(c.stackOf("s100"), c.stackOf("toyBox")) << "pen mode: the squares lie above the copies";
    EXPECT_GT(c.stackOf("s2"), c.stackOf("s1"));
    EXPECT_GT(c.stackOf("mcPen2"), c.stackOf("s100")) << "and the pen above them";
    c.tap(c.origin("s7"));
    EXPECT_EQ(c.frameOf("s7"), 2);
    c.colour("mcPen3", {"s8"});
    EXPECT_EQ(c.frameOf("s8"), 3);
    c.pressTile("a1", QPointF(1000, 650));
    EXPECT_EQ(c.copies(), 2u) << "pen mode: a tile makes no copy";
    // The parked copy, dragged over the raised squares and released there, is not left on the
    // pointer: it is dropped where it was released, and the chain drop puts it on the square.
    stage::Element* parked = c.s->fill().copyLayer()->children()[1].get();
    c.dragTo(c.origin("s101") + QPointF(5, 5), c.origin("s30"));
    EXPECT_EQ(c.stage->dragged(), nullptr);
    c.move(QPointF(1000, 650));
    EXPECT_EQ(parked->mapToWindow(QPointF(0, 0)), c.origin("s30"));

    c.tapEl("kuang");
    EXPECT_FALSE(c.s->penMode());
    EXPECT_FALSE(c.s->pens().following());
    EXPECT_GT(c.stackOf("toyBox"), c.stackOf("s100")) << "tile mode: the copies lie on top again";
    c.tap(c.origin("s9"));
    EXPECT_EQ(c.frameOf("s9"), 1);
    EXPECT_EQ(c.frameOf("s7"), 2) << "the squares keep their colours";
    c.pressTile("a1", c.origin("s8"));
    EXPECT_EQ(c.copies(), 3u);
    c.tapEl("da");
    EXPECT_EQ(c.el("feedback"), nullptr) << "nothing is judged";
}

TEST(HundredChart, SquareFortyFourShowsItsStarHalves) {
    Chart c;
    ASSERT_NE(c.s, nullptr);
    c.colour("mcPen2", {"s44"});
    EXPECT_EQ(c.frameOf("s44"), 2);
    EXPECT_EQ(c.overlay("mc2"), 1);
    EXPECT_EQ(c.overlay("mc3"), 0);
    c.colour("mcPen3", {"s44"});
    EXPECT_EQ(c.frameOf("s44"), 2);
    EXPECT_EQ(c.overlay("mc2"), 1) << "both halves show";
    EXPECT_EQ(c.overlay("mc3"), 1);
    c.colour("mcPen1", {"s44"});
    EXPECT_EQ(c.frameOf("s44"), 1);
    EXPECT_EQ(c.el("s44.mc2"), nullptr);
    c.colour("mcPen3", {"s44"});
    EXPECT_EQ(c.overlay("mc2"), 0) << "back on frame 2 the overlays start transparent";
    EXPECT_EQ(c.overlay("mc3"), 1);
    EXPECT_EQ(c.countLines("aa"), 1);
    EXPECT_EQ(c.countLines("bb"), 2);
    EXPECT_EQ(c.countLines("cc"), 1);
    c.tap(c.origin("s45"));
    EXPECT_EQ(c.frameOf("s45"), 3);
    EXPECT_EQ(c.s->lastCellClicked(), 45);
}

TEST(HundredChart, RestartKeepsTheModeAndCopiesStayWhereTheyMissEverySquare) {
    Chart c;
    ASSERT_NE(c.s, nullptr);
    for (int i = 0; i < 3; ++i) c.pressTile("a5", QPointF(900, 640));
    EXPECT_FALSE(c.el("a5")->visible()) << "the tile hides at its third copy";
    stage::Element* loose = c.s->fill().copyLayer()->children()[0].get();
    EXPECT_EQ(loose->pos(), QPointF(900, 640)) << "no square's origin in its box: it stays";
    c.pressTile("a6", c.origin("s101"));
    c.colour("mcPen3", {"s5", "s6"});
    c.tapEl("restart");
    EXPECT_EQ(c.copies(), 0u);
    EXPECT_TRUE(c.el("a5")->visible());
    EXPECT_EQ(c.frameOf("s5"), 1);
    EXPECT_EQ(c.el("s5")->text(), "5") << "the printed numbers stay";
    EXPECT_TRUE(c.s->penMode() && c.s->pens().following()) << "still in pen mode, pen in hand";
    c.tap(c.origin("s6"));
    EXPECT_EQ(c.frameOf("s6"), 3);
    c.pressTile("a5", QPointF(900, 640));
    EXPECT_EQ(c.copies(), 0u) << "and the tiles still make no copies";
}

// ---- Bar chart (lesson 10, lian1) ---------------------------------------------------------------

namespace {

struct Bars : Colour {
    BarChartScreen* s = open<BarChartScreen>(10, "lian1");
    // Tints `count` cells of a column from its first cell on.
    void tint(int column, int count) {
        for (int i = 0; i < count; ++i) tapEl("btnA" + std::to_string(12 * column + i));
    }
};

}  // namespace

TEST(BarChart, WhiteCountsOnTheDebugOutput) {
    Bars c;
    ASSERT_NE(c.s, nullptr);
    EXPECT_EQ(c.frameOf("btnC0"), 1);
    c.tapEl("btnA0");
    EXPECT_TRUE(c.s->isWhite(*c.el("btnA0"))) << "no colour chosen yet: nothing happens";
    EXPECT_EQ(c.verdict(*c.s), "cuo");
    EXPECT_TRUE(c.hasLine("12 12 12 12"));
    c.tapEl("btnC1");
    EXPECT_EQ(c.frameOf("btnC1"), 2);
    c.tint(0, 9);
    c.tapEl("btnC0");
    EXPECT_EQ(c.frameOf("btnC1"), 1);
    c.tint(1, 5);
    c.tapEl("btnC2");
    c.tint(2, 7);
    c.tint(3, 3);
    const auto& t = *c.el("btnA12")->tint();
    EXPECT_TRUE(t.rm == 0 && t.gm == 0 && t.bm == 0 && t.am == 1 && t.ro == 0xE8 && t.go == 0x4A && t.bo == 0x4A &&
                t.ao == 0)
        << "the whole cell in the palette's red";
    EXPECT_EQ(c.verdict(*c.s), "dui");
    EXPECT_TRUE(c.hasLine("3 7 5 9"));
    c.tapEl("btnC1");
    c.tapEl("btnA40");  // a fourth snowy day, in yellow
    EXPECT_EQ(c.verdict(*c.s), "cuo");
    EXPECT_TRUE(c.hasLine("3 7 5 8"));
    c.tapEl("btnC4");
    c.tapEl("btnA40");  // white again
    EXPECT_EQ(c.verdict(*c.s), "dui");
}

TEST(BarChart, RestartWhitensAndKeepsTheChosenColour) {
    Bars c;
    ASSERT_NE(c.s, nullptr);
    c.tapEl("btnC3");
    c.tint(2, 4);
    c.tapEl("restart");
    for (int n = 0; n < 48; ++n) EXPECT_TRUE(c.s->isWhite(*c.el("btnA" + std::to_string(n)))) << n;
    EXPECT_EQ(c.frameOf("btnC3"), 2) << "the swatch still shows as chosen";
    c.tapEl("btnA47");
    EXPECT_EQ(c.el("btnA47")->tint()->go, 0xBF) << "the next click tints green at once";
}

// ---- Swatch colouring (lesson 18, tiandi4) ------------------------------------------------------

TEST(SwatchColour, EachKiteAtItsFrame) {
    Colour c;
    auto* s = c.open<SwatchColourScreen>(18, "tiandi4");
    ASSERT_NE(s, nullptr);
    c.tapEl("btn2");
    EXPECT_EQ(c.frameOf("btn2"), 2) << "colour 0 before any swatch is clicked";
    for (int k = 0; k < 5; ++k) EXPECT_EQ(c.frameOf("color" + std::to_string(k)), 1);
    // Right: 30-20 red, 20+30 purple, 10+10 yellow, 60-20 green, 10+20 blue.
    const char* swatch[] = {"color0", "color4", "color1", "color3", "color2"};
    for (int n = 0; n < 5; ++n) {
        c.tapEl(swatch[n]);
        c.tapEl("btn" + std::to_string(n));
    }
    EXPECT_EQ(c.frameOf("color2"), 2);
    EXPECT_EQ(c.frameOf("color0"), 1);
    EXPECT_EQ(c.verdict(*s), "dui");
    for (int n : {0, 4}) {  // the first and the last kite in a neighbour's colour
        c.tapEl(swatch[n == 0 ? 1 : 3]);
        c.tapEl("btn" + std::to_string(n));
        EXPECT_EQ(c.verdict(*s), "cuo") << "btn" << n;
        c.tapEl(swatch[n]);
        c.tapEl("btn" + std::to_string(n));
    }
    EXPECT_EQ(c.verdict(*s), "dui");
    c.tapEl("restart");
    for (int n = 0; n < 5; ++n) EXPECT_EQ(c.frameOf("btn" + std::to_string(n)), 1);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(c.frameOf("color" + std::to_string(k)), 1);
    c.tapEl("btn4");
    EXPECT_EQ(c.frameOf("btn4"), 2) << "after restart colour 0 again";
}

// ---- Pair colouring (lesson 9, lian1) -----------------------------------------------------------

TEST(PairColour, ThreePairsInThreeColoursAndTheOddCardBlank) {
    struct Case {
        std::vector<int> pen;  // the pen for each pair, -1 leaves it blank
        int odd;               // the pen for b6, -1 blank
        int split;             // a pair whose second card takes the next pen (-1 none)
        const char* want;
    } cases[] = {
        {{0, 1, 2}, -1, -1, "dui"}, {{2, 0, 1}, -1, -1, "dui"}, {{1, 2, 0}, -1, -1, "dui"},
        {{-1, -1, -1}, -1, -1, "cuo"},  // all blank
        {{0, 1, 2}, 0, -1, "cuo"},      // the odd card coloured
        {{0, 1, 1}, -1, -1, "cuo"},     // two pairs share a colour
        {{0, 1, 2}, -1, 2, "cuo"},      // one pair of two colours
        {{0, 1, -1}, -1, -1, "cuo"},    // one pair blank
    };
    for (const auto& k : cases) {
        Colour c;
        auto* s = c.open<PairColourScreen>(9, "lian1");
        ASSERT_NE(s, nullptr);
        for (int p = 0; p < 3; ++p) {
            if (k.pen[p] < 0) continue;
            c.colour("color" + std::to_string(k.pen[p]), {"b" + std::to_string(2 * p)});
            if (k.split == p) c.tapEl("color" + std::to_string((k.pen[p] + 1) % 3));
            c.tap(c.origin("b" + std::to_string(2 * p + 1)));
        }
        if (k.odd >= 0) c.colour("color" + std::to_string(k.odd), {"b6"});
        EXPECT_EQ(c.verdict(*s), k.want) << k.pen[0] << k.pen[1] << k.pen[2] << " odd " << k.odd << " split " << k.split;
    }
}

TEST(PairColour, TheTrayPutsThePenDownAndRestartLeavesItInHand) {
    Colour c;
    auto* s = c.open<PairColourScreen>(9, "lian1");
    ASSERT_NE(s, nullptr);
    QPointF home = c.el("color1")->pos();
    EXPECT_EQ(c.frameOf("color0"), 1);
    EXPECT_EQ(c.frameOf("color2"), 3) << "each pen shows its colour's frame";
    c.tap(c.origin("b0"));
    EXPECT_EQ(c.frameOf("b0"), 1) << "no pen in hand";
    c.colour("color1", {"b0"});
    EXPECT_EQ(c.frameOf("b0"), 3);
    c.tapEl("restart");
    EXPECT_EQ(c.frameOf("b0"), 1);
    EXPECT_TRUE(s->pens().inHand() && s->pens().following());
    c.tap(c.origin("b3"));
    EXPECT_EQ(c.frameOf("b3"), 3) << "the pen in hand still colours";
    QRectF tray = c.el("penBoard")->bounds(nullptr);
    c.tap(tray.center());  // the middle of the tray, where a child clicks
    EXPECT_FALSE(s->pens().inHand() || s->pens().following());
    EXPECT_EQ(c.el("color1")->pos(), home) << "back home";
    c.tap(c.origin("b5"));
    EXPECT_EQ(c.frameOf("b5"), 1) << "a click without a pen does nothing";
}

// ---- The six scenes, solved from their data ------------------------------------------------------

namespace {

// Solves a screen with the pointer from what its data asks for; returns the verdict ("" for the
// hundred chart, which is not judged, after checking every tile on its square).
std::string solve(Colour& c, const std::string& path) {
    int lesson = std::stoi(path.substr(12, path.find('/', 12) - 12));
    std::string page = path.substr(path.rfind('/') + 1);
    c.startShell();
    c.openPath(lesson, page);
    c.advance(100);
    if (auto* s = c.screen<HundredChartScreen>()) {
        for (int t = 0; t < static_cast<int>(s->fill().params().tiles.size()); ++t) {
            std::string tile = "a" + std::to_string(t);
            std::string square = "s" + c.el(tile)->text();
            c.dragTo(c.at(tile), c.origin(square));
            EXPECT_EQ(s->fill().newest()->mapToWindow(QPointF(0, 0)), c.origin(square)) << tile << " on " << square;
        }
        c.colour("mcPen2", names("s", 1, 10));
        EXPECT_EQ(c.frameOf("s10"), 2);
        return "";
    }
    if (!testing_support::layRightAnswer(c)) {
        ADD_FAILURE() << path << ": no right answer could be laid";
        return "none";
    }
    c.clearDebug();
    c.tapEl("da");
    std::string v = c.hasLine("dui") ? "dui" : c.hasLine("cuo") ? "cuo" : "";
    c.advance(4000);
    return v;
}

}  // namespace

class ColourScenes : public ::testing::TestWithParam<std::string> {};

TEST_P(ColourScenes, SolvedWithThePointerThroughTheShell) {
    Colour c;
    std::string v = solve(c, GetParam());
    if (GetParam() != "menu/lession13/tiandi1") {
        EXPECT_EQ(v, "dui") << GetParam();
        // Restart undoes it: the same check is wrong afterwards.
        c.tapEl("restart");
        c.tapEl("da");
        EXPECT_TRUE(c.hasLine("cuo")) << GetParam();
    }
}

INSTANTIATE_TEST_SUITE_P(Content, ColourScenes,
                         ::testing::Values("menu/lession4/tiandi1", "menu/lession10/tiandi1", "menu/lession13/tiandi1",
                                           "menu/lession10/lian1", "menu/lession18/tiandi4", "menu/lession9/lian1"),
                         [](const auto& info) {
                             std::string s = info.param;
                             for (char& ch : s)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return s;
                         });

// ---- What the pictures show agrees with the keys ------------------------------------------------

namespace {

// The value of a written sum such as "8+5", "30 - 20" or "7 + 7 =".
int sumOf(const std::string& text) {
    int total = 0, term = 0, sign = 1;
    for (char ch : text + "+") {
        if (ch >= '0' && ch <= '9') term = term * 10 + (ch - '0');
        if (ch == '+' || ch == '-' || ch == '=') {
            total += sign * term;
            term = 0;
            sign = ch == '-' ? -1 : 1;
        }
    }
    return total;
}

// The pictures under an element whose centres lie in a window box, counted by file ("sun.svg").
std::map<std::string, int> pictures(const stage::Element& e, const QRectF& within) {
    std::map<std::string, int> n;
    std::function<void(const stage::Element&)> walk = [&](const stage::Element& x) {
        if (x.kind() == stage::Element::Kind::Picture && within.contains(x.bounds(nullptr).center()))
        {
            const std::string& f = static_cast<const stage::Picture&>(x).file();
            ++n[f.substr(f.rfind('/') + 1)];
        }
        for (const auto& c : x.children()) walk(*c);
    };
    walk(e);
    return n;
}

}  // namespace

TEST(ColourContent, TheBalloonsSumsAndThePotsGoWithTheColours) {
    ColourFill c;
    ASSERT_NE(c.s, nullptr);
    for (int n = 0; n <= 53; ++n) {
        int v = sumOf(c.el("s" + std::to_string(n))->text());
        if (n <= 18) EXPECT_EQ(v, 13) << "s" << n << " is coloured red";
        else if (n <= 40) EXPECT_EQ(v, 14) << "s" << n << " is coloured blue";
        else EXPECT_TRUE(v != 13 && v != 14 && v > 0) << "s" << n << " stays white";
    }
    const char* rows[] = {"a", "b", "c"};
    for (int g = 0; g < 3; ++g)
        EXPECT_EQ(std::to_string(sumOf(c.el(std::string("sum") + rows[g])->text())), c.s->rules()[static_cast<size_t>(g)].key[0])
            << "the pot of row " << rows[g];
}

TEST(ColourContent, EachKiteTakesTheColourOfItsAnswer) {
    Colour c;
    auto* s = c.open<SwatchColourScreen>(18, "tiandi4");
    ASSERT_NE(s, nullptr);
    std::map<int, int> colourOf;  // the legend: number -> swatch
    for (int k = 0; k < 5; ++k) colourOf[stage::textToInt(c.el("n" + std::to_string(k))->text())] = k;
    ASSERT_EQ(colourOf.size(), 5u);
    std::set<int> frames;
    for (int n = 0; n < 5; ++n) {
        int v = sumOf(c.el("btn" + std::to_string(n))->text());
        ASSERT_TRUE(colourOf.count(v)) << "btn" << n << " makes " << v;
        EXPECT_EQ(colourOf[v] + 2, s->key()[static_cast<size_t>(n)]) << "btn" << n;
        frames.insert(s->key()[static_cast<size_t>(n)]);
    }
    EXPECT_EQ(frames.size(), 5u) << "each colour wanted once";
}

TEST(ColourContent, TheHundredChartsBlankSquaresAreItsTiles) {
    Chart c;
    ASSERT_NE(c.s, nullptr);
    std::set<std::string> tiles;
    for (int t = 0; t < 45; ++t) tiles.insert(c.el("a" + std::to_string(t))->text());
    EXPECT_EQ(tiles.size(), 45u);
    for (int n = 1; n <= 100; ++n) {
        std::string printed = c.el("s" + std::to_string(n))->text();
        if (tiles.count(std::to_string(n))) EXPECT_EQ(printed, "") << "s" << n << " waits for its tile";
        else EXPECT_EQ(printed, std::to_string(n)) << "s" << n;
    }
}

TEST(ColourContent, TheChartsPicturesCountWhatTheKeysWant) {
    {
        Bars c;  // the diary's days against the white squares each bar keeps
        ASSERT_NE(c.s, nullptr);
        auto days = pictures(*c.screenRoot(), QRectF(240, 100, 800, 144));
        const char* weather[] = {"sun.svg", "rain.svg", "cloud.svg", "snow.svg"};
        for (int w = 0; w < 4; ++w) EXPECT_EQ(days[weather[w]], 12 - c.s->whites()[static_cast<size_t>(w)]) << weather[w];
    }
    {
        ColourDrag c;  // the fruit on the table against the bars' heights, and the stars' fruit
        ASSERT_NE(c.s, nullptr);
        auto table = pictures(*c.screenRoot(), QRectF(604, 222, 464, 170));
        std::map<double, int> bar;  // column x -> squares that must be coloured
        for (int n = 0; n <= 23; ++n) ++bar[c.origin("s" + std::to_string(n)).x()];
        const char* fruit[] = {"apple.svg", "pear.svg", "banana.svg", "plum.svg", "orange.svg"};
        int i = 0, most = 0, fewest = 0;
        std::vector<int> counts;
        for (const auto& [x, height] : bar) {
            EXPECT_EQ(table[fruit[i]], height) << fruit[i];
            counts.push_back(height);
            ++i;
        }
        for (int k = 0; k < 5; ++k) {
            if (counts[k] > counts[most]) most = k;
            if (counts[k] < counts[fewest]) fewest = k;
        }
        auto inside = [&](const std::string& piece) { return pictures(*c.el(piece), QRectF(0, 0, 1280, 720)); };
        EXPECT_EQ(inside(c.s->targets()[0].want).count(fruit[most]), 1u) << "the gold star takes the most";
        EXPECT_EQ(inside(c.s->targets()[1].want).count(fruit[fewest]), 1u) << "the silver star takes the fewest";
    }
}

// ---- What the colour screens tell of faulty data ------------------------------------------------

// A real colour page with one line written otherwise: the screen tells what is wrong, naming the
// line where one stands for it, and still starts (or is refused where it can never be right).
TEST(ColourData, AFaultyLineIsToldAtItsLine) {
    const char* kBalloon = "menu/lession4/tiandi1";
    const char* kBars = "menu/lession10/tiandi1";
    const char* kRunTakes = "a run takes frame=N (every cell shows N) or not=N (no cell shows N)";
    struct Case {
        const char* path;
        const char* from;
        const char* to;
        const char* message;  // after "FILE:LINE: ", or after "FILE: " when `line` is false; "" for none
        bool line;
        bool starts;
    } cases[] = {
        // The colour fill-in's balloon, s0..s53 in three pens.
        {kBalloon, "run 0-18 frame=2", "run 0-18 frame=2 not=1", kRunTakes, true, true},
        {kBalloon, "run 19-40 frame=3", "run 19-40", kRunTakes, true, true},
        {kBalloon, "run 41-53 frame=1", "run 41-60 frame=1", "the run 41-60 goes beyond the colour cells s0..s53", true, true},
        {kBalloon, "colours count=54 offset=0", "colours count=54 offset=2",
         "the colour cell 's0' has 3 frames, but its colours need 5", false, true},
        {kBalloon, "run 0-18 frame=2\n  run 19-40 frame=3\n  run 41-53 frame=1", "", "the screen judges no colour run", false,
         true},
        // The colour-drag's bars, s0..s34.
        {kBars, "run 24-34 frame=1", "run 34 frame=1", "", true, true},  // one cell is a run
        {kBars, "run 24-34 frame=1", "run 24-35 frame=1", "the run 24-35 goes beyond the colour cells s0..s34", true, true},
        // The bar chart and the kites.
        {"menu/lession10/lian1", "whites \"3 7 5 9\"", "whites \"3 7 5\"", "the bar chart has 4 columns but 3 white counts",
         true, true},
        {"menu/lession18/tiandi4", "key \"2 6 3 5 4\"", "key \"\"", "the screen needs the frame of each cell: key \"2 6 3 5 4\"",
         true, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.path) + ": " + k.to);
        std::ifstream in(stage::defaultContentDir() + "/" + k.path + ".scene", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = text.find(k.from);
        ASSERT_NE(at, std::string::npos) << "the page no longer holds " << k.from;
        text.replace(at, std::string(k.from).size(), k.to);
        int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
        const std::string file = "content/t.scene";
        std::string told = file + (k.line ? ":" + std::to_string(line) : std::string()) + ": " + k.message;

        stage::Headless h(courseware::registerKinds);
        std::string err;
        ASSERT_NE(h.library->addScene("t", text, err), nullptr) << err;
        h.load("t");
        bool said = false, elsewhere = false;  // the message, and it (or, without one, any) told otherwise
        for (const auto& l : h.debugLines()) {
            if (l.rfind(file, 0) != 0) continue;
            if (*k.message && l.rfind(told, 0) == 0) said = true;
            else if (!*k.message || l.find(k.message) != std::string::npos) elsewhere = true;
        }
        EXPECT_EQ(said, *k.message != 0) << told;
        EXPECT_FALSE(elsewhere) << (h.debugLines().empty() ? "" : h.debugLines().back());
        EXPECT_EQ(h.top()->holdsScene(), k.starts);
    }
}

// ---- Reached from the contents menus and the page chains ----------------------------------------

TEST(ColourScreensRoad, FromTheContentsMenusAndThePageButtons) {
    auto path = [](Colour& c) {
        stage::Clip* r = c.screenRoot();
        return r ? r->scene()->def().path : std::string();
    };
    struct Case {
        int lesson;
        std::vector<std::string> clicks;  // from the lesson's contents menu
        std::vector<std::string> shown;   // the screen after each click
    } cases[] = {
        {4, {"a3", "g2", "g1"}, {"menu/lession4/tiandi1", "menu/lession4/tiandi2", "menu/lession4/tiandi1"}},
        {10, {"a3", "g2", "g1", "_back", "a4"},
         {"menu/lession10/tiandi1", "menu/lession10/tiandi2", "menu/lession10/tiandi1", "menu/lession10/caidan",
          "menu/lession10/lian1"}},
        {13, {"a3", "g2", "g1"}, {"menu/lession13/tiandi1", "menu/lession13/tiandi2", "menu/lession13/tiandi1"}},
        {18, {"a3", "g2", "g3", "g4", "g3", "g4", "g2"},
         {"menu/lession18/tiandi1", "menu/lession18/tiandi2", "menu/lession18/tiandi3", "menu/lession18/tiandi4",
          "menu/lession18/tiandi3", "menu/lession18/tiandi4", "menu/lession18/tiandi4"}},  // g2 of page 4 is inert
        {9, {"a4", "_back"}, {"menu/lession9/lian1", "menu/lession9/caidan"}},
    };
    for (const auto& k : cases) {
        Colour c;
        c.startShell();
        c.openPath(k.lesson, "caidan");
        c.advance(6000);  // the contents menu's opening
        for (size_t i = 0; i < k.clicks.size(); ++i) {
            c.tapEl(k.clicks[i]);
            c.advance(500);
            EXPECT_EQ(path(c), k.shown[i]) << "lesson " << k.lesson << " after " << k.clicks[i];
            if (path(c).find("caidan") != std::string::npos) c.advance(6000);
        }
    }
}
