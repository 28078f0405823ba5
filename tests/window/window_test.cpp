// The program's window on the real clock, made as the program makes it: it wakes for what can
// change the picture (a frame of something playing, a timer, the pointer) and sleeps through a
// still screen.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "app/kinds.h"
#include "screens/games/dice.h"
#include "shell/shell.h"
#include "stage/headless.h"
#include "stage/window.h"
#include "tests/navigate.h"

namespace {

// Counts the timer events of the whole program, but those of the test's own clock: each is a
// wake-up (the window's timer or any other).
class WakeUps : public QObject {
public:
    explicit WakeUps(const QObject* own) : own_(own) { qApp->installEventFilter(this); }
    ~WakeUps() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Timer && o != own_) ++count;
        return false;
    }

private:
    const QObject* own_;
};

// The program as its main() makes it, on the real clock, in a window of 1920 x 1080; the sounds
// are recorded, not played.
struct Program {
    stage::SceneLibrary library{stage::defaultContentDir(), stage::defaultVoiceDir()};
    stage::Registry registry;
    stage::RealClock clock;
    stage::FixedRandom random{{0.5}};
    stage::RecordingBackend sound;
    std::unique_ptr<stage::Stage> stage;
    std::unique_ptr<stage::StageWidget> window;
    std::shared_ptr<stage::Holder> start;
    QElapsedTimer started;
    QTimer slice;  // the test's own clock
    WakeUps wakeUps{&slice};

    Program() {
        courseware::registerKinds(registry);
        stage = std::make_unique<stage::Stage>(library, registry, clock, random, sound);
        stage->quiet = true;
        window = std::make_unique<stage::StageWidget>(*stage);
        window->resize(1920, 1080);
        start = std::make_shared<stage::Holder>(*stage);
        start->setName("start");
        stage->root().addChild(start);
        started.start();
        start->load("start");
        window->show();
        stage->process();
        window->schedule();
        slice.setSingleShot(true);
    }
    ~Program() {
        start->unload();
        stage->process();
        window.reset();
    }
    courseware::Shell* shell() const {
        stage::SceneInstance* s = start->content();
        return s ? dynamic_cast<courseware::Shell*>(s->screen()) : nullptr;
    }
    bool coverShows() const { return shell() && shell()->slot(0) && shell()->slot(0)->holdsScene(); }
    // The shell has shown its first screen and takes navigation.
    bool ready() const {
        if (!shell()) return false;
        for (int i = 0; i < 3; ++i)
            if (shell()->slot(i)->holdsScene() && !shell()->slot(i)->loading()) return true;
        return false;
    }
    bool still() const { return stage->nextDue() >= stage::Stage::kNever; }

    // Runs the program for `ms` milliseconds; the wake-ups in that time.
    int run(int ms) {
        int before = wakeUps.count;
        QEventLoop loop;
        QObject::connect(&slice, &QTimer::timeout, &loop, &QEventLoop::quit);
        slice.start(ms);
        loop.exec();
        QObject::disconnect(&slice, nullptr, &loop, nullptr);
        return wakeUps.count - before;
    }
    // Runs the program until `done` holds (looked at every 20 ms), at most `ms` milliseconds.
    bool runUntil(const std::function<bool()>& done, int ms = 8000) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms) return false;
            run(20);
        }
        return true;
    }
    // Asks the shell for a screen as a screen's button does; the screen's root once it shows.
    stage::Clip* open(const std::string& path) {
        if (!runUntil([this] { return ready(); }, 10000)) return nullptr;
        testing_support::askShellFor(*shell(), path);
        // As after the click that asks for it: the window runs what that started and sets its timer.
        stage->process();
        window->schedule();
        auto shown = [this, path] {
            stage::Holder* h = shell()->slot(shell()->lastSlot());
            return h && h->holdsScene() && !h->loading() && h->path() == path;
        };
        if (!runUntil(shown)) return nullptr;
        return shell()->slot(shell()->lastSlot())->contentRoot();
    }

    // The pointer, as the window system hands it to the window, at the centre of an element.
    QPointF at(const stage::Element& e) const {
        stage::Letterbox box(*stage, window->size());
        QPointF c = e.bounds(nullptr).center();
        return {box.ox + c.x() * box.scale, box.oy + c.y() * box.scale};
    }
    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, window->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &e);
    }
    void moveTo(const stage::Element& e) { send(QEvent::MouseMove, at(e), Qt::NoButton, Qt::NoButton); }
    void press(const stage::Element& e) { send(QEvent::MouseButtonPress, at(e), Qt::LeftButton, Qt::LeftButton); }
    void release(const stage::Element& e) { send(QEvent::MouseButtonRelease, at(e), Qt::LeftButton, Qt::NoButton); }
};

}  // namespace

// The logo shows for the shell's 2000 ms with nothing playing: the window wakes for the timer's
// end, not before, and not on every frame while it waits.
TEST(WindowSleep, TheLogoWaitsForTheShellsTwoSecondsWithoutTicking) {
    Program p;
    int before = p.wakeUps.count;
    ASSERT_TRUE(p.runUntil([&p] { return p.coverShows(); }, 10000));
    EXPECT_GE(p.started.elapsed(), courseware::Shell::kStartDelayMs);
    EXPECT_LE(p.wakeUps.count - before, 3) << "woken for the 2000 ms, not 48 frames";
}

