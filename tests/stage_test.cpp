// The stage on small fixture scenes: timelines, routing, drag, bounds, stacking, masks, holders,
// frame rates, sound and bad input.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include "tests/support.h"

using namespace stage;

namespace {

// The demo screen kind: it counts its set-ups and records pointer events by element name.
struct Demo : Screen {
    using Screen::Screen;
    // Static, so it counts set-ups across all Demo screens, also those of scenes that have since
    // been unloaded.
    static int setups;
    void setup() override { ++setups; }
};
int Demo::setups = 0;

// Registers the kind under the name that the scene files give as class=demo. A scene that names a
// kind not registered here fails to load with a message instead of getting a screen.
void registerDemo(Registry& r) {
    r.addScreen("demo", [](SceneInstance& s) { return std::make_unique<Demo>(s); });
}

struct Fixture : Headless {
    // The counter outlives each test because it is static, so it is set back here; otherwise the
    // set-ups of an earlier test would be counted too.
    Fixture() : Headless(registerDemo, testing_support::fixtureDir()) { Demo::setups = 0; }
    Clip& root() { return *top()->contentRoot(); }
    // The cast is unchecked and the result of find() is used at once, so n must name an element
    // that exists in the loaded scene and is a Clip.
    Clip& clip(const std::string& n) { return static_cast<Clip&>(*root().find(n)); }
};

}  // namespace

// ---- Timelines -------------------------------------------------------------------------------

TEST(StageTimeline, SpansKeepTheirInstanceAndEndIt) {
    Fixture f;
    ASSERT_TRUE(f.load("timeline").holdsScene()) << (f.debugLines().empty() ? "" : f.debugLines().back());
    Clip& anim = f.clip("anim");
    EXPECT_EQ(anim.currentFrame(), 1);
    EXPECT_EQ(anim.child("box"), nullptr);
    // From frame 1, one tick shows frame 2, where the span of box begins. Three more show frame 5,
    // its last, and the tick after that shows frame 6, where box is gone and tail has taken over.
    f.ticks(1, 10);
    ASSERT_EQ(anim.currentFrame(), 2);
    Element* box = anim.child("box");
    ASSERT_NE(box, nullptr);
    f.ticks(3, 10);
    EXPECT_EQ(anim.currentFrame(), 5);
    EXPECT_EQ(anim.child("box"), box) << "an instance spanning frames 2-5 is one object";
    f.ticks(1, 10);
    EXPECT_EQ(anim.child("box"), nullptr);
    EXPECT_NE(anim.child("tail"), nullptr);
}

TEST(StageTimeline, StopActionLabelsAndGotoAndPlay) {
    Fixture f;
    ASSERT_TRUE(f.load("timeline").holdsScene()) << (f.debugLines().empty() ? "" : f.debugLines().back());
    Clip& anim = f.clip("anim");
    // Five ticks bring the clip from frame 1 to 6; the other five would carry it on or around if
    // the stop action did not hold it.
    f.ticks(10, 10);
    EXPECT_EQ(anim.currentFrame(), 6) << "action 6 stop holds the clip";
    EXPECT_FALSE(anim.playing());
    EXPECT_EQ(anim.frameOf("end"), 6);
    anim.gotoAndPlay(1);
    EXPECT_TRUE(anim.playing());
    // An unknown label is reported by the return value, so a caller can tell that there was no
    // frame to go to.
    EXPECT_FALSE(anim.gotoAndStop("nolabel"));

    Clip& jumper = f.clip("jumper");
    // Frames 1, 2, 3 -> goto 1 and play: the clip never reaches frame 4.
    for (int i = 0; i < 12; ++i) {
        // Twelve ticks are enough for four rounds of three frames. The check runs after each tick,
        // so a single showing of frame 4 would be caught.
        f.ticks(1, 10);
        EXPECT_LE(jumper.currentFrame(), 3);
    }
    EXPECT_TRUE(jumper.gotoAndStop("mid"));
    EXPECT_EQ(jumper.currentFrame(), 2);
}

TEST(StageTimeline, CodeFrameCallbacksRunWhenTheFrameShows) {
    Fixture f;
    ASSERT_TRUE(f.load("timeline").holdsScene()) << (f.debugLines().empty() ? "" : f.debugLines().back());
    Clip& b = f.clip("b");
    std::vector<int> seen;
    b.onFrame(3, [&] { seen.push_back(b.currentFrame()); });
    // Two ticks lead from frame 1 to 3, so the callback has run once. It reads currentFrame()
    // itself, which shows that the clip already stands on frame 3 while the callback runs.
    f.ticks(2, 10);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 3);
    f.ticks(4, 10);  // loops: frame 3 comes again
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(f.clip("still").currentFrame(), 3) << "frame=3 stop=true starts stopped";
}

TEST(StageTimeline, KeysMoveUntilCodeTakesOver) {
    Fixture f;
    ASSERT_TRUE(f.load("timeline").holdsScene()) << (f.debugLines().empty() ? "" : f.debugLines().back());
    Clip& m = f.clip("mover");
    f.ticks(5, 10);
    EXPECT_NEAR(m.x(), 50, 1e-6);
    // Moves the clip by hand in the middle of its keyed movement. From here on the keys must leave
    // the position alone, or the next ticks would overwrite the 7.
    m.setPos(7, 7);
    f.ticks(2, 10);
    EXPECT_EQ(m.x(), 7) << "code owns the element once it moved it";
}

