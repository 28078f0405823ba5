// The free-play screens on their real scenes: toy panels, toy shelves, the drawing board and the
// toy boards, driven with the pointer through the shell.
#include <QImage>
#include <algorithm>
#include <cmath>
#include <sstream>

#include "screens/play/board.h"
#include "screens/play/panel.h"
#include "screens/play/shelf.h"
#include "screens/play/toyboard.h"
#include "tests/support.h"

using courseware::DrawingBoardScreen;
using courseware::ToyBoardScreen;
using courseware::ToyItems;
using courseware::ToyPanelScreen;
using courseware::ToyShelfScreen;
using testing_support::Courseware;

namespace {

// Each test builds its own Play, so copies, ink and pen state never carry over from one test to
// the next. The helpers take points in window coordinates, and the ones that move the pointer go
// through move, press and release, so whatever lies on top at a point gets the press, as it would
// for a real pointer.
struct Play : Courseware {
    template <class T>
    T* open(int lesson, const std::string& page) {
        // The shell has to be running before a path can be opened. The result is the current
        // screen seen as a T, and callers test it against nullptr first, since a page may come up
        // as another kind of screen.
        startShell();
        openPath(lesson, page);
        return screen<T>();
    }
    // This is the middle of the bounding box, not the element's origin. The two can differ, which
    // is why tests on positions compare pos() and tests on presses use this point.
    QPointF centre(stage::Element* e) const { return e->bounds(nullptr).center(); }
    // Whether a press at p reaches e (or something inside it) first.
    bool reaches(QPointF p, const stage::Element* e) const {
        // Climbs from the topmost element at p towards the root. A hit on a child of e therefore
        // counts as e, while an element lying over e gives false, and so does a point where
        // nothing is hit.
        for (stage::Element* t = stage->hitTest(p); t; t = t->parent())
            if (t == e) return true;
        return false;
    }
    // Presses at `from`, lets what it picked up follow the pointer to `to` over two ticks, and
    // releases there.
    void pressMoveRelease(QPointF from, QPointF to) {
        move(from);
        press(from);
        // A new copy follows the pointer on the clock rather than on each move, so time has to
        // pass here and again after the move. Without the second advance the release would end the
        // follow before the copy had caught up with the pointer.
        advance(42);
        move(to);
        advance(42);
        release(to);
    }
    // Makes a copy of toy item k by pressing it and drops the copy at `to`; returns the copy.
    stage::Element* copyOf(const ToyItems& toys, int k, QPointF to) {
        stage::Element* item = toys.item(k);
        EXPECT_TRUE(item && item->visible()) << "item " << k;
        // An item that is covered or scrolled out of its window would let the press land on
        // something else. That is reported here as a failure of its own, and the null result lets
        // the caller stop.
        if (!item || !reaches(centre(item), item)) {
            ADD_FAILURE() << "item " << k << " cannot be pressed";
            return nullptr;
        }
        pressMoveRelease(centre(item), to);
        // Copies are kept in one list per item, with the latest at the end, so the back of list k
        // is the copy this press has just made.
        const auto& list = toys.fill().copies()[static_cast<size_t>(k)];
        return list.empty() ? nullptr : list.back().get();
    }
    // For copies that already exist. They move along with the pointer events themselves, so no
    // time is advanced, unlike in pressMoveRelease. The halfway move gives the drag two steps
    // instead of a single jump.
    void dragFromTo(QPointF from, QPointF to) {
        move(from);
        press(from);
        move((from + to) / 2);
        move(to);
        release(to);
    }
};

// ---- Toy panels ----------------------------------------------------------------------------------

// A point of the panel's drag surface that no toy covers.
QPointF bgPoint(Play& c) {
    QRectF window = c.el("panelMask")->bounds(nullptr);
    stage::Element* bg = c.el("panelHost.bg");
    // Searches the window row by row on a 3 pixel grid, starting a little inside its edges. A hit
    // counts when it is the surface itself or a direct child of it, because the hit test may
    // return the shape inside.
    for (double y = window.top() + 4; y < window.bottom(); y += 3)
        for (double x = window.left() + 2; x < window.right(); x += 3)
            if (c.stage->hitTest(QPointF(x, y)) == bg || c.stage->hitTest(QPointF(x, y))->parent() == bg)
                return {x, y};
    ADD_FAILURE() << "no free point on the drag surface";
    // The failure is already recorded; the centre is returned only so that the caller has a point
    // to go on with.
    return window.center();
}

// Scrolls the panel by dragging its surface with the pointer until item k lies well inside the window.
void scrollTo(Play& c, ToyPanelScreen& s, int k) {
    QRectF window = c.el("panelMask")->bounds(nullptr);
    // Each drag covers at most 30 pixels, so 120 tries reach about 3600 pixels before the search
    // gives up with a failure.
    for (int tries = 0; tries < 120; ++tries) {
        double y = c.centre(s.toys().item(k)).y();
        // The target keeps 40 pixels from the top and bottom of the window. If clamping leaves y
        // unchanged, the item is already far enough inside and the loop is done.
        double want = std::clamp(y, window.top() + 40, window.bottom() - 40);
        if (want == y) return;
        QPointF p = bgPoint(c);
        c.move(p);
        c.press(p);
        // Drags 10 pixels further than needed so the item ends inside the margin and not on its
        // edge, with the whole step held to 30. An item 5 pixels too low gives -5 - 10 = -15; one
        // 200 too low gives -210, cut to -30, and the next try goes on from there.
        c.move(QPointF(p.x(), p.y() + std::clamp(want - y + (want > y ? 10 : -10), -30.0, 30.0)));
        c.release(c.stage->pointer());
    }
    ADD_FAILURE() << "item " << k << " cannot be scrolled into view";
}

TEST(ToyPanel, OpensClosedQuietAndWithoutCopies) {
    Play c;
    auto* s = c.open<ToyPanelScreen>(11, "ketang2");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(c.el("panelHost")->visible());
    EXPECT_FALSE(c.el("menu")->visible());
    // rfind with position 0 is a prefix test: either nothing was ever logged, or the last entry is
    // a stop, so no sound was started after it.
    EXPECT_TRUE(c.soundLog().empty() || c.soundLog().back().rfind("stop", 0) == 0) << "no narration plays";
    EXPECT_EQ(s->toys().fill().copyLayer()->children().size(), 0u);
    EXPECT_FALSE(c.el("btnRotate")->enabled());
    EXPECT_EQ(c.el("sp"), s->toys().fill().copyLayer()) << "the copy layer of the panel is sp";
    EXPECT_EQ(c.screenRoot()->children().back().get(), c.el("sp")) << "above every placed element";
    c.clickEl("btnMenu");
    EXPECT_TRUE(c.el("panelHost")->visible());
    EXPECT_TRUE(c.el("menu")->visible());
    c.clickEl("btnMenu");
    EXPECT_FALSE(c.el("panelHost")->visible());
}

// The bound is checked against the offset before a step, not after it. From -5 a step of 20 is
// allowed and ends at 15; from 15, already past 0, another step down is refused. At the lower end
// -668 is still short of -668.15, so a step of -30 goes through to -698, and the next one up is
// refused.
TEST(ToyPanel, ScrollingIsTestedBeforeTheStepAndMayPassEachBoundOnce) {
    Play c;
    auto* s = c.open<ToyPanelScreen>(11, "ketang2");
    ASSERT_NE(s, nullptr);
    c.clickEl("btnMenu");
    // Pointer steps (y) from a press on the surface, and the offset after each.
    struct Step {
        double y, offset;
    };
    // Plays one press, a list of moves and a release. A refused step still updates the pointer
    // position that the next step is measured from: with the offset held at 15, going from 335 to
    // 325 gives 5, although 325 lies below the 315 where it last moved. The ASSERT inside leaves
    // only this lambda, and the test goes on.
    auto run = [&](double pressY, std::vector<Step> steps) {
        QPointF p = bgPoint(c);
        c.move(QPointF(p.x(), pressY));
        // The press must land on the surface: pick a point of it at that height.
        ASSERT_TRUE(c.reaches(QPointF(p.x(), pressY), c.el("panelHost.bg"))) << pressY;
        c.press(QPointF(p.x(), pressY));
        for (const Step& st : steps) {
            c.move(QPointF(p.x() + 7, st.y));  // sideways travel is ignored
            EXPECT_NEAR(s->offset(), st.offset, 1e-9) << "pointer at " << st.y;
        }
        c.release(c.stage->pointer());
    };
    // At the top: -5, then down 20 gives 15, further down stays, up 10 gives 5.
    run(300, {{295, -5}, {315, 15}, {335, 15}, {325, 5}});
    run(300, {{295, 0}});  // from 5 back to 0
    // At the bottom (bound -668.15): up to -668, up 30 passes it to -698, then it stays, down 10.
    run(580, {{413, -167}, {246, -334}, {79, -501}, {-88, -668}, {-118, -698}, {-150, -698}, {-140, -688}});
    // The flag has to drop with the release, or later pointer moves would go on shifting the
    // panel.
    EXPECT_FALSE(s->scrolling());
    // A release anywhere ends the scroll: off the window, then moves scroll no more.
    QPointF p = bgPoint(c);
    c.move(p);
    c.press(p);
    c.release(QPointF(-200, 900));
    double before = s->offset();
    c.move(QPointF(p.x(), p.y() + 50));
    EXPECT_EQ(s->offset(), before);
}

TEST(ToyPanel, APressOnAToyStartsNoScrollAndTheFollowEndsAtAReleaseOffTheWindow) {
    Play c;
    auto* s = c.open<ToyPanelScreen>(11, "ketang2");
    ASSERT_NE(s, nullptr);
    c.clickEl("btnMenu");
    QPointF item = c.centre(s->toys().item(2));
    c.move(item);
    c.press(item);
    // The follow starts with the press itself, before the pointer has moved at all.
    ASSERT_TRUE(s->toys().fill().following());
    c.move(QPointF(500, 200));
    c.advance(42);
    c.move(QPointF(400, 300));
    c.advance(42);
    EXPECT_EQ(s->offset(), 0) << "no scroll while the new copy follows";
    stage::Element* copy = s->toys().fill().newest();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->pos(), QPointF(400, 300)) << "its origin at the pointer";
    // The point lies right of and above the 1280 by 720 picture. The copy's position is held to
    // the picture on each axis, so x 1500 becomes 1280 and y -40 becomes 0.
    c.release(QPointF(1500, -40));  // off the window
    EXPECT_FALSE(s->toys().fill().following());
    EXPECT_EQ(copy->pos(), QPointF(1280, 0)) << "let go at the picture's corner, where the pointer left it";
    c.move(QPointF(200, 500));
    c.advance(200);
    EXPECT_EQ(copy->pos(), QPointF(1280, 0)) << "the copy no longer follows with the button up";
    // Taken again where it shows and dragged, without bounds, keeping the offset of the press.
    QPointF grab = copy->mapToWindow(QPointF(0, 0)) + QPointF(-10, 5);
    ASSERT_TRUE(c.reaches(grab, copy));
    c.dragFromTo(grab, QPointF(1100, 690));
    // The grab was 10 left of and 5 below the copy's origin, and that offset is kept: 1100 + 10 =
    // 1110 and 690 - 5 = 685. A second drag therefore does not snap the origin to the pointer as
    // the first follow does.
    EXPECT_EQ(copy->pos(), QPointF(1110, 685));
}

