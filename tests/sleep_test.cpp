// What the window waits for: the next event that can change the picture. Ticks that would change
// nothing do not count, and when a still scene wakes it plays on from its own beat.
#include <functional>

#include "tests/support.h"

using namespace stage;

namespace {

struct Quiet : Screen {
    using Screen::Screen;
    void setup() override {}
};

void registerQuiet(Registry& r) { r.addScreen("demo", screenFactory<Quiet>()); }

// The fixture `sleep`: a four-frame clip `b` that starts stopped, a shape `masked`, 10 frames a
// second; everything in it stands still once loaded.
struct Sleeper : Headless {
    Sleeper() : Headless(registerQuiet, testing_support::fixtureDir()) { load("sleep"); }
    SceneInstance& scene() const { return *top()->content(); }
    Clip& root() const { return *top()->contentRoot(); }
    Clip& blinker() const { return static_cast<Clip&>(*root().find("b")); }
    // A nested scene (`slow`, whose clip plays) in a holder on the screen.
    Holder& nest() {
        auto h = std::make_shared<Holder>(*stage);
        root().addChild(h);
        h->load("slow");
        settle();
        return *h;
    }
};

struct DueCase {
    const char* name;
    // Sets the situation up; returns when the window must wake (Stage::kNever: not at all).
    std::function<double(Sleeper&)> make;
};

const DueCase kDueCases[] = {
    {"everything stopped, the root playing on its single frame", [](Sleeper&) { return Stage::kNever; }},
    {"a clip plays",
     [](Sleeper& s) {
         s.blinker().play();
         return s.scene().nextTickAt;
     }},
    {"a playing clip is hidden",
     [](Sleeper& s) {
         s.blinker().play();
         s.blinker().setVisible(false);
         return Stage::kNever;
     }},
    {"a hidden playing clip masks a shape",
     [](Sleeper& s) {
         s.blinker().play();
         s.blinker().setVisible(false);
         s.root().find("masked")->setMask(&s.blinker());
         return s.scene().nextTickAt;
     }},
    {"a per-frame handler follows",
     [](Sleeper& s) {
         s.scene().onEnterFrame([] {});
         return s.scene().nextTickAt;
     }},
    {"a per-frame handler has been disconnected",
     [](Sleeper& s) {
         s.scene().onEnterFrame([] {}).disconnect();
         return Stage::kNever;
     }},
    {"a timer waits",
     [](Sleeper& s) {
         s.scene().setTimeout(1500, [] {});
         return s.stage->now() + 1500;
     }},
    {"a timer has been cancelled",
     [](Sleeper& s) {
         s.scene().setTimeout(1500, [] {}).disconnect();
         return Stage::kNever;
     }},
    {"an event is posted", [](Sleeper& s) {
         s.stage->post([] {});
         return s.stage->now();
     }},
    {"a nested scene plays", [](Sleeper& s) { return s.nest().content()->nextTickAt; }},
    {"a nested scene plays in a hidden holder",
     [](Sleeper& s) {
         s.nest().setVisible(false);
         return Stage::kNever;
     }},
};

}  // namespace

TEST(StageSleep, TheWindowWaitsOnlyForWhatCanChangeThePicture) {
    for (const DueCase& c : kDueCases) {
        Sleeper s;
        s.advance(1000);
        double expected = c.make(s);
        EXPECT_EQ(s.stage->nextDue(), expected) << c.name;
        if (expected < Stage::kNever) {
            EXPECT_LE(s.stage->nextDue(), s.stage->now() + 1500) << c.name;
        }
    }
}

// The window sleeps through a still spell of ten seconds and wakes for a timer or a press that
// starts the clip: the clip shows the frame it was sent to and goes on on the scene's own beat,
// one frame a beat, as if every tick of the spell had run (not a burst of ticks caught up at once,
// nor a new beat from the moment of waking).
TEST(StageSleep, AfterAStillSpellAClipPlaysOnTheSceneBeat) {
    for (bool byPress : {false, true}) {
        SCOPED_TRACE(byPress ? "woken by a press" : "woken by a timer");
        Sleeper s;
        s.stage->maxCatchUpMs = 250;  // as in the window
        s.advance(1000);
        double beat = s.scene().nextTickAt, step = 100;
        ASSERT_EQ(s.stage->nextDue(), Stage::kNever);
        double wake = s.stage->now() + 10037;
        auto start = [&s] { s.blinker().gotoAndPlay(2); };
        Connection c = byPress ? s.blinker().on(PointerType::Press, [&](PointerEvent&) { start(); })
                               : s.scene().setTimeout(10037, start);
        s.clock.set(wake);
        s.settle();  // the window runs what fell due before it hands on a press
        if (byPress) s.press(QPointF(105, 105));
        EXPECT_EQ(s.blinker().currentFrame(), 2);
        double next = beat + std::ceil((wake - beat) / step) * step;
        EXPECT_NEAR(s.stage->nextDue(), next, 1e-6) << "the next beat of the scene";
        std::vector<int> frames;
        for (int k = 0; k < 4; ++k) {
            s.clock.set(next + k * step - 1);
            s.settle();
            frames.push_back(s.blinker().currentFrame());
            s.clock.set(next + k * step);
            s.settle();
            frames.push_back(s.blinker().currentFrame());
        }
        EXPECT_EQ(frames, (std::vector<int>{2, 3, 3, 4, 4, 1, 1, 2}));
    }
}