TEST(StageTimeline, EachSceneRunsAtItsOwnFrameRate) {
    Fixture f;
    // Both holders hang directly under the stage root and run off the same clock, so a difference
    // in their frames can only come from the scenes' own rates.
    auto fast = std::make_shared<Holder>(*f.stage);
    auto slow = std::make_shared<Holder>(*f.stage);
    f.stage->root().addChild(fast);
    f.stage->root().addChild(slow);
    fast->load("fast");
    slow->load("slow");
    f.settle();
    ASSERT_TRUE(fast->holdsScene() && slow->holdsScene());
    // Thirty ticks take the fast clip from frame 1 to 31, and six take the slow one from 1 to 7.
    // The extra millisecond puts the end clearly past the tick due at 1000 ms.
    f.advance(1001);
    auto frame = [](Holder& h) { return static_cast<Clip*>(h.contentRoot()->child("c"))->currentFrame(); };
    EXPECT_EQ(frame(*fast), 31);
    EXPECT_EQ(frame(*slow), 7);
    fast->unload();
    slow->unload();
}

// ---- Routing ---------------------------------------------------------------------------------

struct RoutingCase {
    // Also becomes part of the test's name, with characters that are not allowed there replaced,
    // so it must stay distinct among the cases.
    const char* name;
    QPointF point;
    const char* expected;  // the name of the element that takes the press, or "" for none
};

class StageRouting : public ::testing::TestWithParam<RoutingCase> {};

// Presses nothing: it asks hitTest() directly which element would take the pointer at the point,
// then turns the answer into a name for the comparison.
TEST_P(StageRouting, TopmostShownEnabledElementTakesThePress) {
    Fixture f;
    ASSERT_TRUE(f.load("routing").holdsScene()) << (f.debugLines().empty() ? "" : f.debugLines().back());
    Element* hit = f.stage->hitTest(GetParam().point);
    std::string got;
    // The hit may be an unnamed shape inside a named element, so the walk climbs from it to the
    // nearest ancestor with a name. Elements called root are passed over, as they stand for no
    // particular target.
    for (Element* e = hit; e; e = e->parent())
        if (!e->name().empty() && e->name() != "root") {
            got = e->name();
            break;
        }
    // A hit on the scene's root clip itself means that nothing in the scene took the point. The
    // walk above may have picked up a name from further up the tree, so it is dropped here.
    if (hit && hit == &f.root()) got = "";
    EXPECT_EQ(got, GetParam().expected);
}

// The spun cases rest on a square of side 80 turned by 45 degrees about (800, 400), which covers
// |dx| + |dy| up to 40·√2, about 56.6. The point (800, 440) gives 40 and is inside; (835, 365)
// gives 70 and is outside, although it lies within the bounding box.
INSTANTIATE_TEST_SUITE_P(
    Cases, StageRouting,
    ::testing::Values(RoutingCase{"overlap goes to the upper", {105, 100}, "over"},
                      RoutingCase{"only the lower", {85, 100}, "under"},
                      RoutingCase{"hidden takes nothing", {400, 100}, ""},
                      RoutingCase{"disabled takes nothing", {500, 100}, ""},
                      RoutingCase{"transparent fill takes the pointer", {620, 100}, "ghost"},
                      RoutingCase{"rotated and scaled by shape", {800, 440}, "spun"},
                      RoutingCase{"rotated corner is empty", {835, 365}, ""},
                      RoutingCase{"inside the mask", {905, 505}, "masked"},
                      RoutingCase{"masked away", {885, 505}, ""}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "masked away"
        // becomes "masked_away". The cast to unsigned char is needed because isalnum() is
        // undefined for negative values.
        std::string s = info.param.name;
        for (char& c : s)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return s;
    });

TEST(StageRoutingEvents, PressesBubbleToAncestorsAndWindowListenersGetEverything) {
    Fixture f;
    ASSERT_TRUE(f.load("routing").holdsScene()) << (f.debugLines().empty() ? "" : f.debugLines().back());
    std::vector<std::string> got;
    // Builds a handler that records its label and the name of e.current, the element whose handler
    // is running, which changes as the event bubbles. The label is captured by value because the
    // handler outlives this call; got is captured by reference and must outlive the handlers.
    auto note = [&](const char* who) { return [&got, who](PointerEvent& e) { got.push_back(std::string(who) + ":" + e.current->name()); }; };
    f.root().find("panel.over")->on(PointerType::Press, note("el"));
    f.root().find("panel")->on(PointerType::Press, note("el"));
    f.root().on(PointerType::Press, note("el"));
    f.root().find("panel")->on(PointerType::Click, note("click"));
    auto* inst = f.top()->content();
    inst->onWindow(PointerType::Press, [&](PointerEvent&) { got.push_back("window:press"); });
    inst->onWindow(PointerType::Move, [&](PointerEvent&) { got.push_back("window:move"); });
    inst->onWindow(PointerType::Release, [&](PointerEvent&) { got.push_back("window:release"); });
    f.press({105, 100});
    f.release({105, 100});
    f.move({1, 1});  // over nothing: only the window listener
    // The order matters as much as the content: a press runs from the innermost element outwards
    // and reaches the window listener last. On release, the click on panel comes before the window
    // hears of the release.
    std::vector<std::string> want = {"el:over", "el:panel", "el:root", "window:press", "click:panel",
                                     "window:release", "window:move"};
    EXPECT_EQ(got, want);
}

