// The common screen frame: the rule by slot, the toggle forms, page buttons, the back button, and
// every story of the content opening and speaking.
#include "screens/common/frame.h"
#include "screens/presentation/narration.h"
#include "tests/support.h"

using courseware::FrameConfig;
using courseware::NarrationScreen;
using courseware::Toggle;
using testing_support::Courseware;

namespace {

// Puts one fixture scene on a headless stage by itself, with no shell around it, so a test sees
// only what the screen does. The kinds go to the base constructor, which has finished before
// load() runs in the body.
struct FixtureScreen : stage::Headless {
    explicit FixtureScreen(const std::string& scene) : stage::Headless(courseware::registerKinds, testing_support::fixtureDir()) {
        load(scene);
    }
    // Whether the scene loaded: every test asserts it before it reaches into the screen.
    bool loaded() const { return testing_support::screenIn<NarrationScreen>(top()) != nullptr; }
    NarrationScreen& screen() { return *testing_support::screenIn<NarrationScreen>(top()); }
    // The cast is unchecked: the scene must have a title_btn directly under its content root, and
    // it must be a clip. It is looked up afresh on each call, so no test holds on to an old
    // element.
    stage::Clip& toggle() { return static_cast<stage::Clip&>(*top()->contentRoot()->child("title_btn")); }
};

// Wraps the line in the smallest narration scene, builds the screen without starting it and asks
// configure() for the rule's outcome. The result comes back by value, so it outlives the stage and
// the screen made here.
FrameConfig configFor(const std::string& frameLine) {
    stage::SceneLibrary lib(testing_support::fixtureDir());
    std::string err;
    auto def = lib.parseScene("scene class=narration\ndata {\n " + frameLine + "\n}\n", "t.scene", "t", err);
    // ASSERT_NE would not compile here, because it returns void from a function that returns a
    // value.
    EXPECT_NE(def, nullptr) << err;
    stage::Headless h(courseware::registerKinds, testing_support::fixtureDir());
    stage::SceneInstance inst(*h.stage, def);
    NarrationScreen probe(inst);
    return courseware::CommonFrame::configure(probe);
}

}  // namespace

TEST(CommonFrame, RuleBySlot) {
    // The numbered tiandi cases show the page rule: page 3 of 5 gets buttons 2, 3 and 4, itself
    // and both neighbours, while page 1 of 4 gets only 2 and page 4 of 4 only 3. In the last case
    // toggle=stopall changes the toggle and leaves the rest as the slot gives it.
    struct Case {
        const char* line;
        const char* narration;
        bool entry;
        Toggle toggle;
        std::vector<int> buttons;
    } cases[] = {
        {"frame slot=mofa", "s_qj1", true, Toggle::StopFirst, {}},
        {"frame slot=ketang page=1", "s_r1", true, Toggle::StopFirst, {2}},
        {"frame slot=ketang page=2", "s_r1", false, Toggle::StopAll, {1}},
        {"frame slot=tiandi page=1 pages=4", "sond", true, Toggle::StopFirst, {2}},
        {"frame slot=tiandi page=2 pages=4", "sond", false, Toggle::Traced, {1, 2, 3}},
        {"frame slot=tiandi page=3 pages=5", "sond", false, Toggle::Plain, {2, 3, 4}},
        {"frame slot=tiandi page=4 pages=4", "sond", false, Toggle::Plain, {3}},
        {"frame slot=tiandi page=2 pages=2", "sond", false, Toggle::Plain, {1}},
        {"frame slot=lian1", "s_g4", true, Toggle::StopFirst, {}},
        {"frame slot=tiandi page=2 pages=2 toggle=stopall", "sond", false, Toggle::StopAll, {1}},
    };
    for (const auto& c : cases) {
        FrameConfig f = configFor(c.line);
        EXPECT_EQ(f.narration, c.narration) << c.line;
        EXPECT_EQ(f.entry, c.entry) << c.line;
        EXPECT_EQ(f.toggle, c.toggle) << c.line;
        EXPECT_EQ(f.buttons, c.buttons) << c.line;
    }
}

