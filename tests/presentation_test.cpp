// The classroom presentation screens, run on their real scenes through the shell and driven with
// pointer events at the elements' positions.
#include <set>

#include "screens/presentation/dragsnap.h"
#include "screens/presentation/frameselect.h"
#include "screens/presentation/highlight.h"
#include "screens/presentation/reveal.h"
#include "screens/presentation/step.h"
#include "tests/support.h"

namespace {

using testing_support::Courseware;

// One frame at 24 frames per second, about 41.67 ms. runTo steps by half of this, so its cap of
// 4000 steps lets at most 2000 frames, about 83 s, go by before it gives up on a clip that never
// arrives.
constexpr double kFrameMs = 1000.0 / 24;

// The constructor has already opened the page when a test body begins, so the sounds of the entry
// are in the log by then. Tests that compare the whole log call clearSounds first.
struct Page : Courseware {
    explicit Page(int lesson) {
        startShell();
        openPath(lesson, "ketang1");
    }
    // A missing element or one that is not a clip records a failure and yields the shared empty
    // clip, so callers can chain calls without a null check. The failure does not end the test.
    stage::Clip& clip(const std::string& name) const {
        auto* c = dynamic_cast<stage::Clip*>(el(name));
        EXPECT_NE(c, nullptr) << name;
        static stage::Clip none(nullptr);
        return c ? *c : none;
    }
    // A missing element fails the test and counts as hidden.
    bool shown(const std::string& name) const {
        stage::Element* e = el(name);
        EXPECT_NE(e, nullptr) << name;
        return e && e->visible();
    }
    // Lets a playing clip run until it shows `frame` (or stops before it).
    void runTo(stage::Clip& c, int frame) {
        // Half a frame at a time, so that no frame is skipped between two looks.
        for (int guard = 0; c.currentFrame() < frame && c.playing() && guard < 4000; ++guard) advance(kFrameMs / 2);
    }
    void dragTo(QPointF from, QPointF to) { drag(from, to, 6); }
};

// ---- Every first classroom page carries the same frame ------------------------------------------

class PresentationFrame : public ::testing::TestWithParam<int> {};

// The click on g2 comes last because it leads on to ketang2, while the checks before it need the
// elements of ketang1.
TEST_P(PresentationFrame, EntryNarrationStopFirstToggleAndPageTwo) {
    int lesson = GetParam();
    Page p(lesson);
    ASSERT_NE(p.screenRoot(), nullptr);
    ASSERT_EQ(p.screenRoot()->scene()->def().path, "menu/lession" + std::to_string(lesson) + "/ketang1");
    auto log = p.soundLog();
    ASSERT_FALSE(log.empty());
    // Only the latest entry is compared, so other sounds logged before the narration do not
    // matter.
    EXPECT_EQ(log.back(), "play title_sond");

    p.clearSounds();
    p.clickEl("title_btn");
    // The vector fixes the order as well as the content: the running sound is stopped before s_r1
    // starts.
    EXPECT_EQ(p.soundLog(), (std::vector<std::string>{"stop title_sond", "play s_r1"}));
    EXPECT_EQ(p.clip("title_btn").currentFrame(), 2);

    // Lesson 10's page has no restart button; every other page wires its own.
    stage::Element* restart = p.el("restart");
    if (lesson == 10) {
        EXPECT_EQ(restart, nullptr);
    } else {
        // Fatal, because the next line dereferences the pointer.
        ASSERT_NE(restart, nullptr);
        EXPECT_TRUE(restart->hasHandlers(stage::PointerType::Click));
    }

    p.clickEl("g2");
    EXPECT_EQ(p.shell()->field(courseware::Field::ketangID), 2);
    EXPECT_TRUE(p.hasLine("menu/lession" + std::to_string(lesson) + "/ketang2"));
}

INSTANTIATE_TEST_SUITE_P(Presentation, PresentationFrame,
                         ::testing::Values(1, 5, 6, 7, 9, 10, 11, 12, 13, 14, 17, 18, 19, 20, 21, 22, 23, 24),
                         [](const auto& info) { return "lesson" + std::to_string(info.param); });

// ---- Frame-select ---------------------------------------------------------------------------------

struct ChoiceCase {
    // Also forms the name of the test instance, so it must be unique within the list of cases.
    int lesson;
    // The order matters: the test clicks the buttons in this order, repeats the first one, and
    // uses the last one again after restart.
    std::vector<std::pair<std::string, int>> choices;  // button, the frame it shows
    // Also the state that restart must bring back: where this is true, restart hides the clip
    // again.
    bool startsHidden;
    // When false, both restart passages of the test are skipped, as for lesson 10.
    bool hasRestart;
};

// GoogleTest finds this through the namespace of the type and prints the lesson number in failure
// messages in place of raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << "lesson " << c.lesson; }

class PresentationFrameSelect : public ::testing::TestWithParam<ChoiceCase> {};

// The choices act on the single clip mc, so a button's effect is read from three things: the frame
// shown, whether the clip is stopped and whether it is visible.
TEST_P(PresentationFrameSelect, ChoicesShowTheirFrameStoppedAndRestartShowsFrameOne) {
    const ChoiceCase& c = GetParam();
    Page p(c.lesson);
    ASSERT_NE(p.screen<courseware::FrameSelectScreen>(), nullptr);
    stage::Clip& mc = p.clip("mc");
    EXPECT_EQ(mc.visible(), !c.startsHidden);

    if (c.hasRestart) {  // restart before any choice: frame 1, and still hidden where it starts so
        p.clickEl("restart");
        EXPECT_EQ(mc.currentFrame(), 1);
        EXPECT_EQ(mc.visible(), !c.startsHidden);
    }
    // Each choice in turn, then the first again: one frame at a time, the same frame each time.
    auto run = c.choices;
    // For lesson 10 the clicks run a2, a1, a2 and expect frames 2, 1, 2. Lesson 12 has a single
    // choice, so btn0 is clicked twice in a row and must give frame 2 both times.
    run.push_back(c.choices.front());
    for (const auto& [button, frame] : run) {
        SCOPED_TRACE(button);
        p.clickEl(button);
        // 500 ms is about 12 frames, so a clip that was left playing would have moved off the
        // expected frame.
        p.advance(500);
        EXPECT_EQ(mc.currentFrame(), frame);
        EXPECT_FALSE(mc.playing());
        EXPECT_TRUE(mc.visible());
    }
    if (c.hasRestart) {
        p.clickEl("restart");
        EXPECT_EQ(mc.currentFrame(), 1);
        EXPECT_FALSE(mc.playing());
        EXPECT_EQ(mc.visible(), !c.startsHidden);
        // Hidden again until the next choice, which shows it at that choice's frame.
        p.clickEl(c.choices.back().first);
        // For lesson 20 this is btn1: restart has hidden the clip on frame 1, and the click must
        // show it again on frame 2.
        EXPECT_TRUE(mc.visible());
        EXPECT_EQ(mc.currentFrame(), c.choices.back().second);
    }
}

INSTANTIATE_TEST_SUITE_P(Presentation, PresentationFrameSelect,
                         ::testing::Values(ChoiceCase{1, {{"a1", 2}, {"a2", 3}, {"a3", 4}}, false, true},
                                           ChoiceCase{10, {{"a2", 2}, {"a1", 1}}, false, false},
                                           ChoiceCase{12, {{"btn0", 2}}, false, true},
                                           ChoiceCase{20, {{"btn0", 1}, {"btn1", 2}}, true, true},
                                           ChoiceCase{22, {{"a0", 2}, {"a1", 3}, {"a2", 4}}, false, true},
                                           ChoiceCase{24, {{"btn0", 2}, {"btn1", 3}}, false, true}),
                         [](const auto& info) { return "lesson" + std::to_string(info.param.lesson); });

TEST(PresentationFrameSelectSound, LessonOneClickPlaysOverTheEntryNarration) {
    Page p(1);
    p.clearSounds();
    p.clickEl("a1");
    // There is no "stop title_sond" ahead of the play, unlike lesson 12, where the same kind of
    // click stops the narration first.
    EXPECT_EQ(p.soundLog(), std::vector<std::string>{"play sond"});
    // The toggle now reaches only the click: the entry narration plays on under the narration.
    p.clearSounds();
    p.clickEl("title_btn");
    EXPECT_EQ(p.soundLog(), (std::vector<std::string>{"stop sond", "play s_r1"}));
    p.clickEl("restart");
    // The log was not cleared after the toggle, so it still holds that click's two entries. A size
    // of 2 means that restart added none.
    EXPECT_EQ(p.soundLog().size(), 2u) << "restart stops nothing here";
}

TEST(PresentationFrameSelectSound, LessonTwelveClickAndRestartCutTheChannel) {
    Page p(12);
    p.clearSounds();
    p.clickEl("btn0");
    EXPECT_EQ(p.soundLog(), (std::vector<std::string>{"stop title_sond", "play sond"}));

    // Puts the toggle on frame 2 with s_r1 running, the state that restart is then tested against.
    p.clickEl("title_btn");  // narration on
    p.clearSounds();
    p.clickEl("restart");
    EXPECT_EQ(p.soundLog(), std::vector<std::string>{"stop s_r1"});
    EXPECT_EQ(p.clip("mc").currentFrame(), 1);
    // Restart silences s_r1 but leaves the toggle's clip on frame 2. The toggle and the sound are
    // now out of step, which is why the next press makes no sound.
    EXPECT_EQ(p.clip("title_btn").currentFrame(), 2);
    // The toggle's next press only shows frame 1.
    p.clearSounds();
    p.clickEl("title_btn");
    EXPECT_EQ(p.clip("title_btn").currentFrame(), 1);
    EXPECT_TRUE(p.soundLog().empty());
}

TEST(PresentationFrameSelectSpeakers, EachSpeakerAloneWithWordsAndSpeech) {
    Page p(17);
    // Collects the visible ones of the four names. Comparing the whole set also proves that the
    // others are hidden, so {"ren2", "words2"} means that ren1 and words1 are gone.
    auto showing = [&p] {
        std::set<std::string> s;
        for (const char* n : {"ren1", "ren2", "words1", "words2"})
            if (p.shown(n)) s.insert(n);
        return s;
    };
    EXPECT_EQ(showing(), std::set<std::string>{"ren1"});

    p.clearSounds();
    p.clickEl("btn0");
    EXPECT_EQ(showing(), (std::set<std::string>{"ren1", "words1"}));
    EXPECT_EQ(p.soundLog(), (std::vector<std::string>{"stop title_sond", "play sond1"}));

    p.clearSounds();
    p.clickEl("btn1");
    EXPECT_EQ(showing(), (std::set<std::string>{"ren2", "words2"}));
    // The second speech cuts the first, so a speaker's sound never runs on under the other's.
    EXPECT_EQ(p.soundLog(), (std::vector<std::string>{"stop sond1", "play sond2"}));

    // Restart resets the pictures and lets the speech play on; the toggle then cuts it.
    p.clearSounds();
    p.clickEl("restart");
    EXPECT_EQ(showing(), std::set<std::string>{"ren1"});
    EXPECT_TRUE(p.soundLog().empty());
    p.clickEl("title_btn");
    EXPECT_EQ(p.soundLog(), (std::vector<std::string>{"stop sond2", "play s_r1"}));
}

// ---- Reveal -------------------------------------------------------------------------------------

struct RevealCase {
    int lesson;
    // Counts the pairs: button btn0 reveals mc0, btn1 reveals mc1, and so on up to this number.
    int buttons;
};

void PrintTo(const RevealCase& c, std::ostream* os) { *os << "lesson " << c.lesson; }

class PresentationRevealByVisibility : public ::testing::TestWithParam<RevealCase> {};

TEST_P(PresentationRevealByVisibility, RevealsAddUpAndRestartTakesThemBack) {
    const RevealCase& c = GetParam();
    Page p(c.lesson);
    ASSERT_NE(p.screen<courseware::RevealScreen>(), nullptr);
    // Adds each visibility as 0 or 1. The lambda runs through every mc clip of the case, so an
    // extra reveal shows up in the count too.
    auto revealed = [&] {
        int n = 0;
        for (int i = 0; i < c.buttons; ++i) n += p.shown("mc" + std::to_string(i));
        return n;
    };
    EXPECT_EQ(revealed(), 0);
    p.clearSounds();
    // From the last button to the first; a second click changes nothing.
    for (int i = c.buttons - 1; i >= 0; --i) {
        p.clickEl("btn" + std::to_string(i));
        EXPECT_TRUE(p.shown("mc" + std::to_string(i)));
        // With two buttons, i = 1 comes first and expects 1 revealed, then i = 0 expects 2.
        // Earlier reveals must therefore stay.
        EXPECT_EQ(revealed(), c.buttons - i);
        p.clickEl("btn" + std::to_string(i));
        EXPECT_EQ(revealed(), c.buttons - i);
    }
    p.clickEl("restart");
    EXPECT_EQ(revealed(), 0);
    // The log was cleared before the first button, so this covers all the reveal clicks as well as
    // the restart.
    EXPECT_TRUE(p.soundLog().empty());
}

INSTANTIATE_TEST_SUITE_P(Presentation, PresentationRevealByVisibility,
                         ::testing::Values(RevealCase{13, 2}, RevealCase{19, 2}, RevealCase{21, 2},
                                           RevealCase{23, 1}),
                         [](const auto& info) { return "lesson" + std::to_string(info.param.lesson); });

TEST(PresentationRevealByFrame, JarsTurnToFrameTwoAndRestartSendsAllToFrameOne) {
    Page p(11);
    auto frames = [&p] {
        std::vector<int> f;
        for (int i = 0; i < 4; ++i) f.push_back(p.clip("mc" + std::to_string(i)).currentFrame());
        return f;
    };
    // Restart before any reveal must leave the jars on frame 1, stopped or not yet touched alike.
    p.clickEl("restart");
    EXPECT_EQ(frames(), (std::vector<int>{1, 1, 1, 1}));
    p.clickEl("btn2");
    p.clickEl("btn0");
    p.clickEl("btn2");
    // 1000 ms is 24 frames, enough for a jar that was playing to leave frame 2. The second click
    // on btn2 must not turn its jar back either.
    p.advance(1000);
    EXPECT_EQ(frames(), (std::vector<int>{2, 1, 2, 1}));
    EXPECT_FALSE(p.clip("mc2").playing());
    p.clickEl("btn3");
    p.clickEl("btn1");
    EXPECT_EQ(frames(), (std::vector<int>{2, 2, 2, 2}));
    p.clickEl("restart");
    p.advance(1000);
    EXPECT_EQ(frames(), (std::vector<int>{1, 1, 1, 1}));
}

TEST(PresentationRevealAnimation, JumpToEndAndRestartReplaysFromFrameTwo) {
    Page p(18);
    stage::Clip& mc0 = p.clip("mc0");
    const int end = mc0.frameOf("end");
    // The end must lie beyond frame 2, or a jump to it could not be told from the replay that
    // restart begins at frame 2.
    ASSERT_GT(end, 2);
    EXPECT_FALSE(p.shown("mc"));
    // About 12 frames into the entry animation, which must still be short of its end so that btn0
    // has something to cut off.
    p.advance(500);
    ASSERT_TRUE(mc0.playing());
    ASSERT_LT(mc0.currentFrame(), end);

    p.clickEl("btn0");
    EXPECT_EQ(mc0.currentFrame(), end);
    EXPECT_FALSE(mc0.playing());
    p.clickEl("btn1");
    EXPECT_TRUE(p.shown("mc"));

    p.clickEl("restart");
    EXPECT_EQ(mc0.currentFrame(), 2);
    EXPECT_TRUE(mc0.playing());
    EXPECT_FALSE(p.shown("mc"));
    p.advance(300);
    EXPECT_GT(mc0.currentFrame(), 2);
    p.clickEl("btn0");  // again during the replay
    EXPECT_EQ(mc0.currentFrame(), end);
    // Only btn1 reveals mc. The jump to the end during the replay must not bring it back.
    EXPECT_FALSE(p.shown("mc"));
}

// ---- Step ---------------------------------------------------------------------------------------

class PresentationStepGrow : public ::testing::TestWithParam<int> {};

// The wiring builds up: btn0 enables btn1, btn1 enables btn2 and btn2 enables btn3. No later click
// or restart takes it away.
TEST_P(PresentationStepGrow, EachStepEnablesTheNextAndWiringOutlivesRestart) {
    Page p(GetParam());
    ASSERT_NE(p.screen<courseware::StepScreen>(), nullptr);
    stage::Clip& mc = p.clip("mc");
    const int f1 = mc.frameOf("f1"), f2 = mc.frameOf("f2"), f3 = mc.frameOf("f3");
    // f1 must lie beyond frame 2, because btn0 starts the clip at frame 2 and the two results have
    // to differ.
    ASSERT_TRUE(f1 > 2 && f2 && f3);

    // Before btn0 none of these has an effect, so the clip stays on frame 1.
    for (const char* b : {"btn1", "btn2", "btn3"}) p.clickEl(b);
    EXPECT_EQ(mc.currentFrame(), 1);

    p.clickEl("btn0");
    EXPECT_EQ(mc.currentFrame(), 2);
    EXPECT_TRUE(mc.playing());
    p.clickEl("btn2");  // not yet wired
    p.clickEl("btn3");
    EXPECT_TRUE(mc.playing());

    p.clickEl("btn1");
    EXPECT_EQ(mc.currentFrame(), f1);
    EXPECT_FALSE(mc.playing());
    p.clickEl("btn3");  // still not wired
    EXPECT_EQ(mc.currentFrame(), f1);
    p.clickEl("btn2");
    EXPECT_EQ(mc.currentFrame(), f2);
    p.clickEl("btn1");  // back to an earlier step
    EXPECT_EQ(mc.currentFrame(), f1);
    // btn3 was enabled by the click on btn2, and going back to f1 in between did not disable it.
    p.clickEl("btn3");
    EXPECT_EQ(mc.currentFrame(), f3);

    p.clickEl("restart");
    EXPECT_EQ(mc.currentFrame(), 1);
    EXPECT_FALSE(mc.playing());
    // Straight to the last step after a restart: this works only because the handlers from the
    // first run are still in place.
    p.clickEl("btn3");
    EXPECT_EQ(mc.currentFrame(), f3);
    p.clickEl("btn0");
    EXPECT_EQ(mc.currentFrame(), 2);
    EXPECT_TRUE(mc.playing());
}

// Lesson 7's page is the same screen as lesson 6's, with its own scene.
INSTANTIATE_TEST_SUITE_P(Presentation, PresentationStepGrow, ::testing::Values(6, 7),
                         [](const auto& info) { return "lesson" + std::to_string(info.param); });

// Here the wiring is handed on: at each point exactly one of the four buttons has a click handler,
// and restart gives it back to btnT0.
TEST(PresentationStepHandover, EachButtonWorksOncePerRunAndRestartReturnsToEntry) {
    Page p(9);
    // Both ends are included, so (0, 7) covers eight elements and (8, 11) covers four.
    auto shownCount = [&p](int from, int to) {
        int n = 0;
        for (int i = from; i <= to; ++i) n += p.shown("b" + std::to_string(i));
        return n;
    };
    auto wired = [&p] {
        std::vector<int> w;
        for (int i = 0; i < 4; ++i)
            if (p.el("btnT" + std::to_string(i))->hasHandlers(stage::PointerType::Click)) w.push_back(i);
        return w;
    };
    // The full entry state in one place, so that it can be checked on arrival, after an early
    // restart, after clicks on unwired buttons and after a complete run.
    auto atEntry = [&] {
        EXPECT_EQ(shownCount(0, 11), 0);
        EXPECT_FALSE(p.shown("mc"));
        EXPECT_FALSE(p.shown("mc2"));
        EXPECT_EQ(wired(), std::vector<int>{0});
    };
    atEntry();
    p.clickEl("restart");
    atEntry();
    for (const char* b : {"btnT3", "btnT2", "btnT1"}) p.clickEl(b);
    atEntry();

    p.clickEl("btnT0");
    EXPECT_EQ(shownCount(0, 7), 8);
    EXPECT_EQ(shownCount(8, 11), 0);
    EXPECT_EQ(wired(), std::vector<int>{1});
    p.clickEl("btnT1");
    EXPECT_EQ(shownCount(8, 11), 4);
    EXPECT_EQ(wired(), std::vector<int>{2});
    p.clickEl("btnT2");
    EXPECT_TRUE(p.shown("mc"));
    EXPECT_FALSE(p.shown("mc2"));
    EXPECT_EQ(wired(), std::vector<int>{3});
    p.clickEl("btnT3");
    // The last button has no successor and keeps its handler; a second click leaves mc2 shown.
    p.clickEl("btnT3");
    EXPECT_TRUE(p.shown("mc2"));
    EXPECT_EQ(wired(), std::vector<int>{3});

    p.clickEl("restart");
    atEntry();
    p.clickEl("btnT3");
    EXPECT_FALSE(p.shown("mc2"));
}

// ---- Drag-snap ----------------------------------------------------------------------------------

struct DragPage : Page {
    DragPage() : Page(14) {}
    stage::Element& piece(int i) const { return *el("a" + std::to_string(i)); }
    QPointF home(int i) const {
        return screen<courseware::DragSnapScreen>()->pieceHome(static_cast<size_t>(i));
    }
    // A snapped piece has exactly the position of b0, so the tests compare positions rather than
    // overlap.
    QPointF target() const { return el("b0")->pos(); }
    // Drags a piece by its middle so that it moves by `delta`.
    void dragBy(int i, QPointF delta) {
        QPointF from = at("a" + std::to_string(i));
        dragTo(from, from + delta);
    }
};

TEST(PresentationDragSnap, ACornerOverTheTargetSnapsAndADropElsewhereStays) {
    DragPage p;
    ASSERT_NE(p.screen<courseware::DragSnapScreen>(), nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.piece(i).pos(), p.home(i));

    // Only a corner of a0's box over b0's box.
    QRectF a = p.piece(0).bounds(nullptr), b = p.el("b0")->bounds(nullptr);
    // Moves the lower right corner of a0 to 6 units inside the upper left corner of b0. With
    // corners at (100, 100) and (500, 300) the delta would be (406, 206), leaving a 6 by 6
    // overlap.
    p.dragBy(0, b.topLeft() + QPointF(6, 6) - a.bottomRight());
    EXPECT_EQ(p.piece(0).pos(), p.target());

    // Clear of the target: exactly where it was released; a0 stays on the target.
    QPointF away(0, 230);
    p.dragBy(1, away);
    EXPECT_EQ(p.piece(1).pos(), p.home(1) + away);
    EXPECT_EQ(p.piece(0).pos(), p.target());
}

TEST(PresentationDragSnap, StackedPiecesOnTheTargetAndDraggingTheUpperOneOff) {
    DragPage p;
    // The extra (20, 10) releases each piece beside the exact spot, so that equality with the
    // target can come only from the snap.
    for (int i : {0, 2}) p.dragBy(i, p.target() - p.piece(i).pos() + QPointF(20, 10));
    EXPECT_EQ(p.piece(0).pos(), p.target());
    EXPECT_EQ(p.piece(2).pos(), p.target());
    // The upper piece (a2) takes the press on the target and goes; a0 stays.
    p.dragTo(p.at("b0"), p.at("b0") + QPointF(-300, 150));
    EXPECT_EQ(p.piece(2).pos(), p.target() + QPointF(-300, 150));
    EXPECT_EQ(p.piece(0).pos(), p.target());

    p.clickEl("restart");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.piece(i).pos(), p.home(i));
}