// Copy limits, labels and scales by index range, on every panel form.
TEST(ToyPanel, CopyLimitByRangeHidesTheItemAndRestartGivesItsFullLimitAgain) {
    // One row for each range of items that shares a rule: the label a copy shows, its scale on
    // both axes, and how many copies may be made before the item hides.
    struct Case {
        int lesson, item;
        const char* label;
        double scale;
        int limit;
    } cases[] = {{11, 3, "4", 3, 2},   {11, 12, "40", 3, 1}, {11, 20, "", 1.3, 10}, {12, 0, "0", 3, 3},
                 {12, 21, "", 2, 5},   {13, 15, ">", 3, 5},  {10, 0, "", 0.8, 7},   {10, 13, "", 1, 1},
                 {1, 5, "", 2, 3},     {16, 4, "", 1, 5},    {5, 7, "", 5, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE("lesson " + std::to_string(k.lesson) + " btn" + std::to_string(k.item));
        Play c;
        auto* s = c.open<ToyPanelScreen>(k.lesson, "ketang2");
        ASSERT_NE(s, nullptr);
        c.clickEl("btnMenu");
        scrollTo(c, *s, k.item);
        // The second round repeats the first after a restart. It would fail if restart removed the
        // copies but left their count standing.
        for (int round = 0; round < 2; ++round) {
            for (int n = 0; n < k.limit; ++n) {
                // Each copy is dropped 40 to the right of and 20 below the one before, so even ten
                // copies stay spread out, from (300, 300) to (660, 480).
                stage::Element* copy = c.copyOf(s->toys(), k.item, QPointF(300 + 40 * n, 300 + 20 * n));
                ASSERT_NE(copy, nullptr);
                EXPECT_EQ(copy->text(), k.label);
                EXPECT_DOUBLE_EQ(copy->scaleX(), k.scale);
                EXPECT_DOUBLE_EQ(copy->scaleY(), k.scale);
                EXPECT_EQ(copy->rotation(), 0);
                // With a limit of 3 the item is still visible after copies one and two and hidden
                // after the third. It goes with the last permitted copy, not at the first refused
                // one.
                EXPECT_EQ(s->toys().item(k.item)->visible(), n + 1 < k.limit) << "hidden at the limit";
            }
            EXPECT_EQ(s->toys().fill().copies()[static_cast<size_t>(k.item)].size(), static_cast<size_t>(k.limit));
            c.clickEl("restart");
            EXPECT_EQ(s->offset(), 0);
            EXPECT_TRUE(c.el("panelHost")->visible()) << "restart leaves the panel open";
            EXPECT_EQ(s->toys().fill().copyLayer()->children().size(), 0u);
            EXPECT_TRUE(s->toys().item(k.item)->visible());
            EXPECT_EQ(s->toys().item(k.item)->pos(), s->itemHome(k.item));
            // Restart has put the offset back to 0, so an item further down is out of the window
            // again and has to be scrolled to before the next round can press it.
            scrollTo(c, *s, k.item);
        }
    }
}

TEST(ToyPanel, ClosingKeepsTheCopiesAndReopeningShowsTheItemsAsTheyWere) {
    Play c;
    auto* s = c.open<ToyPanelScreen>(10, "ketang2");
    ASSERT_NE(s, nullptr);
    c.clickEl("btnMenu");
    scrollTo(c, *s, 12);
    stage::Element* copy = c.copyOf(s->toys(), 12, QPointF(500, 350));
    ASSERT_NE(copy, nullptr);
    // Noted before closing, because closing and reopening must keep the scroll position. Only
    // restart sets it back to 0.
    double offset = s->offset();
    c.clickEl("btnMenu");
    EXPECT_TRUE(copy->onStage());
    EXPECT_TRUE(c.reaches(c.centre(copy), copy)) << "the copy stays and can be pressed";
    c.clickEl("btnMenu");
    EXPECT_EQ(s->offset(), offset);
    EXPECT_FALSE(s->toys().item(12)->visible()) << "still at its limit";
    // Restart with the panel closed leaves it closed.
    c.clickEl("btnMenu");
    c.clickEl("restart");
    EXPECT_FALSE(c.el("panelHost")->visible());
    EXPECT_FALSE(c.el("menu")->visible());
}

// The copy to turn is the one made or pressed last, whichever happened later. Pressing an older
// copy takes the role from the newest, and restart leaves no copy to turn.
TEST(ToyPanel, RotateTurnsTheNewestCopyThenTheCopyPressedLastAndNothingAfterRestart) {
    Play c;
    auto* s = c.open<ToyPanelScreen>(11, "ketang2");
    ASSERT_NE(s, nullptr);
    c.clickEl("btnMenu");
    c.clickEl("btnRotate");  // disabled before the first copy: nothing to turn, nothing breaks
    stage::Element* a = c.copyOf(s->toys(), 0, QPointF(300, 300));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(c.el("btnRotate")->enabled());
    c.clickEl("btnRotate");
    EXPECT_EQ(a->rotation(), 90);
    stage::Element* b = c.copyOf(s->toys(), 1, QPointF(600, 300));
    c.clickEl("btnRotate");
    EXPECT_EQ(b->rotation(), 90) << "the newest copy turns";
    EXPECT_EQ(a->rotation(), 90);
    c.dragFromTo(c.centre(a), QPointF(350, 450));  // a is pressed: it is the one to turn now
    // The first copy already stands at 90, so three more quarter turns bring it to 360. The angle
    // is not wrapped back to 0, hence the fmod here and the plain 360 expected further down.
    for (int i = 0; i < 3; ++i) c.clickEl("btnRotate");
    EXPECT_EQ(std::fmod(a->rotation(), 360), 0) << "four quarter turns bring it back";
    EXPECT_EQ(b->rotation(), 90);
    // A copy laid over the rotate button takes the presses there.
    c.dragFromTo(c.centre(b), c.at("btnRotate"));
    // Clicks the bare point rather than the button, since the copy now lies above it. The press
    // reaches the copy, so neither rotation may change.
    c.click(c.at("btnRotate"));
    EXPECT_EQ(b->rotation(), 90);
    EXPECT_EQ(a->rotation(), 360);
    // Moves the copy off the button again, so that later clicks on the button can reach it.
    c.dragFromTo(c.centre(b), QPointF(600, 300));

    c.clickEl("restart");
    EXPECT_TRUE(c.el("btnRotate")->enabled()) << "restart leaves the rotate button enabled";
    c.clickEl("btnRotate");  // its copy is gone: nothing happens
    c.advance(100);
    EXPECT_EQ(s->toys().fill().copyLayer()->children().size(), 0u);
    // The newest copy is gone as well.
    stage::ElementPtr d = c.copyOf(s->toys(), 0, QPointF(300, 300))->ptr();
    // The ElementPtr taken above keeps the copy alive after restart has dropped it from the layer,
    // so its rotation can still be read at the end.
    c.clickEl("restart");
    EXPECT_EQ(s->toys().toTurn(), nullptr);
    c.clickEl("btnRotate");
    EXPECT_EQ(d->rotation(), 0);
}

TEST(ToyPanel, ACopyOverAControlTakesItsPresses) {
    Play c;
    auto* s = c.open<ToyPanelScreen>(1, "ketang2");
    ASSERT_NE(s, nullptr);
    c.clickEl("btnMenu");
    // Dropping the copy straight onto restart works because the copy layer lies above the placed
    // elements, so the copy covers the button.
    stage::Element* made = c.copyOf(s->toys(), 0, c.at("restart"));
    ASSERT_NE(made, nullptr);
    stage::ElementPtr copy = made->ptr();  // kept to look at after restart
    // Uses the button's position and not the button, as the copy is what the pointer meets there.
    // Restart would have removed the copy, so its staying on stage shows that the button was not
    // pressed.
    c.click(c.at("restart"));
    EXPECT_TRUE(copy->onStage()) << "the press went to the copy, not to restart";
    c.dragFromTo(c.at("restart"), QPointF(500, 300));
    c.clickEl("restart");
    EXPECT_FALSE(copy->onStage());
}

TEST(ToyPanel, OneCopyFormHidesTheItemAtThePressUntilRestart) {
    Play c;
    auto* s = c.open<ToyPanelScreen>(5, "ketang2");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->oneCopy());
    c.clickEl("btnMenu");
    scrollTo(c, *s, 11);
    QPointF item = c.centre(s->toys().item(11));
    c.move(item);
    c.press(item);
    // Checked between press and release and before any time passes: the item is gone as soon as
    // the button goes down, not when the copy is let go.
    EXPECT_FALSE(s->toys().item(11)->visible());
    ASSERT_NE(s->toys().fill().newest(), nullptr);
    stage::ElementPtr copy = s->toys().fill().newest()->ptr();
    EXPECT_DOUBLE_EQ(copy->scaleX(), 5);
    c.move(QPointF(400, 400));
    c.advance(42);
    c.release(QPointF(400, 400));
    EXPECT_EQ(copy->pos(), QPointF(400, 400));
    c.clickEl("restart");
    EXPECT_EQ(s->offset(), 0);
    EXPECT_TRUE(s->toys().item(11)->visible());
    EXPECT_EQ(s->toys().item(11)->pos(), s->itemHome(11));
    EXPECT_FALSE(copy->onStage());
}