TEST(StageRoutingEvents, DragKeepsThePressOffset) {
    Fixture f;
    ASSERT_TRUE(f.load("routing").holdsScene()) << (f.debugLines().empty() ? "" : f.debugLines().back());
    Element* spun = f.root().find("spun");
    f.move({810, 410});
    // The press lies 10 right of and 10 below the element's origin at (800, 400). Keeping that
    // offset, the pointer at (910, 310) puts the origin at (900, 300); without it the element
    // would jump to the pointer.
    f.press({810, 410});
    f.stage->startDrag(spun);
    f.move({910, 310});
    EXPECT_NEAR(spun->x(), 900, 1e-9);
    EXPECT_NEAR(spun->y(), 300, 1e-9);
    f.stage->stopDrag();
    // A far move after stopDrag() shows that the element has really been let go: x must stay at
    // 900.
    f.move({0, 0});
    EXPECT_NEAR(spun->x(), 900, 1e-9);
}

// ---- Geometry and stacking -------------------------------------------------------------------

TEST(StageGeometry, BoundsUnderScaleAndRotation) {
    Fixture f;
    ASSERT_TRUE(f.load("routing").holdsScene()) << (f.debugLines().empty() ? "" : f.debugLines().back());
    Element* spun = f.root().find("spun");  // a 40x40 square, scale 2, turned 45 degrees
    // With a null argument the bounds come in window coordinates; with an element, as for inPanel
    // below, they come in that element's own coordinates.
    QRectF b = spun->bounds(nullptr);
    // Scaled by 2 the square has sides of 80, and turned by 45 degrees it reaches half its
    // diagonal to each side: 80·√2 / 2 = 40·√2, about 56.6.
    double half = 40 * std::sqrt(2.0);
    EXPECT_NEAR(b.left(), 800 - half, 1e-6);
    EXPECT_NEAR(b.width(), 2 * half, 1e-6);
    Element* over = f.root().find("panel.over");
    QRectF inPanel = over->bounds(f.root().find("panel"));
    EXPECT_EQ(inPanel, QRectF(-10, -20, 40, 40));
    EXPECT_EQ(over->mapToWindow({0, 0}), QPointF(110, 100));
    EXPECT_EQ(over->mapFromWindow({110, 100}), QPointF(0, 0));
}

TEST(StageGeometry, StackingByIndex) {
    Fixture f;
    ASSERT_TRUE(f.load("routing").holdsScene()) << (f.debugLines().empty() ? "" : f.debugLines().back());
    Element* panel = f.root().find("panel");
    Element* under = panel->child("under");
    Element* over = panel->child("over");
    // The order goes from (under, over) to (over, under), and the hit test must follow at once.
    // With third put in at 0 it is (third, over, under), and moving under to third's place gives
    // (under, third, over).
    panel->raiseToTop(under);
    EXPECT_EQ(panel->indexOf(under), 1);
    EXPECT_EQ(f.stage->hitTest({105, 100}), under);
    auto third = std::make_shared<Layer>();
    panel->addChildAt(third, 0);
    panel->moveToIndexOf(under, third.get());
    EXPECT_EQ(panel->indexOf(under), 0);
    EXPECT_EQ(panel->indexOf(third.get()), 1);
    EXPECT_EQ(panel->indexOf(over), 2);
}

// ---- Holders ---------------------------------------------------------------------------------

TEST(StageHolder, CompletionIsAnEventOfItsOwnAndAReloadReplacesTheLoad) {
    Fixture f;
    auto h = std::make_shared<Holder>(*f.stage);
    f.stage->root().addChild(h);
    int completions = 0;
    h->setCompletion([&] { ++completions; });
    // load() only starts the work; the completion callback comes later as a separate event.
    // Callers may therefore finish their own bookkeeping after load() before the callback runs.
    h->load("holder");
    EXPECT_EQ(completions, 0) << "never inside the call that starts the load";
    h->load("timeline");  // replaces the first load before it completed
    f.settle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(h->content()->def().path, "timeline");
    // The replaced load must not get as far as building its screen: one set-up belongs to
    // timeline, none to holder.
    EXPECT_EQ(Demo::setups, 1);
    h->load("holder");
    f.settle();
    EXPECT_EQ(completions, 2);
    h->unload();
}