// Still screens reached through the shell, once their opening has played: no wake-up at all.
TEST(WindowSleep, StillScreensReachedThroughTheShellNeverWake) {
    Program p;
    for (const char* path : {"menu", "menu/lession7/caidan", "menu/lession2/ketang2", "menu/lession6/tiandi2"}) {
        ASSERT_NE(p.open(path), nullptr) << path;
        ASSERT_TRUE(p.runUntil([&p] { return p.still(); })) << path << " never comes to rest";
        EXPECT_EQ(p.run(1000), 0) << path;
    }
}

// A playing screen still ticks: its frames come in real time, the window waking for them (at most
// once a frame for the screen and the shell together; fewer wake-ups when the machine is busy and
// a wake-up runs the ticks that have fallen due). A busy machine may hold the program back: it
// runs until a second's frames have come, and the ceilings are taken over the time that took.
TEST(WindowSleep, PlayingScreensWakeForTheirFrames) {
    Program p;
    for (const char* path : {"face", "menu/lession14/mofa"}) {
        stage::Clip* root = std::string(path) == "face" ? nullptr : p.open(path);
        if (!root) {
            ASSERT_TRUE(p.runUntil([&p] { return p.coverShows(); })) << path;
            root = p.shell()->slot(0)->contentRoot();
        }
        int ticks = 0;
        stage::ScopedConnection counting = root->scene()->onEnterFrame([&ticks] { ++ticks; });
        int before = p.wakeUps.count;
        QElapsedTimer clock;
        clock.start();
        p.run(1000);
        while (ticks < 24 && clock.elapsed() < 5000) p.run(20);
        const double seconds = clock.elapsed() / 1000.0;
        const int woke = p.wakeUps.count - before;
        EXPECT_GE(ticks, 24) << path << ": 24 frames a second";
        EXPECT_LE(ticks, 26 * seconds + 1) << path << " in " << seconds << " s";
        EXPECT_GE(woke, 6) << path;
        EXPECT_LE(woke, 30 * seconds + 1) << path << " in " << seconds << " s: the screen and the shell tick together";
    }
}

// A toy copy taken from the shelf follows the pointer on the frame ticks while the button is held:
// the window wakes for them, the copy comes to where the pointer went without another event, and
// once the copy is let go the window sleeps again.
TEST(WindowSleep, ACopyFollowsThePointerUntilLetGoThenTheWindowSleeps) {
    Program p;
    stage::Clip* root = p.open("menu/lession2/ketang2");
    ASSERT_NE(root, nullptr);
    stage::Element* shelfButton = root->find("btnMenu");
    ASSERT_NE(shelfButton, nullptr);
    p.moveTo(*shelfButton);
    p.press(*shelfButton);
    p.release(*shelfButton);
    stage::Element* toy = root->find("btn0");
    ASSERT_NE(toy, nullptr);
    ASSERT_TRUE(p.runUntil([&p, toy] { return toy->visible() && p.still(); }));
    stage::Element* box = root->find("toyBox");
    ASSERT_NE(box, nullptr);

    p.moveTo(*toy);
    p.press(*toy);
    ASSERT_EQ(box->children().size(), 1u) << "the press takes a copy";
    stage::Element* copy = box->children()[0].get();
    QPointF to = p.at(*toy) - QPointF(600, 0);
    p.send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    EXPECT_GT(p.run(500), 3) << "the copy's follow ticks";
    QPointF copyAt = p.at(*copy);
    EXPECT_NEAR(copyAt.x(), to.x(), 60);
    EXPECT_NEAR(copyAt.y(), to.y(), 60);
    p.send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(p.runUntil([&p] { return p.still(); }, 2000));
    EXPECT_EQ(p.run(500), 0);
}

// The die: the pointer rests on it, presses it and holds while the window sleeps; the release then
// rolls it from the frame it sends the die to (the frames the window slept through are not caught
// up at once), the roll ends after its 1500 ms with a result, and the window sleeps again.
TEST(WindowSleep, TheDieRollsFromAClickAfterAStillSpellAndRestsAfterItsRoll) {
    Program p;
    stage::Clip* root = p.open("menu/lession11/tiandi3");
    ASSERT_NE(root, nullptr);
    auto* dice = dynamic_cast<courseware::DiceScreen*>(root->scene()->screen());
    ASSERT_NE(dice, nullptr);
    auto* die = dynamic_cast<stage::Clip*>(root->find("touzi"));
    ASSERT_NE(die, nullptr);
    p.moveTo(*die);
    ASSERT_TRUE(p.runUntil([&p] { return p.still(); }));
    EXPECT_EQ(p.run(300), 0);
    p.press(*die);
    EXPECT_EQ(p.run(600), 0) << "a press on the die changes nothing yet";

    QElapsedTimer rolled;
    rolled.start();
    p.release(*die);
    EXPECT_EQ(die->currentFrame(), 2) << "the roll starts on its first frame";
    EXPECT_TRUE(dice->rolling());
    EXPECT_GT(p.run(500), 5) << "the roll plays";
    ASSERT_TRUE(p.runUntil([dice] { return !dice->rolling(); }, 5000));
    EXPECT_GE(rolled.elapsed(), courseware::DiceScreen::kRollMs);
    EXPECT_EQ(die->currentFrame(), courseware::DiceScreen::kFirstResultFrame + dice->lastResult());
    ASSERT_TRUE(p.still());
    EXPECT_EQ(p.run(500), 0);
}