// ---- Toy shelves ---------------------------------------------------------------------------------

TEST(ToyShelf, MenuShowsAndHidesEveryItemAndTheLimitOutlastsIt) {
    Play c;
    auto* s = c.open<ToyShelfScreen>(3, "ketang2");
    ASSERT_NE(s, nullptr);
    // Counts visible items by adding each bool as 0 or 1, so an item hidden at its limit is
    // missing from the total just like one hidden by the menu.
    auto shown = [&] {
        int n = 0;
        for (int k = 0; k < s->toys().count(); ++k) n += s->toys().item(k)->visible();
        return n;
    };
    EXPECT_EQ(shown(), 0);
    EXPECT_FALSE(c.el("menu")->visible());
    c.clickEl("btnMenu");
    EXPECT_EQ(shown(), 25);
    EXPECT_TRUE(c.el("menu")->visible());
    c.clickEl("btnMenu");
    EXPECT_EQ(shown(), 0);
    c.clickEl("btnMenu");
    std::vector<stage::Element*> copies;
    // Three copies use up item 4. The copies are checked in a loop afterwards, so a null from
    // copyOf stops the test before anything is read from it.
    for (int n = 0; n < 3; ++n) copies.push_back(c.copyOf(s->toys(), 4, QPointF(250 + 90 * n, 300)));
    for (stage::Element* copy : copies) {
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->text(), "5");
        EXPECT_DOUBLE_EQ(copy->scaleX(), 4);
    }
    EXPECT_FALSE(s->toys().item(4)->visible());
    // A release where the screen has nothing (off the window) ends the follow of a new copy too.
    QPointF three = c.centre(s->toys().item(2));
    c.move(three);
    c.press(three);
    c.move(QPointF(300, 450));
    c.advance(42);
    // Past the lower right corner this time: 1400 is held to 1280 and 800 to 720.
    c.release(QPointF(1400, 800));
    EXPECT_FALSE(s->toys().fill().following());
    c.move(QPointF(200, 200));
    c.advance(100);
    EXPECT_EQ(s->toys().fill().copies()[2].back()->pos(), QPointF(1280, 720)) << "at the picture's corner";
    c.clickEl("btnMenu");
    c.clickEl("btnMenu");
    EXPECT_FALSE(s->toys().item(4)->visible()) << "the menu button never shows an item at its limit";
    // 25 items less item 4, which has used its limit. Item 2 has given one copy and is still
    // shown.
    EXPECT_EQ(shown(), 24);
    // The shelf closed: the copies stay and can still be dragged.
    c.clickEl("btnMenu");
    QPointF from = c.centre(copies[0]), was = copies[0]->pos();
    c.dragFromTo(from, QPointF(400, 500));
    // The drag takes hold at the centre of the bounds, while pos() is the origin. The expected
    // position is therefore the old one plus the pointer's travel, not the drop point.
    EXPECT_EQ(copies[0]->pos(), was + (QPointF(400, 500) - from));
    // Empties the log first, so that the count below covers only what restart writes.
    c.clearDebug();
    c.clickEl("restart");
    EXPECT_EQ(c.countLines("aa"), 1);
    EXPECT_FALSE(c.el("menu")->visible());
    EXPECT_EQ(s->toys().fill().copyLayer()->children().size(), 0u);
    c.clickEl("btnMenu");
    EXPECT_EQ(shown(), 25);
    // Three copies come out of item 4 once more, so restart has reset its count and not merely
    // shown it again.
    for (int n = 0; n < 3; ++n) EXPECT_NE(c.copyOf(s->toys(), 4, QPointF(300, 300)), nullptr);
}