TEST(PresentationDragSnap, AReleaseOnAnUpperPieceEndsTheDragAndTestsThatPiece) {
    DragPage p;
    // a3, the top of the stacking order, lies on the target. a0 is dragged under it, over the
    // target, and released there: a3 takes the release and is the one tested, a0 stays put.
    p.dragBy(3, p.target() - p.piece(3).pos());
    ASSERT_EQ(p.piece(3).pos(), p.target());
    QPointF over = p.at("a3") + QPointF(12, 8);
    p.dragTo(p.at("a0"), over);
    QPointF dropped = p.piece(0).pos();
    // The two checks belong together: the box of a0 overlaps b0, so a test of a0 would have
    // snapped it. Its staying off the target shows that it was not the piece tested.
    EXPECT_NE(dropped, p.target());
    EXPECT_TRUE(p.piece(0).bounds(nullptr).intersects(p.el("b0")->bounds(nullptr)));
    EXPECT_EQ(p.piece(3).pos(), p.target());
    EXPECT_EQ(p.stage->dragged(), nullptr);
    // A further move without a press must leave a0 where it was dropped.
    p.move(over + QPointF(200, 0));
    EXPECT_EQ(p.piece(0).pos(), dropped);
}

TEST(PresentationDragSnap, AReleaseOverNoPieceLetsThePieceGo) {
    DragPage p;
    // The page button lies above the pieces: a release there lands on no piece, and the drag ends
    // all the same, the piece lying where the pointer let it go.
    QPointF start = p.at("a1"), over = p.at("g2");
    p.dragTo(start, over);
    EXPECT_EQ(p.stage->dragged(), nullptr);
    EXPECT_EQ(p.piece(1).pos(), p.home(1) + (over - start));
    p.move(p.at("b0"));
    EXPECT_EQ(p.piece(1).pos(), p.home(1) + (over - start)) << "nothing sticks to the pointer";
    // Off the window a piece comes to rest on the picture, and is taken again from there.
    QPointF grab = p.at("a0");
    p.dragTo(grab, QPointF(1500, -200));
    EXPECT_EQ(p.stage->dragged(), nullptr);
    QPointF corner(1280, 0);
    // The release at (1500, -200) counts as the nearest point of the 1280 by 720 picture, (1280,
    // 0), and the piece moves by the distance from the grab point to there.
    EXPECT_EQ(p.piece(0).pos(), p.home(0) + (corner - grab));
    EXPECT_TRUE(p.piece(0).bounds(nullptr).intersects(QRectF(0, 0, 1280, 720)));
    p.dragTo(p.at("a0"), p.at("b0"));
    EXPECT_EQ(p.piece(0).pos(), p.target());
}

