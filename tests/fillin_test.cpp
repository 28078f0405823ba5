// The tile fill-in machinery, the answer check and every single-row and grid screen of the
// content, driven with the pointer.
#include <QDirIterator>
#include <map>
#include <set>

#include "screens/fillin/tilefill.h"
#include "tests/support.h"

using courseware::AnswerCheck;
using courseware::TileFillScreen;
using testing_support::Courseware;
using testing_support::dragTile;
using testing_support::fillWith;
using testing_support::rightFilling;

namespace {

// A fixture scene (two cells sa0 and sa1 side by side, tiles 5 7 9 with limit 2) on its own.
struct Small : stage::Headless {
    // gtest's ASSERT macros cannot be used in a constructor, so a failed load does not stop
    // anything here and shows only through loaded().
    Small() : stage::Headless(courseware::registerKinds, testing_support::fixtureDir()) { load("fill"); }
    // Whether the scene loaded: every test asserts it before it reaches into the screen.
    bool loaded() const { return testing_support::screenIn<TileFillScreen>(top()) != nullptr; }
    // Looked up anew on each call and dereferenced without a check, so it may be used only after
    // loaded() has held.
    TileFillScreen& screen() { return *testing_support::screenIn<TileFillScreen>(top()); }
    // Null when the scene has no element of that name; the tests use this to see that the feedback
    // movie has gone.
    stage::Element* el(const std::string& n) { return top()->contentRoot()->find(n); }
    // The middle of the element's box in the pointer's coordinates. The name must exist, as the
    // result of el is dereferenced.
    QPointF at(const std::string& n) { return el(n)->bounds(nullptr).center(); }
    // Reads the fixture's only row, which is group 0.
    std::string cell(int n) { return screen().fill()->cellText(0, n); }
    // Press a tile, let the copy follow to a point, release there.
    stage::Element* drop(const std::string& tile, QPointF to) {
        // The pointer goes to the tile before the press, and time passes between the steps because
        // the new copy follows the pointer as frames run: 50 ms is a little more than one frame at
        // 24 a second.
        move(at(tile));
        press(at(tile));
        advance(50);
        move(to);
        advance(50);
        release(to);
        auto& lists = screen().fill()->copies();
        // The tile's number follows the first letter of its name, so "a1" looks into copies()[1].
        // The newest copy stands last in that list, and null means that the tile has given none.
        int t = courseware::BaseScreen::numberAfter(tile, 1);
        return lists[static_cast<size_t>(t)].empty() ? nullptr : lists[static_cast<size_t>(t)].back().get();
    }
    // Unlike drop, this lets no time pass between its steps: a copy that already lies on the stage
    // is dragged by the pointer moves themselves and not by the frames.
    void dragCopy(stage::Element* copy, QPointF to) {
        QPointF from = copy->bounds(nullptr).center();
        move(from);
        press(from);
        move(to);
        release(to);
    }
};

}  // namespace