// Some shelves write the line on restart and some do not. Each row opens the page in a fresh Play
// and gives the exact number of lines expected, with 0 meaning that the line must not appear.
TEST(ToyShelf, RestartWritesAaOnTheShelvesThatSayIt) {
    struct Case {
        int lesson;
        const char* page;
        int aa;
    } cases[] = {{3, "ketang2", 1}, {4, "ketang2", 1}, {18, "ketang2", 1}, {14, "ketang2", 0}, {13, "lian1", 0},
                 {23, "ketang2", 1}, {17, "ketang2", 0}};
    for (const Case& k : cases) {
        Play c;
        auto* s = c.open<ToyShelfScreen>(k.lesson, k.page);
        ASSERT_NE(s, nullptr) << k.lesson;
        c.clearDebug();
        c.clickEl("restart");
        EXPECT_EQ(c.countLines("aa"), k.aa) << "lesson " << k.lesson;
    }
}

TEST(ToyShelf, Lesson18TurnsTheNewestThenThePressedCopy) {
    Play c;
    auto* s = c.open<ToyShelfScreen>(18, "ketang2");
    ASSERT_NE(s, nullptr);
    c.clickEl("btnMenu");
    stage::Element* stick = c.copyOf(s->toys(), 13, QPointF(300, 300));
    stage::Element* eq = c.copyOf(s->toys(), 12, QPointF(500, 300));
    // Both are checked together before use. The "=" copy was made second, so the first turn goes
    // to it, and dragging the other one then moves the turn over.
    ASSERT_TRUE(stick && eq);
    EXPECT_EQ(eq->text(), "=");
    EXPECT_DOUBLE_EQ(eq->scaleX(), 3);
    EXPECT_DOUBLE_EQ(stick->scaleX(), 2);
    c.clickEl("btnRotate");
    EXPECT_EQ(eq->rotation(), 90);
    c.dragFromTo(c.centre(stick), QPointF(320, 420));
    c.clickEl("btnRotate");
    EXPECT_EQ(stick->rotation(), 90);
    EXPECT_EQ(eq->rotation(), 90);
}