// ---- Highlight ----------------------------------------------------------------------------------

struct HighlightPage : Page {
    HighlightPage() : Page(5) {}
    // Each tile must be at scale 1.0 or 1.5, equal on both axes; any other value fails here,
    // whichever test is asking.
    std::set<int> enlarged() const {
        std::set<int> s;
        for (int i = 0; i < 12; ++i) {
            stage::Element* t = el("btn" + std::to_string(i));
            EXPECT_TRUE(t->scaleX() == t->scaleY());
            if (t->scaleX() == 1.5) s.insert(i);
            else EXPECT_EQ(t->scaleX(), 1.0) << "btn" << i;
        }
        return s;
    }
    // A mark is frame 2 of the tile's own clip, independent of its scale, so a tile can be marked
    // and enlarged at once.
    std::vector<int> marked() const {
        std::vector<int> m;
        for (int i = 0; i < 12; ++i)
            if (clip("btn" + std::to_string(i)).currentFrame() == 2) m.push_back(i);
        return m;
    }
    void stillOnFrameOne() const {
        for (const char* c : {"mc0", "mc1", "mc2"}) {
            EXPECT_EQ(clip(c).currentFrame(), 1) << c;
            EXPECT_FALSE(clip(c).playing()) << c;
        }
    }
};

struct HighlightRun {
    // Selects both the clip and its play button: 1 means mc1 and btnA1.
    int clip;
    // In ascending order. Each set replaces the one before it: in clip 0, tile 0 is enlarged from
    // frame 17 and is back to normal at 36, when tile 2 takes over.
    std::vector<std::pair<int, std::set<int>>> frames;  // frame, the tiles enlarged from it on
    int stopFrame;
};