TEST(StageHolder, UnloadEndsTimersHandlersWindowListenersAndSounds) {
    Fixture f;
    ASSERT_TRUE(f.load("holder").holdsScene()) << (f.debugLines().empty() ? "" : f.debugLines().back());
    SceneInstance* inst = f.top()->content();
    int fired = 0;
    // The timer, the frame handler and the window listener each count into fired, and none of them
    // is disconnected by hand. Only the unload may end them, which is why the time and the press
    // below must leave the count at 0.
    inst->setTimeout(100, [&] { ++fired; });
    inst->onEnterFrame([&] { ++fired; });
    inst->onWindow(PointerType::Press, [&](PointerEvent&) { ++fired; });
    ChannelId ch = inst->playSound("beep");
    EXPECT_TRUE(f.stage->soundPlaying(ch));
    f.top()->unload();
    f.settle();
    // Runs well past the 100 ms of the timer and over many frame lengths, so a handler that had
    // survived the unload would have had its turn.
    f.advance(500);
    f.press({5, 5});
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(f.stage->soundPlaying(ch));
    // The log must show exactly one start and one stop, so the sound was cut off by the unload and
    // not stopped twice.
    EXPECT_EQ(f.soundLog(), (std::vector<std::string>{"play beep", "stop beep"}));
}

TEST(StageSound, ChannelsAreIndependentAndStopAllEndsEveryOne) {
    Fixture f;
    ASSERT_TRUE(f.load("holder").holdsScene()) << (f.debugLines().empty() ? "" : f.debugLines().back());
    SceneInstance* inst = f.top()->content();
    ChannelId a = inst->playSound("beep");
    ChannelId b = inst->playSound("beep");
    EXPECT_TRUE(f.stage->soundPlaying(a)) << "a second start does not stop the first";
    // Each start gives a channel of its own, even for the same sound, so stopping b must leave a
    // alone.
    f.stage->stopSound(b);
    EXPECT_TRUE(f.stage->soundPlaying(a));
    f.stage->stopAllSounds();
    EXPECT_FALSE(f.stage->soundPlaying(a));
    ChannelId c = inst->playSound("beep");
    f.advance(300);  // the 200 ms sound has ended by itself
    EXPECT_FALSE(f.stage->soundPlaying(c));
    f.clearSounds();
    f.stage->stopSound(c);
    EXPECT_TRUE(f.soundLog().empty()) << "stopping an ended sound plays nothing";
    // An unknown sound gives 0 instead of a channel.
    EXPECT_EQ(inst->playSound("nosuchsound"), 0);
}

// ---- Bad input -------------------------------------------------------------------------------

struct BadScene {
    const char* path;
    // Only a part of the line is compared, so the wording around it can change without breaking
    // the case.
    const char* message;  // part of the debug line
};

class StageBadInput : public ::testing::TestWithParam<BadScene> {};

// The completion callback and the debug line are two ways a load can end. Here only the second may
// happen, and the holder must stay empty.
TEST_P(StageBadInput, GivesAMessageAndNoCompletion) {
    Fixture f;
    auto h = std::make_shared<Holder>(*f.stage);
    f.stage->root().addChild(h);
    int completions = 0;
    h->setCompletion([&] { ++completions; });
    h->load(GetParam().path);
    f.advance(100);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(h->holdsScene());
    bool found = false;
    // Looks through all the lines, since the message need not be the last one written.
    for (const auto& l : f.debugLines())
        if (l.find(GetParam().message) != std::string::npos) found = true;
    EXPECT_TRUE(found) << "no debug line with '" << GetParam().message << "'; last: "
                       << (f.debugLines().empty() ? "" : f.debugLines().back());
}

INSTANTIATE_TEST_SUITE_P(
    Files, StageBadInput,
    ::testing::Values(BadScene{"nosuchscene", "'nosuchscene.scene' does not exist"},
                      BadScene{"truncated", "truncated.scene:3:1: missing '}'"},
                      BadScene{"badcolour", "badcolour.scene:2:21: '#zzz' is not a colour"},
                      BadScene{"unknownsymbol", "the symbol 'nothing' is not defined (element 'x')"},
                      BadScene{"unknownclass", "the screen kind 'nosuchkind' is not known"},
                      BadScene{"absolute", "absolute path '/etc/passwd' is not allowed"},
                      BadScene{"climbing", "climbs out of the content folder"},
                      BadScene{"throughlink", "leads out of the content folder"},
                      BadScene{"missingasset", "'art/missing.svg' does not exist"},
                      BadScene{"../climbing", "climbs out"}));