TEST(ToyShelf, PracticeShelfIsAlwaysOutAndItsAnswerButtonDoesNothing) {
    Play c;
    auto* s = c.open<ToyShelfScreen>(13, "lian1");
    ASSERT_NE(s, nullptr);
    // On opening, this page plays its narration at once, which is why the click on the title
    // button below first logs a stop for it and then the button's own sound.
    EXPECT_EQ(c.soundLog(), std::vector<std::string>{"play title_sond"});
    for (int k = 0; k < 22; ++k) EXPECT_TRUE(s->toys().item(k)->visible()) << "a" << k;
    c.clickEl("title_btn");
    auto log = c.soundLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[1], "stop title_sond");
    EXPECT_EQ(log[2], "play s_g4");
    // Two copies are this item's limit here, so it must be hidden after the second and back after
    // restart.
    stage::Element* first = c.copyOf(s->toys(), 5, QPointF(400, 650));
    stage::Element* second = c.copyOf(s->toys(), 5, QPointF(500, 650));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->text(), "6");
    EXPECT_DOUBLE_EQ(second->scaleX(), 1);
    EXPECT_FALSE(s->toys().item(5)->visible());
    c.clearDebug();
    c.clickEl("da");
    // Gives anything delayed half a second to show itself. Only after that do an empty log and a
    // missing feedback element mean that the button did nothing.
    c.advance(500);
    EXPECT_TRUE(c.debugLines().empty());
    EXPECT_EQ(c.el("feedback"), nullptr);
    c.clickEl("restart");
    EXPECT_TRUE(s->toys().item(5)->visible());
    EXPECT_EQ(s->toys().fill().copyLayer()->children().size(), 0u);
}

// ---- The drawing board ---------------------------------------------------------------------------

int frameOf(Play& c, const std::string& name) { return static_cast<stage::Clip*>(c.el(name))->currentFrame(); }

// Draws a horizontal stroke through the board's point p: press left of it, move across, release.
void stroke(Play& c, QPointF p, double half = 60) {
    // The move to the start comes before the press so that the approach draws nothing. Passing
    // through p makes it a point of the drawn line, so a test can read the pixel exactly there.
    c.move(QPointF(p.x() - half, p.y()));
    c.press(QPointF(p.x() - half, p.y()));
    c.move(p);
    c.move(QPointF(p.x() + half, p.y()));
    c.release(QPointF(p.x() + half, p.y()));
}

// Renders the stage at 1280 by 720, its own size, so window points and pixels match one to one.
// Every call renders afresh and shows the ink as it is at that moment.
QColor pixel(Play& c, QPointF p) { return c.render(1280, 720).pixelColor(p.toPoint()); }

TEST(DrawingBoard, ColoursAndWidthsShowInTheInkAndThePutBackResetsThem) {
    Play c;
    auto* s = c.open<DrawingBoardScreen>(15, "ketang1");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(c.soundLog(), std::vector<std::string>{"play title_sond"});
    auto& b = s->board();
    // At home, the swatches and width buttons do nothing, and strokes draw nothing.
    c.clickEl("mcColorBoard.btnC3");
    c.clickEl("region.btnL4");
    EXPECT_EQ(frameOf(c, "mcColorBoard.btnC3"), 1);
    EXPECT_EQ(frameOf(c, "region.btnL4"), 1);
    stroke(c, QPointF(400, 200));
    EXPECT_EQ(b.ink()->segments(), 0u);

    // Choices add up from row to row: a row changes only what is not 0. The first row thus shows
    // the pen as it is first taken, black and 3 wide, and the widths 1 to 4 come out as 3, 6, 9
    // and 12.
    struct Case {
        int colour, width;  // 0: leave as it is
        QRgb rgb;
        double half;  // half the line width
    } cases[] = {{0, 0, 0x2B2B2B, 1.5}, {1, 2, 0xE84A4A, 3}, {2, 3, 0xF0C419, 4.5}, {3, 4, 0x3D8BE0, 6},
                 {4, 1, 0x5BBF5A, 1.5}};
    c.clickEl("penArea");
    ASSERT_TRUE(b.isPen());
    // Each stroke is drawn 60 below the last, which keeps the lines and the pixels probed beside
    // them apart even at the greatest width of 12.
    double y = 160;
    for (const Case& k : cases) {
        SCOPED_TRACE("colour " + std::to_string(k.colour) + " width " + std::to_string(k.width));
        if (k.colour) {
            c.clickEl("mcColorBoard.btnC" + std::to_string(k.colour));
            // Frame 2 marks the chosen button and frame 1 the rest. All four are looked at,
            // because choosing one also has to reset the one chosen before.
            for (int i = 1; i <= 4; ++i) EXPECT_EQ(frameOf(c, "mcColorBoard.btnC" + std::to_string(i)), i == k.colour ? 2 : 1);
            // The pen's frame 1 stands for no colour chosen, so colour n shows on frame n + 1.
            EXPECT_EQ(frameOf(c, "mcPen"), k.colour + 1);
        }
        if (k.width) {
            int pen = frameOf(c, "mcPen");
            c.clickEl("region.btnL" + std::to_string(k.width));
            for (int i = 1; i <= 4; ++i) EXPECT_EQ(frameOf(c, "region.btnL" + std::to_string(i)), i == k.width ? 2 : 1);
            EXPECT_EQ(frameOf(c, "mcPen"), pen) << "a width leaves the pen's frame alone";
        }
        QPointF p(500, y);
        stroke(c, p);
        // The mask drops the alpha byte, which rgb() sets to opaque, so the value can be compared
        // with the plain colour in the table.
        EXPECT_EQ(pixel(c, p).rgb() & 0xFFFFFF, k.rgb);
        // Pixel rows wholly inside the line and wholly outside it.
        EXPECT_EQ(pixel(c, p + QPointF(0, std::floor(k.half) - 1)).rgb() & 0xFFFFFF, k.rgb) << "inside the width";
        // For a half width of 4.5 the inner probe lies floor(4.5) - 1 = 3 rows from the middle and
        // the outer one ceil(4.5) + 1 = 6. The rows right at the edge are left out, as they may be
        // only partly covered.
        EXPECT_NE(pixel(c, p + QPointF(0, std::ceil(k.half) + 1)).rgb() & 0xFFFFFF, k.rgb) << "outside the width";
        y += 60;
    }
    // Earlier strokes keep their colour.
    EXPECT_EQ(pixel(c, QPointF(500, 220)).rgb() & 0xFFFFFF, 0xE84A4Au);

    // Put back after colour 4 and width 4, take again: black at width 3, every button on frame 1.
    c.clickEl("mcColorBoard.btnC4");
    c.clickEl("region.btnL4");
    c.move(QPointF(600, 400));
    // The pen moves to the pointer as time passes, so the clock has to run before its position is
    // read.
    c.advance(100);
    EXPECT_EQ(c.el("mcPen")->pos(), QPointF(600, 400)) << "the pen's tip follows the pointer";
    c.clickEl("penArea");
    EXPECT_FALSE(b.isPen());
    EXPECT_EQ(c.el("mcPen")->pos(), b.penHome());
    EXPECT_EQ(frameOf(c, "mcPen"), 1);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(frameOf(c, "mcColorBoard.btnC" + std::to_string(i)), 1);
        EXPECT_EQ(frameOf(c, "region.btnL" + std::to_string(i)), 1);
    }
    c.clickEl("penArea");
    EXPECT_EQ(b.colour(), QColor(0x2B2B2B));
    EXPECT_EQ(b.width(), 3);
    EXPECT_GT(b.ink()->segments(), 0u) << "the ink outlives the put-back";
}