// Page buttons are numbers 1 to 5, among which "none" is passed over; any other list keeps the
// scene from starting.
TEST(CommonFrame, PageButtonsAreNumbersOneToFiveOrNone) {
    // The list replaces the rule's buttons and keeps its written order: "none 3 1" gives 3, 1,
    // unsorted.
    EXPECT_EQ(configFor("frame slot=tiandi page=2 pages=3 buttons=\"none 3 1\"").buttons, (std::vector<int>{3, 1}));
    // A lone none means no buttons at all, which differs from leaving the attribute out, where the
    // slot's rule fills the list.
    EXPECT_EQ(configFor("frame slot=tiandi page=2 pages=3 buttons=none").buttons, std::vector<int>{});
    // The buttons given, and the message that refuses them.
    const std::pair<std::string, std::string> refused[] = {
        {"7", "t.scene:3:28: 'buttons' of 'frame' should list numbers between 1 and 5, not 7"},
        {"0 1", "should list numbers between 1 and 5, not 0"},
        {"1 2 3 4 5 none", "should list at most 5 entries"},
        {"two", "should list whole numbers, not 'two'"},
    };
    // A none still counts as an entry: "1 2 3 4 5 none" has only five numbers but six entries, and
    // is refused.
    for (const auto& [buttons, message] : refused) {
        SCOPED_TRACE(buttons);
        Courseware h;
        std::string err;
        auto def = h.library->parseScene("scene class=narration\ndata {\n frame slot=tiandi buttons=\"" + buttons + "\"\n}\n",
                                         "t.scene", "t", err);
        ASSERT_NE(def, nullptr) << err;
        stage::SceneInstance inst(*h.stage, def);
        // The list is judged when the screen starts, not when the scene is parsed, so parsing has
        // to succeed first.
        EXPECT_FALSE(inst.start(h.registry, err));
        EXPECT_NE(err.find(message), std::string::npos) << err;
    }
}

TEST(CommonFrame, StopAllToggleStopsEverySoundFirst) {
    FixtureScreen f("ketang2");
    ASSERT_TRUE(f.loaded());
    stage::ChannelId other = f.top()->content()->playSound("other");
    f.clickOn("title_btn");
    EXPECT_FALSE(f.stage->soundPlaying(other));
    EXPECT_EQ(f.toggle().currentFrame(), 2);
    // The whole log is compared, so it also shows that page 2 of ketang played nothing at entry,
    // and that the other sound stopped before the narration began.
    EXPECT_EQ(f.soundLog(), (std::vector<std::string>{"play other", "stop other", "play s_r1"}));
    f.clickOn("title_btn");
    EXPECT_EQ(f.toggle().currentFrame(), 1);
    EXPECT_EQ(f.soundLog().back(), "stop s_r1");
}

TEST(CommonFrame, TracedToggleWritesAaOnEveryStartAndANarrationThatEndedNeedsTwoPresses) {
    FixtureScreen f("middle2");
    ASSERT_TRUE(f.loaded());
    EXPECT_TRUE(f.soundLog().empty()) << "no entry narration on a middle page";
    f.clickOn("title_btn");
    EXPECT_EQ(f.toggle().currentFrame(), 2);
    f.advance(1000);  // the 200 ms narration has ended by itself; the toggle stays on frame 2
    EXPECT_EQ(f.toggle().currentFrame(), 2);
    // Emptied so that the check after the next press sees that press alone.
    f.clearSounds();
    f.clickOn("title_btn");
    EXPECT_EQ(f.toggle().currentFrame(), 1);
    EXPECT_TRUE(f.soundLog().empty()) << "the press only shows frame 1";
    f.clickOn("title_btn");
    EXPECT_EQ(f.soundLog(), (std::vector<std::string>{"play sond"}));
    int aa = 0;
    for (const auto& l : f.debugLines())
        if (l == "aa") ++aa;
    // Of the three presses the first and third start the narration and write the line; the second
    // only resets the toggle. The debug lines are not cleared in between, so both starts are
    // counted.
    EXPECT_EQ(aa, 2);
}

TEST(CommonFrame, PageButtonsAndTheBackButtonGoThroughTheShell) {
    Courseware c;
    courseware::Shell* started = c.startShell();
    ASSERT_NE(started, nullptr);
    auto& s = *started;
    c.openPath(17, "tiandi3");
    ASSERT_NE(c.screen<NarrationScreen>(), nullptr);
    // Without this, a line left from opening the page could satisfy the check after the click.
    c.clearDebug();
    c.clickEl("g4");
    EXPECT_EQ(s.field(courseware::Field::tiandiID), 4);
    EXPECT_TRUE(c.hasLine("menu/lession17/tiandi4"));
    c.openPath(17, "tiandi3");
    c.clickEl("g3");  // the page itself: loaded afresh
    EXPECT_EQ(s.request(s.lastSlot()), "menu/lession17/tiandi3");
    c.clickEl("_back");
    EXPECT_EQ(s.request(s.lastSlot()), "menu/lession17/caidan");
    EXPECT_EQ(c.screenRoot()->scene()->def().path, "menu/lession17/caidan");
}