TEST(StageBadInputSize, AnOversizedFileIsRefused) {
    QTemporaryDir dir;
    QFile file(dir.filePath("huge.scene"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("scene class=demo\n");
    // Together with the 17 bytes of the header line written before, the file is 17 bytes over the
    // limit, so this tests the limit closely and not some vastly larger size.
    file.write(QByteArray(static_cast<int>(SceneLibrary::kMaxFileSize), '#'));
    file.close();
    Headless f(registerDemo, dir.path().toStdString());
    f.load("huge");
    ASSERT_FALSE(f.debugLines().empty());
    EXPECT_NE(f.debugLines().back().find("more than"), std::string::npos) << f.debugLines().back();
}

TEST(StageParser, ErrorsNameFileLineAndColumn) {
    SceneLibrary lib(testing_support::fixtureDir());
    struct Case {
        const char* text;
        // Columns count from 1. In the first case the misspelt name starts at 14 and its value at
        // 20, and it is the value's column that is given. For the open string, column 26 is just
        // past the end of the line.
        const char* error;
    } cases[] = {
        {"scene\nrect 0 0 1 1 sclae=2", "t.scene:2:20: unknown property 'sclae' on 'rect'"},
        {"scene\nrect 0 0 1", "t.scene:2:1: 'rect' needs 4 numbers"},
        {"scene\nfoo", "t.scene:2:1: unknown node 'foo'"},
        {"rect 0 0 1 1", "t.scene:1:1: a scene file must have a 'scene' line"},
        {"scene\ntext t 0 0 1 1 text=\"open", "t.scene:2:26: a string is not closed on its line"},
        {"scene\n}", "t.scene:2:1: '}' without a matching '{'"},
        {"scene\nclip {\n action 2 goto nowhere\n}", "an action goes to the unknown label 'nowhere'"},
        {"scene fps=0", "'fps' must be between 1 and 120"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a message left by an earlier text cannot satisfy the check.
        std::string err;
        auto def = lib.parseScene(c.text, "t.scene", "t", err);
        EXPECT_EQ(def, nullptr) << c.text;
        EXPECT_NE(err.find(c.error), std::string::npos) << "got: " << err << "\nwanted: " << c.error;
    }
}

TEST(StageParser, CompactRowsAndGridsNameTheirElements) {
    SceneLibrary lib(testing_support::fixtureDir());
    std::string err;
    // The row counts from 3 for two copies: a3 at x = 10 and a4 at 10 + 5 = 15, with texts shared
    // out word by word. The grid joins prefix, row letter and column number, sa0 to sb1, and its
    // second row lies at y = 100 + 10 = 110.
    auto def = lib.parseScene(
        "scene\nsymbol t {\n rect 0 0 1 1\n}\nrow t prefix=a from=3 count=2 x=10 dx=5 texts=\"x y\"\n"
        "grid t prefix=s rows=ab cols=2 y=100 dy=10 text=99\n",
        "t.scene", "t", err);
    ASSERT_NE(def, nullptr) << err;
    std::vector<std::string> names;
    for (const auto& e : def->root->children) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a3", "a4", "sa0", "sa1", "sb0", "sb1"}));
    EXPECT_EQ(def->root->children[1].x, 15);
    EXPECT_EQ(def->root->children[1].text.value_or(""), "y");
    EXPECT_EQ(def->root->children[5].y, 110);
}

// The prefix 0x switches to hexadecimal: 1·16 + 15 = 31. Text without any digits, empty or a lone
// sign, reads as 0.
TEST(StageText, TextReadsAsANumber) {
    EXPECT_EQ(textToInt("24"), 24);
    EXPECT_EQ(textToInt("0x1F"), 31);
    EXPECT_EQ(textToInt("99"), 99);
    EXPECT_EQ(textToInt(""), 0);
    EXPECT_EQ(textToInt("+"), 0);
}

// ---- Painting --------------------------------------------------------------------------------

TEST(StagePaint, DemoScenePaintsAndNothingRepaintsWhenNothingChanged) {
    Fixture f;
    ASSERT_TRUE(f.load("demo").holdsScene()) << (f.debugLines().empty() ? "" : f.debugLines().back());
    auto* ink = static_cast<Ink*>(f.root().child("pen"));
    // The stroke runs from (850, 300) to (1150, 560). Both points sampled below lie on it: halfway
    // along is (1000, 430), and at x = 860 the line is at y = 308.7. Only the mask can make their
    // colours differ.
    ink->lineStyle(24, QColor(0x3D, 0x8B, 0xE0));
    ink->moveTo({850, 300});
    ink->lineTo({1150, 560});
    QImage img = f.render();
    // Ink inside the mask shows; ink outside it does not.
    EXPECT_EQ(img.pixelColor(1000, 430).blue(), 0xE0);
    EXPECT_NE(img.pixelColor(860, 309).blue(), 0xE0);
    // The glow paints red around the star.
    QColor near = img.pixelColor(600, 536);
    EXPECT_GT(near.red(), near.green() + 40) << "red glow above the star";
    // Rendering has used up what was marked as changed. A scene in which nothing moves must stay
    // that way as time passes, or the window would repaint for nothing.
    EXPECT_FALSE(f.stage->needsPaint());
    f.advance(500);
    EXPECT_FALSE(f.stage->needsPaint()) << "a still scene asks for no paint";
    f.root().child("hello")->setText("4");
    EXPECT_TRUE(f.stage->needsPaint());
    QRectF dirty = f.stage->takeDirtyRect();
    // The dirty area must cover the whole text box, so the old text is wiped as well, yet stay
    // well below the full width of 1280.
    EXPECT_TRUE(dirty.contains(QRectF(360, 320, 520, 120)));
    EXPECT_LT(dirty.width(), 700) << "only what changed is repainted";
    // With the variable set, the picture is saved in that folder for a look by eye; the checks do
    // not depend on it.
    if (qEnvironmentVariableIsSet("COURSEWARE_RENDER_DIR"))
        img.save(qEnvironmentVariable("COURSEWARE_RENDER_DIR") + "/demo.png");
}

TEST(StageInk, TakesThePointerWhereInkLies) {
    Fixture f;
    ASSERT_TRUE(f.load("demo").holdsScene()) << (f.debugLines().empty() ? "" : f.debugLines().back());
    auto* ink = static_cast<Ink*>(f.root().child("pen"));
    ink->lineStyle(10, Qt::black);
    ink->moveTo({950, 400});
    ink->lineTo({1050, 400});
    // The stroke is 10 wide and so covers y from 395 to 405: a point at 402 hits it and one at 440
    // does not. After clear() no ink lies there and the first point must miss too.
    EXPECT_EQ(f.stage->hitTest({1000, 402}), ink);
    EXPECT_NE(f.stage->hitTest({1000, 440}), ink);
    ink->clear();
    EXPECT_NE(f.stage->hitTest({1000, 402}), ink);
}

TEST(StageParser, MalformedCorpusNeverCrashes) {
    SceneLibrary lib(testing_support::fixtureDir());
    QDirIterator it(QString::fromStdString(testing_support::fixtureDir() + "/malformed"), {"*.scene"}, QDir::Files);
    int files = 0;
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray b = f.readAll();
        std::string err;
        // The length is passed along with the data, because a std::string made from the pointer
        // alone would end at the first zero byte in a damaged file.
        auto def = lib.parseScene(std::string(b.constData(), static_cast<size_t>(b.size())), f.fileName().toStdString(), "m", err);
        // The parser may accept a file, and then nothing more is asked; but a refusal must always
        // come with a message.
        if (!def) {
            EXPECT_FALSE(err.empty()) << f.fileName().toStdString();
        }
        ++files;
    }
    // Without a lower limit, a missing or empty folder would let the test pass without having
    // parsed anything.
    EXPECT_GE(files, 10);
}

TEST(StagePaint, PaintingOnlyTheDirtyRegionGivesTheSamePictureAsAFullPaint) {
    Headless h(courseware::registerKinds);
    h.load("menu/lession1/caidan");
    QImage partial(1280, 720, QImage::Format_ARGB32_Premultiplied);
    partial.fill(Qt::black);
    {
        // The window paints once as soon as it shows, before the first tick.
        QPainter p(&partial);
        // takeDirtyRect() hands over the changed area and clears it, so each paint sees what has
        // changed since the one before.
        h.stage->paint(p, h.stage->takeDirtyRect());
    }
    for (int i = 0; i < 60; ++i) {
        h.advance(1000.0 / 24);
        // Skips every third tick. The changes of a skipped tick stay in the dirty area and must
        // come out with the next paint; if they were lost, old pixels would be left in the
        // picture.
        if (i % 3 == 1) continue;  // the window may paint less often than the scene ticks
        QRectF dirty = h.stage->takeDirtyRect();
        if (dirty.isEmpty()) continue;
        QPainter p(&partial);
        // Keeps the paint inside the area it was asked for. Without the clip, elements drawn
        // beyond it would repair pixels that the dirty area had left out and hide the error.
        p.setClipRect(dirty);
        h.stage->paint(p, dirty);
    }
    QImage full = h.render();
    int differing = 0;
    // Compares every fourth pixel in both directions, 320 × 180 = 57600 points. Fewer than five
    // may differ, so a stale patch of any size shows up.
    for (int y = 0; y < 720; y += 4)
        for (int x = 0; x < 1280; x += 4)
            if (partial.pixel(x, y) != full.pixel(x, y)) ++differing;
    EXPECT_LT(differing, 5) << "partial paints left stale pixels";
}

// ---- Looks and pictures kept for painting ------------------------------------------------------

namespace {

// A content folder of its own for scenes written by a test.
struct Scratch {
    // Removes the folder when the Scratch is destroyed, so the Scratch must be declared before the
    // Headless that loads from it and so outlive it.
    QTemporaryDir dir;
    // Makes the folders on the way to the file first, so names such as art/ball.svg work. The
    // ASSERT leaves only this function, which must return void for it; the test itself goes on.
    void write(const QString& name, const QByteArray& text) {
        QDir().mkpath(QFileInfo(dir.filePath(name)).path());
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    std::string path() const { return dir.path().toStdString(); }
};

// Renders at the window's size as often as asked and tells the bytes the looks hold then.
qint64 looksAfter(Headless& h, int renders) {
    // One render is not enough to measure what is kept, because a look drawn once is still on
    // trial; callers pass 2. At 1920 × 1080 the scene is drawn at 1.5 times its own size.
    for (int i = 0; i < renders; ++i) h.render(1920, 1080);
    return keptLookBytes();
}

QByteArray cards(int copies) {
    QByteArray s = "scene width=1280 height=720 fps=24 class=demo\n"
                   "symbol card {\n rect -30 -30 60 60 r=8 fill=#FFFFFF stroke=#3D8BE0 width=3\n"
                   " text txt -30 -30 60 60 text=\"7\" size=48 bold=true\n}\n";
    // Lays the copies out in rows of 20, 60 apart and 80 down. At the scale of 1.5 these steps
    // become 90 and 120 and the start at 40 becomes 60, all whole device pixels, which the sharing
    // of looks depends on.
    for (int i = 0; i < copies; ++i)
        s += "place card name=c" + QByteArray::number(i) + " x=" + QByteArray::number(40 + (i % 20) * 60) +
             " y=" + QByteArray::number(40 + (i / 20) * 80) + "\n";
    return s;
}

}  // namespace

// Copies of one symbol at one scale, lying on whole device pixels, blit one look of each of its
// shapes and texts: forty copies hold what one holds.
TEST(StageLooks, CopiesOfOneSymbolShareTheirLooks) {
    Scratch c;
    c.write("one.scene", cards(1));
    c.write("many.scene", cards(40));
    Headless h(registerDemo, c.path());
    // Lets go of the looks held so far, so the bytes measured next belong to the scene about to be
    // loaded. The same is done again before the second scene.
    keepLooks(0);
    h.load("one");
    qint64 one = looksAfter(h, 2);
    EXPECT_GT(one, 0) << "a still card keeps its looks";
    keepLooks(0);
    h.load("many");
    EXPECT_EQ(looksAfter(h, 2), one);
    // A copy whose text differs has a look of its own; the rest still share.
    h.find("c3")->setText("8");
    // The bytes must grow: a card that went on using the shared look would still show a 7.
    EXPECT_GT(looksAfter(h, 2), one);
}

// An animation that scales its art a little more on every frame draws each of those looks once:
// none of them is kept, so the caches hold what the still end of the animation holds (pictures
// beside a few looks on trial, at most 2 MiB).
TEST(StageLooks, AnAnimationThatScalesEveryFrameKeepsNoneOfItsScales) {
    Scratch c;
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
                     "<circle cx='50' cy='50' r='45' fill='#E84A4A'/></svg>";
    c.write("art/ball.svg", svg);
    // Two badges grow alike, the second six frames later, as the doors of a contents menu rise.
    QByteArray grow = "scene width=1280 height=720 fps=24 class=demo frames=60\n";
    // Badge 0 grows from 0.5 to 2 between frames 1 and 48, badge 1 between frames 7 and 54. The
    // later one therefore passes through the same scales six frames behind, and until frame 7 it
    // creeps from 0.4 to 0.5.
    for (int b = 0; b < 2; ++b)
        grow += "layer name=badge" + QByteArray::number(b) + " x=" + QByteArray::number(320 + b * 640) + " y=360 {\n"
                " rect -80 -50 160 100 r=50 fill=#FFFFFF stroke=#E8743B width=4\n"
                " text title -80 -50 160 100 text=\"12\" size=72 bold=true color=#E8743B\n"
                " image art/ball.svg -40 -40 80 80\n" +
                QByteArray(b ? " key 1 scale=0.4\n" : "") + " key " + QByteArray::number(1 + 6 * b) + " scale=0.5\n key " +
                QByteArray::number(48 + 6 * b) + " scale=2\n}\n";
    grow += "action 60 stop\n";
    c.write("grow.scene", grow);
    // The same scene with all its keys set to scale 2, so it looks from the start as the growing
    // one does at its end and gives the figure to compare with.
    c.write("still.scene", QByteArray(grow).replace("scale=0.5", "scale=2").replace("scale=0.4", "scale=2"));
    Headless h(registerDemo, c.path());
    keepLooks(0);
    keepRenderedPictures(0);
    h.load("still");
    qint64 stillLooks = looksAfter(h, 2), stillPictures = keptPictureBytes();
    EXPECT_GT(stillLooks, 0);
    EXPECT_GT(stillPictures, 0);
    keepLooks(0);
    keepRenderedPictures(0);
    h.load("grow");
    // Renders once on each frame before moving on, so each scale on the way is painted. Sixty
    // ticks are enough to reach the stop on frame 60, where the badges stand still at scale 2.
    for (int f = 0; f < 60; ++f) {
        h.render(1920, 1080);
        h.ticks(1);
    }
    EXPECT_EQ(looksAfter(h, 2), stillLooks);  // it stands at its last frame
    EXPECT_GE(keptPictureBytes(), stillPictures);
    // The margin of 2 MiB covers pictures from the way up that are still on trial; keeping the
    // whole run of scales would go beyond it.
    EXPECT_LE(keptPictureBytes(), stillPictures + (2ll << 20));
}

// Bitmaps are decoded into a budget that holds the pictures one screen may show: while a page
// shows, its pictures and not those of the pages before it stay decoded; a page that is left
// keeps none of its pixels, and shows them again when it comes back.
TEST(StagePictures, LargeBitmapsAreLetGoWhenTheirPageIsLeft) {
    Scratch c;
    constexpr int kPictures = 3, kSide = 2048;  // 16 MiB each, decoded
    QDir().mkpath(c.dir.filePath("art"));
    for (const char* name : {"a", "b"}) {
        QByteArray page = "scene width=1280 height=720 fps=24 class=demo\n";
        for (int i = 0; i < kPictures; ++i) {
            QImage img(kSide, kSide, QImage::Format_RGB32);
            // The red part tells picture and page apart: 40 · i, and 20 more on page b. The third
            // picture is thus 80 on page a and 100 on page b, and a wrong or stale picture shows
            // in one pixel.
            img.fill(QColor(40 * i + (name[0] == 'b' ? 20 : 0), 120, 200));
            QString file = QString("art/%1%2.png").arg(name).arg(i);
            ASSERT_TRUE(img.save(c.dir.filePath(file)));
            page += "image " + file.toUtf8() + " " + QByteArray::number(20 + i * 200) + " 100 180 180\n";
        }
        c.write(QString(name) + ".scene", page);
    }
    c.write("empty.scene", "scene width=1280 height=720 fps=24 class=demo\n");
    Headless h(registerDemo, c.path());
    keepRenderedPictures(0);
    // One decoded picture takes 2048 · 2048 · 4 bytes, which is 16 MiB. The other 8 MiB allow for
    // the small versions rendered for the screen.
    const qint64 decoded = qint64(kSide) * kSide * 4, rendered = 8ll << 20;
    // Renders at size/2 of the scene's own size, so 2 is full and 1 is half, and reads the middle
    // of picture i. For i = 2 that is (510, 190) at full size and (255, 95) at half.
    auto colourAt = [&](int i, int size) {
        return h.render(1280 * size / 2, 720 * size / 2).pixelColor((20 + i * 200 + 90) * size / 2, 190 * size / 2);
    };
    h.load("a");
    EXPECT_EQ(colourAt(2, 2), QColor(80, 120, 200));
    EXPECT_GE(keptPictureBytes(), kPictures * decoded);
    h.load("b");
    h.advance(100);
    EXPECT_EQ(colourAt(2, 2), QColor(100, 120, 200));
    // Three pictures and the allowance come to 56 MiB. Had page a kept its pixels beside those of
    // page b, there would be 96.
    EXPECT_LE(keptPictureBytes(), kPictures * decoded + rendered) << "page a's pixels went when it was left";
    h.load("empty");
    h.advance(100);
    // 4 MiB is less than a single decoded picture, so not one of them can still be held.
    EXPECT_LE(keptPictureBytes(), 4ll << 20) << "the page that was left keeps none of its pixels";
    h.load("a");
    EXPECT_EQ(colourAt(2, 1), QColor(80, 120, 200)) << "a new size: rendered again from the file";
}

// Content that asks for more effects than a screen may hold: forty large rectangles, each with the
// widest glow content may have. The glows that fit are kept; the rest are shown plainly with one
// message each, and no later paint renders an effect again: repaints only blit what is kept.
TEST(StageEffects, GlowsPastTheBudgetAreShownPlainlyAndNeverRenderedAgain) {
    Scratch c;
    QByteArray page = "scene width=1280 height=720 fps=24 class=demo\n";
    // Eight columns and five rows of rectangles that overlap their neighbours. The last, r39, is
    // added on top of the others, so its middle is not covered and its colour can be read.
    for (int i = 0; i < 40; ++i)
        page += "rect " + QByteArray::number(20 + (i % 8) * 155) + " " + QByteArray::number(20 + (i / 8) * 140) +
                " 300 200 fill=#3D8BE0 glow=#FF0000 glowblur=" + QByteArray::number(Glow::kMaxBlur) + " name=r" +
                QByteArray::number(i) + "\n";
    c.write("flood.scene", page);
    Headless h(registerDemo, c.path());
    h.load("flood");
    ASSERT_NE(h.find("r39"), nullptr) << (h.debugLines().empty() ? "" : h.debugLines().back());
    QImage first = h.render(1920, 1080);
    // Sorts the elements by whether their effects were refused, and remembers the address of each
    // image made, to tell later whether the same images are still in use.
    std::vector<Element*> kept, plain;
    std::vector<EffectImage*> images;
    for (int i = 0; i < 40; ++i) {
        Element* r = h.find("r" + std::to_string(i));
        ASSERT_NE(r, nullptr);
        (r->effectsRefused ? plain : kept).push_back(r);
        if (r->effectImage) images.push_back(r->effectImage.get());
    }
    // Both groups must have members, or the budget was never reached or let nothing in, and the
    // checks below would show little.
    EXPECT_FALSE(kept.empty()) << "the glows that fit are kept";
    EXPECT_FALSE(plain.empty());
    // The topmost, shown plainly, shows its own colour.
    EXPECT_TRUE(h.find("r39")->effectsRefused);
    // The factor 1.5 turns scene coordinates into pixels of the 1920-wide picture. The middle of
    // r39 is (1255, 680) in the scene and so lies near (1882, 1020).
    EXPECT_EQ(first.pixelColor((h.find("r39")->bounds(nullptr).center() * 1.5).toPoint()), QColor(0x3D, 0x8B, 0xE0));
    EXPECT_EQ(images.size(), kept.size());
    int messages = 0;
    // Each comparison adds 1 or 0, so this counts the lines. The total must equal the number of
    // refused elements: one message each, not one per paint.
    for (const auto& l : h.debugLines()) messages += l.find("shown without them") != std::string::npos;
    EXPECT_EQ(messages, static_cast<int>(plain.size()));
    for (int k = 0; k < 3; ++k) {
        // Forces the whole picture to be painted again although nothing changed. The result must
        // match the first to the pixel, so a refused glow may not turn up later.
        h.stage->markAllDirty();
        EXPECT_EQ(h.render(1920, 1080), first);
    }
    // The same address as after the first paint means that the image was used again and not
    // replaced by an equal one.
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i]->effectImage.get(), images[i]) << "kept, not made again";
    for (Element* r : plain) EXPECT_EQ(r->effectImage, nullptr);
    // A new glow is a new chance.
    plain.front()->setGlow(Glow{});
    // Being refused lasts over repaints but belongs to the glow that was set: setGlow() clears the
    // mark, even before the next paint.
    EXPECT_FALSE(plain.front()->effectsRefused);
}