TEST(DrawingBoard, StrokesGoOnlyOverTheBoardAndRestartClearsTheInk) {
    Play c;
    auto* s = c.open<DrawingBoardScreen>(15, "ketang1");
    ASSERT_NE(s, nullptr);
    auto& b = s->board();
    stage::Ink* ink = b.ink();
    EXPECT_EQ(c.screenRoot()->indexOf(ink) + 1, c.screenRoot()->indexOf(c.el("mcBoard"))) << "ink just beneath the board";
    c.clickEl("penArea");
    // A press and release without a move leaves no mark.
    c.click(QPointF(400, 300));
    EXPECT_EQ(ink->segments(), 0u);
    // Held, off the board and back: one straight segment across the gap.
    c.move(QPointF(300, 300));
    c.press(QPointF(300, 300));
    c.move(QPointF(320, 300));
    // Counted after the short first move, which has drawn a segment of its own. The checks below
    // then measure only what is added from here on.
    size_t before = ink->segments();
    c.move(QPointF(320, 650));  // below the board: nothing is drawn
    c.move(QPointF(600, 660));
    EXPECT_EQ(ink->segments(), before);
    c.move(QPointF(600, 300));  // back over the board: one segment from where it left
    EXPECT_EQ(ink->segments(), before + 1);
    // The segment joins (320, 300), the last point over the board, to (600, 300), and 460 is
    // halfway between them. Ink at this pixel shows that the line did not take the route the
    // pointer went below the board.
    EXPECT_EQ(pixel(c, QPointF(460, 300)).rgb() & 0xFFFFFF, 0x2B2B2Bu);
    // A release off the board ends the stroke; coming back without a press draws nothing.
    c.move(QPointF(600, 660));
    c.release(QPointF(600, 660));
    c.move(QPointF(700, 300));
    EXPECT_EQ(ink->segments(), before + 1);
    // The ink takes no pointer: a press on it starts a stroke on the board.
    EXPECT_TRUE(c.reaches(QPointF(460, 300), c.el("mcBoard")));
    c.clickEl("mcColorBoard.btnC2");
    c.clickEl("restart");
    EXPECT_EQ(ink->segments(), 0u);
    EXPECT_TRUE(b.isPen()) << "restart leaves the pen in hand";
    EXPECT_EQ(b.colourNumber(), 2);
    EXPECT_EQ(frameOf(c, "mcColorBoard.btnC2"), 2);
}

// ---- Toy boards ----------------------------------------------------------------------------------

TEST(ToyBoard, StackingPutsTheInkUnderTheBoardAndThePenAboveTheToys) {
    // Every lesson with a toy board is opened, as each scene places its own elements and the order
    // has to hold in all of them.
    for (int lesson : {2, 6, 7, 8, 15, 19, 9, 20, 21, 22, 24}) {
        SCOPED_TRACE("lesson " + std::to_string(lesson));
        Play c;
        auto* s = c.open<ToyBoardScreen>(lesson, "ketang2");
        ASSERT_NE(s, nullptr);
        stage::Clip* root = c.screenRoot();
        int n = static_cast<int>(root->children().size());
        // Counted from the top of the root's children: the pen area, then the pen, then the
        // copies. The pen is thus drawn over the toys, and its area can still be pressed when a
        // copy lies there.
        EXPECT_EQ(root->indexOf(c.el("penArea")), n - 1);
        EXPECT_EQ(root->indexOf(c.el("mcPen")), n - 2);
        EXPECT_EQ(root->indexOf(s->toys().fill().copyLayer()), n - 3);
        EXPECT_EQ(root->indexOf(s->board().ink()) + 1, root->indexOf(c.el("mcBoard")));
        // The ink is disabled so that it takes no presses away from what lies around it.
        EXPECT_FALSE(s->board().ink()->enabled());
    }
}