void PrintTo(const HighlightRun& r, std::ostream* os) { *os << "mc" << r.clip; }

class PresentationHighlight : public ::testing::TestWithParam<HighlightRun> {};

TEST_P(PresentationHighlight, PlayButtonRunsItsClipThroughItsActions) {
    const HighlightRun& r = GetParam();
    HighlightPage p;
    ASSERT_NE(p.screen<courseware::HighlightScreen>(), nullptr);
    p.stillOnFrameOne();
    EXPECT_TRUE(p.enlarged().empty());

    const std::string name = "mc" + std::to_string(r.clip);
    stage::Clip& mc = p.clip(name);
    p.clickEl("btnA" + std::to_string(r.clip));
    EXPECT_EQ(mc.currentFrame(), 2);
    EXPECT_TRUE(mc.playing());
    std::set<int> before;
    for (const auto& [frame, tiles] : r.frames) {
        SCOPED_TRACE(frame);
        // Looking one frame early pins each change to its exact frame: in clip 0, frame 35 must
        // still show {0} and frame 36 must show {2}.
        p.runTo(mc, frame - 1);
        EXPECT_EQ(p.enlarged(), before);
        p.runTo(mc, frame);
        EXPECT_EQ(mc.currentFrame(), frame);
        EXPECT_EQ(p.enlarged(), tiles);
        before = tiles;
    }
    p.runTo(mc, r.stopFrame);
    // 2000 ms is 48 more frames, so a clip that failed to stop would be well past its stop frame.
    p.advance(2000);
    EXPECT_EQ(mc.currentFrame(), r.stopFrame);
    EXPECT_FALSE(mc.playing());
    EXPECT_TRUE(p.enlarged().empty());
    for (const char* other : {"mc0", "mc1", "mc2"}) {
        if (other == name) continue;
        EXPECT_EQ(p.clip(other).currentFrame(), 1) << other;
    }

    // After its stop frame the same button plays the clip again from frame 2.
    p.clickEl("btnA" + std::to_string(r.clip));
    EXPECT_EQ(mc.currentFrame(), 2);
    p.runTo(mc, r.frames.front().first);
    EXPECT_EQ(p.enlarged(), r.frames.front().second);
}