TEST(CommonFrame, TheNarrationPagesPlacedRestartAndAnswerDoNothing) {
    Courseware c;
    c.startShell();
    c.openPath(17, "tiandi3");
    auto* root = c.screenRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(c.soundLog().empty() || c.soundLog().back() != "play sond") << "nothing plays at entry";
    // Asking for handlers settles that no click can act, which clicking and finding no change
    // would not.
    EXPECT_FALSE(root->child("restart")->hasHandlers(stage::PointerType::Click));
    EXPECT_FALSE(root->child("da")->hasHandlers(stage::PointerType::Click));
    c.clearSounds();
    c.clickEl("title_btn");
    EXPECT_EQ(c.soundLog(), (std::vector<std::string>{"play sond"}));
}

// The parameter is the lesson number.
class Stories : public ::testing::TestWithParam<int> {};

TEST_P(Stories, OpensFromItsContentsMenuGreetsNarratesAndGoesBack) {
    int n = GetParam();
    Courseware c;
    courseware::Shell* started = c.startShell();
    ASSERT_NE(started, nullptr);
    auto& s = *started;
    c.openPath(n, "caidan");
    c.advance(5000);  // the doors have come in
    // Drops what the menu played, so the log checked below starts at the click on a1.
    c.clearSounds();
    c.clickEl("a1");
    ASSERT_NE(c.screen<NarrationScreen>(), nullptr) << "lesson " << n;
    EXPECT_EQ(c.screenRoot()->scene()->def().path, "menu/lession" + std::to_string(n) + "/mofa");
    EXPECT_EQ(c.soundLog(), (std::vector<std::string>{"play title_sond"}));
    // Short enough that the welcome is still sounding, so the press has something to stop.
    c.advance(500);
    c.clickEl("title_btn");  // stop-first: ends the welcome and starts the story
    EXPECT_EQ(c.soundLog(), (std::vector<std::string>{"play title_sond", "stop title_sond", "play s_qj1"}));
    const stage::SoundDef& story = c.screenRoot()->scene()->def().sounds.at("s_qj1");
    size_t words = courseware::BaseScreen::words(story.say).size();
    // The bounds fit an unhurried voice: 45 words in 20 seconds is 2.25 a second, 170 in 60 about
    // 2.8.
    EXPECT_GE(words, 45u) << "about 20 to 60 seconds of speech";
    EXPECT_LE(words, 170u);
    // The story's pictures start with its words, on the toggle's sounding frame.
    auto* pictures = dynamic_cast<stage::Clip*>(c.el("title_btn.story"));
    ASSERT_NE(pictures, nullptr) << "lesson " << n;
    int before = pictures->currentFrame();
    EXPECT_LE(before, 2);
    c.advance(3000);
    // More than 20 frames in 3 seconds asks for roughly 7 frames a second or faster.
    EXPECT_GT(pictures->currentFrame(), before + 20) << "the pictures move on with the words";
    c.clickEl("title_btn");  // quiet again: the opening picture returns
    // The story clip can no longer be found once the toggle leaves its sounding frame, so the
    // pictures pointer must not be used after this press.
    EXPECT_EQ(c.el("title_btn.story"), nullptr);
    EXPECT_NE(c.el("title_btn.rest"), nullptr);
    c.clickEl("_back");
    EXPECT_EQ(s.request(s.lastSlot()), "menu/lession" + std::to_string(n) + "/caidan");
}

// Range leaves out its end, so this runs lessons 1 to 24.
INSTANTIATE_TEST_SUITE_P(AllLessons, Stories, ::testing::Range(1, 25));

TEST(Stories, LessonTwosStoryStopsForGoodOnFrame727) {
    Courseware c;
    c.startShell();
    c.openPath(2, "mofa");
    stage::Clip* root = c.screenRoot();
    ASSERT_NE(root, nullptr);
    // The time 727 frames take at the scene's own rate, plus five seconds: at 25 frames a second,
    // 29080 + 5000 ms. A root still playing would have left frame 727 by then.
    c.advance(727 * 1000.0 / root->scene()->fps() + 5000);
    EXPECT_EQ(root->currentFrame(), 727);
    EXPECT_FALSE(root->playing());
}