TEST(ToyBoard, ToysAndPenPlayTogetherAndRestartResetsTheToysAndTheInkOnly) {
    Play c;
    auto* s = c.open<ToyBoardScreen>(2, "ketang2");
    ASSERT_NE(s, nullptr);
    auto& b = s->board();
    c.clickEl("penArea");
    c.clickEl("mcColorBoard.btnC1");
    c.clickEl("region.btnL3");
    // Half a length of 100 makes the stroke run from x 300 to 500, longer than usual, so that the
    // copy dropped at its middle covers inked pixels.
    stroke(c, QPointF(400, 300), 100);
    size_t drawn = b.ink()->segments();
    ASSERT_GT(drawn, 0u);
    // With the pen in hand a toy press still makes a copy; the pen is drawn over it.
    c.clickEl("btnMenu");
    stage::Element* minus = c.copyOf(s->toys(), 21, QPointF(400, 300));
    ASSERT_NE(minus, nullptr);
    EXPECT_EQ(minus->text(), "-") << "the label the scene gives btn21";
    stage::Element* bundle = c.copyOf(s->toys(), 24, QPointF(250, 200));
    ASSERT_NE(bundle, nullptr);
    EXPECT_DOUBLE_EQ(bundle->scaleX(), 2);
    EXPECT_NE(pixel(c, QPointF(400, 300)).rgb() & 0xFFFFFF, 0xE84A4Au) << "the copy covers the ink";
    // A press on the copy drags it and starts no stroke.
    c.move(QPointF(400, 300));
    c.press(QPointF(400, 300));
    // The press belongs to the copy even with the pen in hand. The segment count after the drag
    // confirms that nothing was drawn along the way.
    EXPECT_FALSE(b.strokeOn());
    c.move(QPointF(420, 320));
    c.release(QPointF(420, 320));
    EXPECT_EQ(b.ink()->segments(), drawn);
    // A stroke across the copy: nothing over it, one segment beneath it when the pointer comes back.
    c.move(QPointF(300, 320));
    c.press(QPointF(300, 320));
    c.move(QPointF(340, 320));
    // Taken while the pointer is still left of the copy. The point over the copy adds nothing, and
    // the return to the board adds the single segment that joins x 340 to x 520.
    size_t at = b.ink()->segments();
    c.move(QPointF(420, 320));
    EXPECT_EQ(b.ink()->segments(), at) << "over the copy nothing is drawn";
    c.move(QPointF(520, 320));
    EXPECT_EQ(b.ink()->segments(), at + 1);
    c.release(QPointF(520, 320));

    c.clickEl("restart");
    EXPECT_EQ(s->toys().fill().copyLayer()->children().size(), 0u);
    EXPECT_FALSE(c.el("menu")->visible());
    EXPECT_FALSE(s->toys().item(0)->visible());
    EXPECT_EQ(b.ink()->segments(), 0u);
    EXPECT_TRUE(b.isPen());
    EXPECT_EQ(b.colourNumber(), 1);
    // 9 is the width of button 3, chosen before the restart. Pen, colour and width all survive it,
    // while the ink and the toys do not.
    EXPECT_EQ(b.width(), 9);
    EXPECT_EQ(frameOf(c, "mcColorBoard.btnC1"), 2);
    stroke(c, QPointF(400, 250));
    EXPECT_EQ(pixel(c, QPointF(400, 250)).rgb() & 0xFFFFFF, 0xE84A4Au) << "the next stroke keeps colour and width";
    // Each item yields its full limit again.
    c.clickEl("btnMenu");
    // The copies themselves are not looked at. Three is the item's limit, so its being hidden
    // afterwards shows that all three were made.
    for (int n = 0; n < 3; ++n) c.copyOf(s->toys(), 0, QPointF(200 + 80 * n, 500));
    EXPECT_FALSE(s->toys().item(0)->visible());
}

// Records, at each "aa" on the debug output, whether the board's ink was already cleared.
struct AaWatch : std::streambuf {
    // Puts itself in place of the buffer of std::cerr and keeps the old one, which the destructor
    // restores. It holds only a reference to the board, so it must not outlive the board. While it
    // is in place the output is collected here and not passed on.
    explicit AaWatch(const courseware::DrawingBoard& b) : board(b), old(std::cerr.rdbuf(this)) {}
    ~AaWatch() override { std::cerr.rdbuf(old); }
    // No put area is ever set, so the stream hands over each character through this call.
    // Returning the character tells the stream that the write succeeded.
    int overflow(int ch) override {
        if (ch == '\n') {
            // The segments are counted while the line is being written, inside the restart itself.
            // Looking after the click would be too late, as the ink is gone by then in either
            // order.
            if (line == "aa") inkLeft.push_back(board.ink()->segments());
            line.clear();
        } else if (ch != EOF) {
            line += static_cast<char>(ch);
        }
        return ch;
    }
    const courseware::DrawingBoard& board;
    std::streambuf* old;
    std::string line;
    std::vector<size_t> inkLeft;
};