// The three clips share out the twelve tiles, each tile belonging to one clip. Clips 0 and 1
// enlarge their tiles one by one and then all together, at frames 189 and 108.
INSTANTIATE_TEST_SUITE_P(
    Presentation, PresentationHighlight,
    ::testing::Values(HighlightRun{0,
                                   {{17, {0}},
                                    {36, {2}},
                                    {62, {4}},
                                    {84, {6}},
                                    {110, {7}},
                                    {131, {9}},
                                    {155, {11}},
                                    {189, {0, 2, 4, 6, 7, 9, 11}}},
                                   280},
                      HighlightRun{1, {{14, {3}}, {38, {5}}, {61, {8}}, {85, {10}}, {108, {3, 5, 8, 10}}}, 235},
                      HighlightRun{2, {{4, {1}}}, 220}),
    [](const auto& info) { return "mc" + std::to_string(info.param.clip); });

TEST(PresentationHighlightSwitch, AnyPlayButtonFirstStopsEveryClipOnFrameOne) {
    HighlightPage p;
    stage::Clip& mc0 = p.clip("mc0");
    stage::Clip& mc1 = p.clip("mc1");
    p.clickEl("btnA0");
    // Frame 40 lies between the changes at 36 and 62, so tile 2 alone is enlarged.
    p.runTo(mc0, 40);
    ASSERT_EQ(p.enlarged(), std::set<int>{2});

    p.clickEl("btnA1");  // another clip while one plays
    EXPECT_EQ(mc0.currentFrame(), 1);
    EXPECT_FALSE(mc0.playing());
    EXPECT_EQ(mc1.currentFrame(), 2);
    // mc1 enlarges nothing before frame 14, so the empty set shows that the switch itself reset
    // the tile mc0 had left enlarged.
    EXPECT_TRUE(p.enlarged().empty());

    p.runTo(mc1, 50);
    ASSERT_EQ(p.enlarged(), std::set<int>{5});
    p.clickEl("btnA1");  // its own clip again
    EXPECT_EQ(mc1.currentFrame(), 2);
    EXPECT_TRUE(mc1.playing());
    EXPECT_TRUE(p.enlarged().empty());
}