TEST(TileFill, ACopyDropsIntoTheCellItsOriginIsIn) {
    Small s;
    ASSERT_TRUE(s.loaded());
    stage::Element* copy = s.drop("a1", s.at("sa0"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(s.cell(0), "7");
    EXPECT_EQ(copy->pos(), s.el("sa0")->pos()) << "the copy snaps onto the cell";
    EXPECT_EQ(s.screen().fill()->recordOf(0, 0), copy);
    EXPECT_DOUBLE_EQ(copy->scaleX(), 0.5);
    // Pressed and released in place: freed and taken again by the same cell.
    s.dragCopy(copy, copy->bounds(nullptr).center());
    EXPECT_EQ(s.cell(0), "7");
    EXPECT_EQ(s.screen().fill()->recordOf(0, 0), copy);
    // Dragged to the other cell, then off every cell.
    s.dragCopy(copy, s.at("sa1"));
    // "99" is the text of an empty cell, which is why no tile may carry it as its label.
    EXPECT_EQ(s.cell(0), "99");
    EXPECT_EQ(s.cell(1), "7");
    s.dragCopy(copy, QPointF(640, 400));
    EXPECT_EQ(s.cell(1), "99");
    EXPECT_EQ(s.screen().fill()->recordOf(0, 1), nullptr);
}

TEST(TileFill, CopyLimitHidesTheTileAtEquality) {
    Small s;
    ASSERT_TRUE(s.loaded());
    s.drop("a0", QPointF(600, 400));
    EXPECT_TRUE(s.el("a0")->visible());
    s.drop("a0", QPointF(700, 400));
    EXPECT_FALSE(s.el("a0")->visible()) << "the second copy reaches the limit of 2";
    // The limit counts the copies a tile has given, wherever they lie: both of these were dropped
    // on the open stage, off the cells.
    EXPECT_EQ(s.screen().fill()->copies()[0].size(), 2u);
    s.press(s.at("a0"));  // a hidden tile takes no press
    EXPECT_EQ(s.screen().fill()->copies()[0].size(), 2u);
}

TEST(TileFill, ACellReadsTheCopyTheChildSeesOnIt) {
    Small s;
    ASSERT_TRUE(s.loaded());
    stage::Element* first = s.drop("a1", s.at("sa0"));
    // The second copy lies on top of the first without pushing it out or moving it. The cell
    // answers for the top one only.
    stage::Element* second = s.drop("a2", s.at("sa0"));
    EXPECT_EQ(s.cell(0), "9");
    EXPECT_EQ(s.screen().fill()->recordOf(0, 0), second);
    // The top copy goes: the covered one shows again, and the cell reads it.
    s.dragCopy(second, QPointF(640, 420));
    EXPECT_EQ(first->pos(), s.el("sa0")->pos());
    EXPECT_EQ(s.cell(0), "7");
    EXPECT_EQ(s.screen().fill()->recordOf(0, 0), first);
    s.dragCopy(first, QPointF(900, 420));
    EXPECT_EQ(s.cell(0), "99") << "no copy lies on it any more";
    EXPECT_EQ(s.screen().fill()->recordOf(0, 0), nullptr);
}

TEST(TileFill, ADraggedCopyIsTestedAtItsOriginNotAtThePointer) {
    Small s;
    ASSERT_TRUE(s.loaded());
    stage::Element* copy = s.drop("a1", QPointF(600, 400));
    // Grab the copy 12 px right of its origin and release with the pointer just inside sa0.
    QPointF grab = copy->mapToWindow(QPointF(0, 0)) + QPointF(12, 0);
    QRectF cellBox = s.el("sa0")->bounds(nullptr);
    // The pointer ends 5 px inside the left edge of sa0, and the copy's origin, 12 px further
    // left, ends 7 px outside it. A test at the pointer would fill the cell; a test at the origin
    // leaves it empty.
    QPointF release(cellBox.left() + 5, cellBox.center().y());
    s.move(grab);
    s.press(grab);
    s.move(release);
    s.release(release);
    // This compares the copy's position in its parent with a window position, which holds only
    // while the copy layer is neither shifted nor scaled.
    EXPECT_NEAR(copy->x(), release.x() - 12, 1e-6) << "the drag keeps the press offset";
    EXPECT_EQ(s.cell(0), "99");
}

TEST(TileFill, RestartClearsEverythingAlsoDuringAFollow) {
    Small s;
    ASSERT_TRUE(s.loaded());
    // Sets up all that a restart has to undo: a filled cell, a tile hidden by its second copy and,
    // further down, a copy still following the pointer.
    s.drop("a1", s.at("sa0"));
    s.drop("a0", QPointF(600, 400));
    s.drop("a0", QPointF(650, 400));
    s.move(s.at("a2"));
    s.press(s.at("a2"));  // a copy now follows the pointer
    EXPECT_TRUE(s.screen().fill()->following());
    // The follow lasts while the button is down, and the copy stands at the pointer: a click on
    // the restart button cannot come now, so the restart runs from code.
    s.screen().restart();
    EXPECT_FALSE(s.screen().fill()->following());
    s.release(s.at("a2"));  // the release ends nothing and drops nothing
    EXPECT_EQ(s.cell(0), "99");
    EXPECT_TRUE(s.el("a0")->visible());
    // The copy that was following the pointer must be gone as well, not only the ones already
    // dropped.
    EXPECT_EQ(s.screen().fill()->copyLayer()->children().size(), 0u);
    s.move(QPointF(300, 300));
    s.advance(100);  // the follow has nothing left to move and never faults
    // A whole press, follow and drop after the restart shows that the tile gives copies again and
    // that the cells still take them.
    stage::Element* again = s.drop("a0", s.at("sa1"));
    EXPECT_EQ(s.cell(1), "5");
    EXPECT_NE(again, nullptr);
}

// The expected picks fit u times the last index, rounded with halves up. For the four right movies
// 0.2 x 3 = 0.6 gives 1, dui2, and 0.5 x 3 = 1.5 gives 2, dui3; for the two wrong ones 0.3 gives
// 0, cuo1, and 0.5 gives 1, cuo2. The ends 0.0 and 0.9999 must stay within the lists.
TEST(AnswerCheck, MoviePickRoundsHalvesUp) {
    struct Case {
        double u;
        bool right;
        const char* movie;
    } cases[] = {{0.1, true, "menu/dui1"}, {0.2, true, "menu/dui2"}, {0.5, true, "menu/dui3"},
                 {0.6, true, "menu/dui3"}, {0.9, true, "menu/dui4"}, {0.3, false, "menu/cuo1"},
                 {0.5, false, "menu/cuo2"}, {0.7, false, "menu/cuo2"}, {0.0, true, "menu/dui1"},
                 {0.9999, false, "menu/cuo2"}};
    for (const auto& c : cases) {
        int i = AnswerCheck::pick(c.u, c.right);
        EXPECT_STREQ(c.right ? AnswerCheck::kRightMovies[i] : AnswerCheck::kWrongMovies[i], c.movie) << c.u;
    }
}

TEST(AnswerCheck, DaIsDisabledUntilTheMovieEndsAndAMissingMovieStillEndsTheCheck) {
    Small s;
    ASSERT_TRUE(s.loaded());
    // The one value serves both checks of this test: 0.5 x 3 = 1.5 rounds to index 2 of the right
    // movies, and 0.5 x 1 rounds to index 1 of the wrong ones.
    s.random.set({0.5});  // right: dui3 (one frame); wrong: cuo2, which this folder lacks
    // Tile a1 is 7 and a2 is 9, and the fixture counts 7 in sa0 with 9 in sa1 as the right answer.
    s.drop("a1", s.at("sa0"));
    s.drop("a2", s.at("sa1"));
    s.clickOn("da");
    EXPECT_FALSE(s.el("da")->enabled());
    EXPECT_EQ(s.screen().verdict(), "dui");
    ASSERT_NE(s.el("feedback"), nullptr);
    EXPECT_EQ(s.top()->contentRoot()->children().back().get(), s.el("feedback")) << "the movie lies on top";
    s.clickOn("da");  // a second click during the check does nothing
    // One frame at 24 a second lasts 1000 / 24 = 41.7 ms; the extra millisecond makes sure that
    // its tick has come.
    s.advance(1000.0 / 24 + 1);
    EXPECT_EQ(s.el("feedback"), nullptr) << "a one-frame movie goes at the first tick";
    EXPECT_TRUE(s.el("da")->enabled());
    // Empties the cells, so the next check is wrong and picks from the other list of movies.
    s.clickOn("restart");
    s.clearDebug();
    s.clickOn("da");
    EXPECT_EQ(s.screen().verdict(), "cuo");
    s.advance(200);
    EXPECT_TRUE(s.el("da")->enabled()) << "the check ends without its movie";
    EXPECT_EQ(s.el("feedback"), nullptr);
}

TEST(AnswerCheck, RestartDuringAMovieClearsUnderIt) {
    Small s;
    ASSERT_TRUE(s.loaded());
    s.random.set({0.3});  // dui2: twelve frames
    s.drop("a1", s.at("sa0"));
    s.drop("a2", s.at("sa1"));
    s.clickOn("da");
    // Twelve frames at 24 a second last 500 ms, so after 100 ms the movie is still playing, and
    // the 1000 ms further down take it past its end.
    s.advance(100);
    s.clickOn("restart");
    EXPECT_EQ(s.cell(0), "99");
    EXPECT_NE(s.el("feedback"), nullptr) << "restart leaves the movie alone";
    EXPECT_FALSE(s.el("da")->enabled());
    s.advance(1000);
    EXPECT_EQ(s.el("feedback"), nullptr);
    EXPECT_TRUE(s.el("da")->enabled());
}

// ---- Every single-row, grid and list screen of the content ----------------------------------------

namespace {

// Runs when gtest registers the tests, before a test body starts, because the paths become the
// parameters of FillScreens.
std::vector<std::string> fillScenes() { return testing_support::scenesOfKinds({"singlerow", "grid", "listfill"}); }

// Opens a screen through the shell from its path "menu/lession<N>/<page>".
TileFillScreen* open(Courseware& c, const std::string& path) {
    // The result is null when the page that opened is not a tile fill screen, so callers assert on
    // it first. The screen belongs to c and must not be used after c is gone.
    c.openScene(path);
    return c.screen<TileFillScreen>();
}

}  // namespace

// Holds no state of its own: each test builds a Courseware for the path it gets as its parameter,
// so one scene cannot influence the next.
class FillScreens : public ::testing::TestWithParam<std::string> {};

// Checks the data that the pointer tests build on: a label leads to one tile only, and the copies
// a key asks for can all be had.
TEST_P(FillScreens, DataKeepsTheRules) {
    Courseware c;
    TileFillScreen* s = open(c, GetParam());
    ASSERT_NE(s, nullptr) << GetParam();
    auto& p = s->fill()->params();
    std::vector<std::string> tiles;
    // The tiles are the elements a0, a1 and so on, as many as the parameters list. Their labels
    // are read from the elements themselves, as the child sees them.
    for (int t = 0; t < static_cast<int>(p.tiles.size()); ++t) {
        stage::Element* a = c.el("a" + std::to_string(t));
        ASSERT_NE(a, nullptr) << "a" << t;
        tiles.push_back(a->text());
    }
    std::set<std::string> distinct(tiles.begin(), tiles.end());
    EXPECT_EQ(distinct.size(), tiles.size()) << "tile labels are all different";
    EXPECT_EQ(distinct.count("99"), 0u);
    std::map<std::string, int> needed;
    for (size_t g = 0; g < s->rules().size(); ++g) {
        const auto& rule = s->rules()[g];
        // A rule with a total is judged by its sum, so it has no list of labels to count against
        // the copy limits.
        if (!rule.total.empty()) {
            EXPECT_TRUE(distinct.count(rule.total)) << "the total is a tile label";
            continue;
        }
        // Rule g belongs to group g, so the same index serves both.
        EXPECT_EQ(static_cast<int>(rule.key.size()), s->fill()->cellsIn(static_cast<int>(g))) << "one key entry per cell";
        for (const auto& k : rule.key) {
            // Neither entry names a tile: "99" is the text of an empty cell, and "*" leaves the
            // label open.
            if (k == "*" || k == "99") continue;
            EXPECT_TRUE(distinct.count(k)) << "key entry '" << k << "' is a tile label";
            // Counted over all the groups together, because a tile's copy limit holds for the
            // whole screen: a label that three rows ask for once each needs a limit of at least 3.
            needed[k]++;
        }
    }
    for (const auto& [label, n] : needed) {
        int t = static_cast<int>(std::find(tiles.begin(), tiles.end(), label) - tiles.begin());
        // A label that no tile carries gives t equal to the number of tiles. It has been reported
        // above, and the guard keeps at() from being asked for it. A need equal to the limit is
        // fine, as the tile hides only once it has given that copy.
        if (t < static_cast<int>(tiles.size())) {
            EXPECT_LE(n, p.copies.at(t).limit) << "label " << label << " within its copy limit";
        }
    }
    for (int r = 0; r < s->fill()->groups(); ++r)
        for (int n = 0; n < s->fill()->cellsIn(r); ++n) EXPECT_EQ(s->fill()->cellText(r, n), "99") << "cells open empty";
}

TEST_P(FillScreens, RightFillingIsRightAndOneWrongCellIsWrong) {
    Courseware c;
    TileFillScreen* s = open(c, GetParam());
    ASSERT_NE(s, nullptr) << GetParam();
    std::vector<std::string> tiles;
    for (int t = 0; t < static_cast<int>(s->fill()->params().tiles.size()); ++t) tiles.push_back(c.el("a" + std::to_string(t))->text());
    auto right = rightFilling(*s, tiles);
    c.clickEl("da");
    EXPECT_EQ(s->verdict(), "cuo") << "the untouched screen is wrong";
    // Lets the feedback movie run out, since a click on 'da' does nothing while a check is still
    // going on.
    c.advance(4000);
    ASSERT_TRUE(fillWith(c, *s, right)) << "the right filling can be laid with the pointer";
    c.clickEl("da");
    EXPECT_EQ(s->verdict(), "dui");
    c.advance(4000);
    EXPECT_TRUE(c.el("da")->enabled());
    // Drag the copy in the last filled cell off every cell: wrong again.
    for (int r = s->fill()->groups() - 1; r >= 0; --r)
        for (int n = s->fill()->cellsIn(r) - 1; n >= 0; --n)
            if (stage::Element* copy = s->fill()->recordOf(r, n)) {
                // Cells that have to stay empty have no record and are passed over, so the first
                // copy met from the back is the one in the last filled cell. The return leaves
                // both loops after that single copy.
                QPointF from = copy->bounds(nullptr).center();
                c.move(from);
                c.press(from);
                c.move(QPointF(640, 40));
                c.release(QPointF(640, 40));
                c.clickEl("da");
                EXPECT_EQ(s->verdict(), "cuo");
                return;
            }
}

// gtest allows only letters, digits and underscores in these names, so "menu/lession4/tiandi2"
// becomes "menu_lession4_tiandi2". The names must stay distinct after the change.
INSTANTIATE_TEST_SUITE_P(Content, FillScreens, ::testing::ValuesIn(fillScenes()), [](const auto& info) {
    std::string s = info.param;
    // The cast is needed because a plain char may be negative, and isalnum is not defined for such
    // values.
    for (char& ch : s)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return s;
});
// gtest reports a parameterized suite without any parameters as a failure; with this line an empty
// list from fillScenes() is accepted.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FillScreens);

// ---- Particular rules of some screens ----------------------------------------------------------

namespace {

// Lays labels (row, cell, label) on an opened screen; "99" leaves the cell empty.
void lay(Courseware& c, TileFillScreen& s, const std::vector<std::tuple<int, int, std::string>>& cells) {
    // Finds a tile by the label it shows, so that the cases can be written as the child sees them.
    // This relies on the labels of a screen being distinct, which DataKeepsTheRules checks.
    std::map<std::string, int> tileOf;
    for (int t = 0; t < static_cast<int>(s.fill()->params().tiles.size()); ++t) tileOf[c.el("a" + std::to_string(t))->text()] = t;
    for (const auto& [r, n, label] : cells) {
        if (label == "99") continue;
        // A failed assert leaves only this helper, with the rest of the cells not laid; the test
        // itself goes on.
        ASSERT_TRUE(tileOf.count(label)) << "no tile " << label;
        ASSERT_NE(s.fill()->cell(r, n), nullptr) << "no cell " << r << "," << n;
        QPointF tile = c.at("a" + std::to_string(tileOf.at(label)));
        // Aims at the cell's origin and not at its middle, as a dropped copy is matched by its own
        // origin.
        QPointF cell = s.fill()->cell(r, n)->mapToWindow(QPointF(0, 0));
        dragTile(c, tile, cell);
    }
}

std::string verdict(Courseware& c, TileFillScreen& s) {
    c.clickEl("da");
    // The verdict stands as soon as the button is clicked. The time that follows lets the movie
    // end, so that the next check or drag finds the screen ready.
    std::string v = s.verdict();
    c.advance(4000);
    return v;
}

}  // namespace

// Three addends and their total in sa3: 3 + 5 + 11 = 19 in any order, and 5 + 7 + 7 = 19. With the
// total in front, 19 + 3 + 5 = 27 is not 11; 3 + 5 + 9 = 17 is not 19; and with an empty addend 3
// + 99 + 11 = 113 is not 19 either.
TEST(TileFillRules, SumCheckOnTheLastCell) {
    struct Case {
        std::vector<std::string> row;  // sa0..sa3
        const char* want;
    } cases[] = {
        {{"3", "5", "11", "19"}, "dui"}, {{"11", "3", "5", "19"}, "dui"}, {{"5", "7", "7", "19"}, "dui"},
        {{"19", "3", "5", "11"}, "cuo"},  // the total in an addend cell
        {{"3", "5", "9", "19"}, "cuo"},   // a smaller sum
        {{"3", "99", "11", "19"}, "cuo"},  // an empty addend counts 99
        {{"3", "5", "11", "99"}, "cuo"},
    };
    for (const auto& k : cases) {
        // A new screen for each case, so no copies or used-up tiles carry over from the one
        // before.
        Courseware c;
        TileFillScreen* s = open(c, "menu/lession17/tiandi4");
        ASSERT_NE(s, nullptr);
        std::vector<std::tuple<int, int, std::string>> cells;
        for (int n = 0; n < 4; ++n) cells.emplace_back(0, n, k.row[static_cast<size_t>(n)]);
        lay(c, *s, cells);
        EXPECT_EQ(verdict(c, *s), k.want) << k.row[0] << " " << k.row[1] << " " << k.row[2] << " " << k.row[3];
    }
}

TEST(TileFillRules, SumRowsOfTheGridAreJudgedInOrder) {
    Courseware c;
    TileFillScreen* s = open(c, "menu/lession4/tiandi2");
    ASSERT_NE(s, nullptr);
    // Row a 9+3=12, row b 6+7=13, row c 8+3=11: right; then row a's total in an addend cell.
    lay(c, *s, {{0, 0, "9"}, {0, 1, "3"}, {0, 2, "12"}, {1, 0, "6"}, {1, 1, "7"}, {1, 2, "13"}, {2, 0, "8"},
                {2, 1, "3"}, {2, 2, "11"}});
    EXPECT_EQ(verdict(c, *s), "dui");
    c.clickEl("restart");
    // Row a holds the same three tiles, but 12 + 3 = 15 is not 9. Rows b and c are still right, so
    // one wrong row is enough to fail the whole grid.
    lay(c, *s, {{0, 0, "12"}, {0, 1, "3"}, {0, 2, "9"}, {1, 0, "6"}, {1, 1, "7"}, {1, 2, "13"}, {2, 0, "8"},
                {2, 1, "3"}, {2, 2, "11"}});
    EXPECT_EQ(verdict(c, *s), "cuo");
}

// The second cell must hold 30 while the first is open. 28 and 31 both pass in the open cell, yet
// leaving it at "99" fails: open does not mean optional.
TEST(TileFillRules, OpenCellTakesAnyOtherTileButMustBeFilled) {
    struct Case {
        const char* open;
        const char* fixed;
        const char* want;
    } cases[] = {{"28", "30", "dui"}, {"31", "30", "dui"}, {"99", "30", "cuo"}, {"30", "99", "cuo"},
                 {"28", "29", "cuo"}};
    for (const auto& k : cases) {
        Courseware c;
        TileFillScreen* s = open(c, "menu/lession14/tiandi1");
        ASSERT_NE(s, nullptr);
        lay(c, *s, {{0, 0, k.open}, {0, 1, k.fixed}});
        EXPECT_EQ(verdict(c, *s), k.want) << k.open << " " << k.fixed;
    }
}

// Each pair of cases takes neighbouring tiles with different limits, such as tile 8 with 4 copies
// and tile 9 with 8, so a range that ends one tile too early or too late shows here.
TEST(TileFillRules, SplitCopyLimitsAtTheirBoundaryTiles) {
    struct Case {
        const char* scene;
        int tile;
        int limit;
    } cases[] = {{"menu/lession2/tiandi1", 8, 4}, {"menu/lession2/tiandi1", 9, 8},
                 {"menu/lession19/tiandi3", 11, 4}, {"menu/lession19/tiandi3", 12, 2},
                 {"menu/lession21/tiandi2", 11, 2}, {"menu/lession21/tiandi2", 12, 1}};
    for (const auto& k : cases) {
        Courseware c;
        TileFillScreen* s = open(c, k.scene);
        ASSERT_NE(s, nullptr) << k.scene;
        std::string name = "a" + std::to_string(k.tile);
        for (int i = 1; i <= k.limit; ++i) {
            // The tile must still show before its last allowed copy and be hidden right after it,
            // which pins the limit from both sides.
            EXPECT_TRUE(c.el(name)->visible()) << k.scene << " " << name << " before copy " << i;
            QPointF at = c.at(name);
            c.move(at);
            c.press(at);
            // 42 ms is just over one frame at 24 a second, which gives the copy a tick in which to
            // follow the pointer.
            c.advance(42);
            c.move(QPointF(640, 700));
            c.advance(42);
            c.release(QPointF(640, 700));
        }
        EXPECT_FALSE(c.el(name)->visible()) << k.scene << " " << name << " hides at " << k.limit;
        EXPECT_EQ(s->fill()->copies()[static_cast<size_t>(k.tile)].size(), static_cast<size_t>(k.limit));
    }
}

TEST(TileFillRules, ADropIntoRowFWritesAaWhereTheScreenSaysSo) {
    struct Case {
        const char* scene;
        bool traced;
    } cases[] = {{"menu/lession2/tiandi1", true}, {"menu/lession3/tiandi1", true}, {"menu/lession12/tiandi2", true},
                 {"menu/lession24/tiandi2", true}, {"menu/lession3/lian1", false}, {"menu/lession3/tiandi3", false}};
    for (const auto& k : cases) {
        Courseware c;
        TileFillScreen* s = open(c, k.scene);
        ASSERT_NE(s, nullptr) << k.scene;
        std::string first = c.el("a0")->text(), second = c.el("a1")->text();
        lay(c, *s, {{0, 0, first}});
        EXPECT_EQ(c.countLines("aa"), 0) << k.scene << ": a drop into row a";
        // Group 5 is row f, counting from row a as 0. The count was still 0 after the drop into
        // row a, so a line found now comes from this drop.
        lay(c, *s, {{5, 0, second}});
        EXPECT_EQ(c.countLines("aa"), k.traced ? 1 : 0) << k.scene << ": a drop into row f";
    }
}

TEST(TileFillRules, KeyCheckComparesExactTextAndRestartEmptiesEveryRow) {
    Courseware c;
    TileFillScreen* s = open(c, "menu/lession12/tiandi2");
    ASSERT_NE(s, nullptr);
    // Rows that must stay empty: a copy there makes the answer wrong until it is dragged out.
    lay(c, *s, {{1, 1, "4"}, {1, 2, "3"}, {2, 1, "5"}, {2, 2, "2"}, {3, 1, "4"}, {3, 2, "5"}, {4, 1, "5"},
                {4, 2, "6"}, {5, 0, "1"}, {5, 1, "0"}, {5, 2, "0"}});
    EXPECT_EQ(verdict(c, *s), "dui");
    // What was laid before is still on the screen, so the copy in row a is the only difference
    // between the right verdict and this wrong one.
    lay(c, *s, {{0, 0, "1"}});
    EXPECT_EQ(verdict(c, *s), "cuo");
    c.clickEl("restart");
    for (int r = 0; r < s->fill()->groups(); ++r)
        for (int n = 0; n < s->fill()->cellsIn(r); ++n) EXPECT_EQ(s->fill()->cellText(r, n), "99");
    // Empty cells alone would not show a copy left lying beside them, so the layer itself is
    // counted as well.
    EXPECT_EQ(s->fill()->copyLayer()->children().size(), 0u);
}

// ---- The child's own answer reads ---------------------------------------------------------------

// A two-digit answer written digit by digit: its tens box and its ones box touch, a digit dropped
// at either box's origin lands in that box and not its neighbour, and the dropped copy shows its
// digit at least 28 px tall at the stage's 1280 x 720.
TEST(TileFillRules, AnAnswersDigitBoxesTouchAndTheDroppedDigitsRead) {
    // Each character of rows is the letter of one row to check, and the two indices count cells
    // within it: "ab" with 2 and 3 means the third and fourth cells of rows a and b.
    struct Case {
        const char* scene;
        const char* rows;
        int tens, ones;  // cell indices within each row
    } cases[] = {
        {"menu/lession22/tiandi1", "ab", 0, 1}, {"menu/lession22/tiandi1", "ab", 2, 3},
        {"menu/lession22/tiandi1", "ab", 4, 5}, {"menu/lession20/tiandi2", "ab", 1, 2},
        {"menu/lession20/tiandi2", "ab", 3, 4}, {"menu/lession19/tiandi2", "ab", 2, 3},
        {"menu/lession21/tiandi2", "ab", 2, 3}, {"menu/lession19/tiandi3", "abcdefgh", 1, 2},
        {"menu/lession21/tiandi3", "abcd", 1, 2}, {"menu/lession20/tiandi3", "abcdefgh", 1, 2},
        {"menu/lession20/lian1", "abcdefgh", 1, 2}, {"menu/lession22/tiandi3", "abcdefgh", 2, 3},
        {"menu/lession22/lian1", "abcdefgh", 2, 3}, {"menu/lession23/tiandi2", "abcdefgh", 0, 1},
        {"menu/lession23/lian1", "abcdefgh", 0, 1}, {"menu/lession24/tiandi2", "abcdefgh", 0, 1},
    };
    for (const auto& k : cases) {
        Courseware c;
        TileFillScreen* s = open(c, k.scene);
        ASSERT_NE(s, nullptr) << k.scene;
        const courseware::TileFill& fill = *s->fill();
        for (const char* r = k.rows; *r; ++r) {
            // A negative index means that the screen has no row of that letter.
            int g = fill.groupIndex(std::string(1, *r));
            ASSERT_GE(g, 0) << k.scene << " row " << *r;
            stage::Element* tens = fill.cell(g, k.tens);
            stage::Element* ones = fill.cell(g, k.ones);
            ASSERT_TRUE(tens && ones) << k.scene << " row " << *r;
            QRectF t = tens->bounds(nullptr), o = ones->bounds(nullptr);
            std::string where = std::string(k.scene) + " row " + *r;
            // The difference is positive for a gap and negative for an overlap, so together the
            // two checks allow from 0.5 px apart to 4 px shared.
            EXPECT_LE(o.left() - t.right(), 0.5) << where << ": a gap between the tens and the ones";
            EXPECT_GE(o.left() - t.right(), -4) << where << ": the boxes share no more than their outline";
            EXPECT_NEAR(t.top(), o.top(), 1) << where;
            EXPECT_NEAR(t.bottom(), o.bottom(), 1) << where;
            for (int n : {k.tens, k.ones}) {
                // The first tile with a one-digit label that can still give a copy.
                int tile = -1;
                // Searched anew for each cell, because the copies laid for earlier rows use up the
                // limits and hide tiles one after another.
                for (int i = 0; i < fill.tileCount() && tile < 0; ++i)
                    if (fill.tile(i)->visible() && fill.tile(i)->text().size() == 1) tile = i;
                ASSERT_GE(tile, 0) << where;
                std::string label = fill.tile(tile)->text();
                dragTile(c, c.at(*fill.tile(tile)), fill.cell(g, n)->mapToWindow({0, 0}));
                EXPECT_EQ(fill.cellText(g, n), label) << where << " cell " << n;
                // The cast gives null both when the cell has no copy and when the copy is not a
                // Clip, so the next line covers the two cases at once.
                auto* copy = dynamic_cast<stage::Clip*>(fill.recordOf(g, n));
                ASSERT_TRUE(copy && copy->textField()) << where << " cell " << n;
                QTransform m = copy->textField()->windowTransform();
                // The font size is in the field's own units. The hypotenuse of m21 and m22 is the
                // length that one vertical unit has in the window, even if the copy is turned: a
                // size of 56 at scale 0.5 shows 28 px.
                double shown = copy->textField()->style().size * std::hypot(m.m21(), m.m22());
                EXPECT_GE(shown, 28) << where << " cell " << n << ": the dropped digit stands " << shown << " px";
            }
            // Both cells are read again after the second drop, since the digit laid in the ones
            // box must not have taken over or emptied the tens box beside it.
            EXPECT_EQ(fill.cellText(g, k.tens) + fill.cellText(g, k.ones),
                      fill.recordOf(g, k.tens)->text() + fill.recordOf(g, k.ones)->text())
                << where << ": each box reads the copy on it";
        }
    }
}