TEST(ToyBoard, RestartWritesAaBeforeOrAfterClearingTheInkAsEachLessonHasIt) {
    struct Case {
        int lesson;
        int aa;          // lines written
        bool beforeInk;  // written while the ink is still there
    } cases[] = {{2, 1, false}, {6, 1, false}, {7, 1, false}, {8, 1, true}, {9, 1, true}, {15, 0, false}, {19, 0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE("lesson " + std::to_string(k.lesson));
        Play c;
        auto* s = c.open<ToyBoardScreen>(k.lesson, "ketang2");
        ASSERT_NE(s, nullptr);
        c.clickEl("penArea");
        // There must be ink before the restart; with an empty board both orders would record 0
        // segments and could not be told apart.
        stroke(c, QPointF(400, 300));
        // The watcher listens on std::cerr, so the stage may not hold its debug output back.
        c.stage->quiet = false;
        // Declared after the Play, and therefore destroyed before it: std::cerr has its own buffer
        // back before the board goes away.
        AaWatch watch(s->board());
        c.clickEl("restart");
        // Also guards the access to the first entry below. Where no line is expected the list must
        // be empty, and the order has no meaning.
        ASSERT_EQ(watch.inkLeft.size(), static_cast<size_t>(k.aa));
        if (k.aa) {
            // Anything above 0 means that the line came while the stroke was still there, as in
            // lessons 8 and 9; 0 means that the ink had been cleared first.
            EXPECT_EQ(watch.inkLeft[0] > 0, k.beforeInk);
        }
    }
}

// ---- The classroom-page-2 frame on the real pages -----------------------------------------------

TEST(SecondClassroomPage, StopAllToggleAndTheWayBack) {
    Play c;
    auto* s = c.open<ToyPanelScreen>(11, "ketang2");
    ASSERT_NE(s, nullptr);
    c.clickEl("title_btn");
    EXPECT_EQ(frameOf(c, "title_btn"), 2);
    stage::ChannelId narration = s->frame().channel();
    EXPECT_TRUE(c.stage->soundPlaying(narration));
    // Started outside the narration's channel, so stopping that channel alone would leave it
    // playing and the check below would fail.
    stage::ChannelId other = s->play("s_r1");  // a sound the channel does not hold
    c.clickEl("title_btn");
    EXPECT_FALSE(c.stage->soundPlaying(narration));
    EXPECT_FALSE(c.stage->soundPlaying(other)) << "the stop-all toggle stops every sound";
    EXPECT_EQ(frameOf(c, "title_btn"), 1);
    c.clickEl("g1");
    c.advance(200);
    // The root is fetched anew, since the click has led to another page. The scene's source file
    // then tells which page that is.
    ASSERT_NE(c.screenRoot(), nullptr);
    EXPECT_NE(c.screenRoot()->scene()->def().sourceFile.find("lession11/ketang1"), std::string::npos);
}

// ---- Every free-play page of the content -------------------------------------------------------

struct Page {
    int lesson;
    const char* page;
};

// The kind of screen is not given here; the test finds it out from the page it opens. Lessons 13
// and 15 each appear twice, with different pages.
const Page kPages[] = {{11, "ketang2"}, {12, "ketang2"}, {13, "ketang2"}, {1, "ketang2"},  {10, "ketang2"},
                       {16, "ketang2"}, {5, "ketang2"},  {3, "ketang2"},  {4, "ketang2"},  {14, "ketang2"},
                       {18, "ketang2"}, {13, "lian1"},   {15, "ketang1"}, {2, "ketang2"},  {6, "ketang2"},
                       {7, "ketang2"},  {8, "ketang2"},  {15, "ketang2"}, {19, "ketang2"}, {9, "ketang2"},
                       {17, "ketang2"}, {20, "ketang2"}, {21, "ketang2"}, {22, "ketang2"}, {23, "ketang2"},
                       {24, "ketang2"}};

class EveryToyPage : public ::testing::TestWithParam<Page> {};

// Big enough for a child's pointer: 56 by 56 at least (a little less for the outline's rounding).
void grabbable(stage::Element* e, const std::string& what) {
    // Measured in the window, so the element's scale counts. A copy can pass where its item would
    // be too small, and the other way round, which is why both are checked.
    QRectF box = e->bounds(nullptr);
    if (box.width() < 55 || box.height() < 55)
        ADD_FAILURE() << what << " is " << box.width() << " x " << box.height() << ", too small to grab";
}

// Makes one copy of every item with the pointer and checks its rule.
void copyEveryItem(Play& c, const ToyItems& toys, ToyPanelScreen* panel) {
    ASSERT_GT(toys.count(), 0);
    QPointF drop(400, 350);
    for (int k = 0; k < toys.count(); ++k) {
        SCOPED_TRACE("item " + std::to_string(k));
        // Only a panel scrolls. The other screens pass nullptr, and their items have to be within
        // reach as they stand.
        if (panel) scrollTo(c, *panel, k);
        stage::Element* item = toys.item(k);
        ASSERT_NE(item, nullptr);
        grabbable(item, "item " + std::to_string(k));
        // The expected values come from the screen's own rules, so this checks that a copy obeys
        // its rule; the fixed numbers are checked in the tests further up.
        const courseware::CopyRule& rule = toys.fill().params().copies.at(k);
        stage::Element* copy = c.copyOf(toys, k, drop);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->pos(), drop);
        EXPECT_DOUBLE_EQ(copy->scaleX(), rule.scale);
        // A copy has to be the same symbol as its item and not just look similar. Both casts rely
        // on toy items and their copies being clips.
        EXPECT_EQ(static_cast<stage::Clip*>(copy)->symbol(), static_cast<stage::Clip*>(item)->symbol());
        if (rule.label) {
            EXPECT_EQ(copy->text(), item->text());
            EXPECT_FALSE(copy->text().empty()) << "a labelled item shows its label";
        }
        // Exactly one copy has been made at this point, so the item stays visible only if its
        // limit allows at least one more.
        EXPECT_EQ(item->visible(), rule.limit > 1);
        grabbable(copy, "the copy of item " + std::to_string(k));
        // Out of the way of the next item.
        c.dragFromTo(drop, QPointF(drop.x() + 1, drop.y()));
    }
}

TEST_P(EveryToyPage, OpensFromItsContentsAndEveryItemGivesACopy) {
    const Page& pg = GetParam();
    Play c;
    c.startShell();
    // Drops what starting the shell wrote, so that the lines checked below come from opening this
    // page.
    c.clearDebug();
    c.openPath(pg.lesson, pg.page);
    stage::Clip* root = c.screenRoot();
    ASSERT_NE(root, nullptr);
    std::string file = root->scene()->def().sourceFile;
    EXPECT_NE(file.find("lession" + std::to_string(pg.lesson) + "/" + pg.page), std::string::npos) << file;
    // No debug line may name the scene's file, so a message about the page's own scene fails the
    // test and is shown with it.
    for (const auto& line : c.debugLines()) EXPECT_EQ(line.find(file), std::string::npos) << line;

    // Tries one screen type after another, since the page list does not tell which to expect. A
    // page that fits none of them ends in the failure at the bottom.
    if (auto* s = c.screen<ToyPanelScreen>()) {
        c.clickEl("btnMenu");
        copyEveryItem(c, s->toys(), s);
    } else if (auto* s = c.screen<ToyBoardScreen>()) {
        c.clickEl("btnMenu");
        copyEveryItem(c, s->toys(), nullptr);
        // Puts the toys away again, so that no item can lie where the pen is taken or the stroke
        // is drawn.
        c.clickEl("btnMenu");
        c.clickEl("penArea");
        stroke(c, QPointF(300, 200));
        EXPECT_GT(s->board().ink()->segments(), 0u);
    } else if (auto* s = c.screen<ToyShelfScreen>()) {
        // A shelf without a menu has its items out from the start, so there is nothing to open.
        if (s->hasMenu()) c.clickEl("btnMenu");
        copyEveryItem(c, s->toys(), nullptr);
    } else if (auto* s = c.screen<DrawingBoardScreen>()) {
        c.clickEl("penArea");
        c.clickEl("mcColorBoard.btnC3");
        stroke(c, QPointF(400, 300));
        EXPECT_EQ(pixel(c, QPointF(400, 300)).rgb() & 0xFFFFFF, 0x3D8BE0u);
        EXPECT_GT(s->board().ink()->segments(), 0u);
    } else {
        FAIL() << file << " is no free-play screen";
    }
}

// The page is part of the name because the lesson alone would give two tests the same one, as with
// lesson13_ketang2 and lesson13_lian1. The test framework requires unique names made of letters,
// digits and underscores, so a page name has to keep to these too.
INSTANTIATE_TEST_SUITE_P(Content, EveryToyPage, ::testing::ValuesIn(kPages), [](const auto& info) {
    return "lesson" + std::to_string(info.param.lesson) + "_" + info.param.page;
});

}  // namespace