TEST(PresentationHighlightMarks, MarksStayThroughScalingAndOnlyRestartClearsThem) {
    HighlightPage p;
    stage::Clip& mc0 = p.clip("mc0");
    p.clickEl("btnA0");
    p.runTo(mc0, 20);
    ASSERT_EQ(p.enlarged(), std::set<int>{0});
    p.clickEl("btn0");  // marked while enlarged
    p.clickEl("btn5");
    p.clickEl("btn5");  // clicked again: still marked
    EXPECT_EQ(p.marked(), (std::vector<int>{0, 5}));
    EXPECT_EQ(p.enlarged(), std::set<int>{0});
    p.runTo(mc0, 40);
    // Past frame 36 tile 0 has shrunk back, and its mark must survive that.
    EXPECT_EQ(p.el("btn0")->scaleX(), 1.0);
    EXPECT_EQ(p.marked(), (std::vector<int>{0, 5}));

    p.clickEl("restart");  // while the clip plays
    EXPECT_TRUE(p.marked().empty());
    EXPECT_TRUE(p.enlarged().empty());
    p.stillOnFrameOne();
    // 3000 ms is 72 frames, enough for a clip still running to pass an enlarging frame and show
    // itself.
    p.advance(3000);
    p.stillOnFrameOne();
    EXPECT_TRUE(p.enlarged().empty());
}

}  // namespace
