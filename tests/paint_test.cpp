// Partial paints: what the window shows after painting only the regions that changed, frame after
// frame, is what a paint of everything shows, over every frame of every animated screen.
#include <QPainter>
#include <array>

#include "tests/support.h"

using testing_support::Courseware;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

void collectHovers(const stage::Element& e, std::vector<QPointF>& at) {
    if (!e.visible()) return;
    if (e.hover()) at.push_back(e.bounds(nullptr).center());
    for (const auto& c : e.children()) collectHovers(*c, at);
}

// One screen in two stages driven alike: one painted as the window paints it, only the region
// that changed onto what it showed before, skipping what lies hidden under opaque pixels; the
// other painted whole every frame, everything in it drawn.
struct TwoStages {
    Courseware partial, whole;
    QImage shown{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
    QImage reference{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
    stage::Letterbox box{*partial.stage, {kWidth, kHeight}};

    stage::Clip* root;

    explicit TwoStages(const std::string& path) : root(testing_support::openScreen(partial, path)) {
        testing_support::openScreen(whole, path);
        whole.stage->skipHidden = false;
        QPainter p(&shown);
        box.paint(*partial.stage, p, QRegion());  // the window's first paint shows everything
        partial.stage->takeDirtyRect();
    }
    void advance(double ms) {
        partial.advance(ms);
        whole.advance(ms);
    }
    void move(QPointF at) {
        partial.move(at);
        whole.move(at);
    }
    void press(QPointF at) {
        partial.press(at);
        whole.press(at);
    }
    void release(QPointF at) {
        partial.release(at);
        whole.release(at);
    }
    void click(QPointF at) {
        partial.click(at);
        whole.click(at);
    }
    // Paints and tells where the window's picture differs from a full paint, or "".
    std::string paintAndCompare() {
        paint();
        QRect where;
        int n = differing(where);
        if (n == 0) return {};
        return std::to_string(n) + " pixels differ within (" + std::to_string(where.x()) + ", " + std::to_string(where.y()) +
               ") " + std::to_string(where.width()) + " x " + std::to_string(where.height());
    }
    void paint() {
        // As the window gathers them: each rectangle of the region on whole device pixels.
        QRegion dirty;
        for (const QRectF& r : partial.stage->takeDirtyRegion()) dirty += box.toDevice(r);
        if (!dirty.isEmpty()) {
            QPainter p(&shown);
            box.paint(*partial.stage, p, dirty);
        }
        stage::renderStage(*whole.stage, reference);
    }
    // The pixels that differ, and the box around them.
    int differing(QRect& where) const {
        if (shown == reference) return 0;
        int n = 0;
        for (int y = 0; y < kHeight; ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
            for (int x = 0; x < kWidth; ++x)
                if (a[x] != b[x]) {
                    ++n;
                    where |= QRect(x, y, 1, 1);
                }
        }
        return n;
    }
};

}  // namespace

// Every frame of every screen, with the pointer passing over the screen's buttons (their hover
// light is an effect the stage keeps as an image). The pictures must agree pixel for pixel: the
// window's regions lie on whole device pixels, and everything painted into them is painted the
// same way whatever the region, so no tolerance is needed. One test a screen, so that the screens
// can be proved side by side.
class EveryScreen : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryScreen, EveryFrameEqualsAFullPaint) {
    const std::string& path = GetParam();
    TwoStages s(path);
    stage::Clip* root = s.root;
    ASSERT_NE(root, nullptr) << path;
    double fps = root->scene()->fps();
    // The whole timeline once, and two seconds more (still screens: two seconds).
    int ticks = root->totalFrames() + static_cast<int>(2 * fps);
    std::vector<QPointF> hovers;
    collectHovers(*root, hovers);
    int frames = 0;
    for (int i = 0; i < ticks; ++i) {
        s.advance(1000.0 / fps);
        if (!hovers.empty() && i % 6 == 0) s.move(hovers[static_cast<size_t>(i / 6) % hovers.size()]);
        if (i % 5 == 4) continue;  // the window may paint less often than the scene ticks
        s.paint();
        ++frames;
        QRect where;
        int n = s.differing(where);
        if (n > 0) {
            ADD_FAILURE() << path << ", frame " << i << ": " << n << " pixels differ within (" << where.x() << ", "
                          << where.y() << ") " << where.width() << " x " << where.height();
            if (qEnvironmentVariableIsSet("COURSEWARE_RENDER_DIR")) {
                QString dir = qEnvironmentVariable("COURSEWARE_RENDER_DIR") + "/";
                s.shown.save(dir + "partial.png");
                s.reference.save(dir + "full.png");
            }
            break;
        }
    }
    RecordProperty("frames", frames);
}

INSTANTIATE_TEST_SUITE_P(PartialPaint, EveryScreen, ::testing::ValuesIn(testing_support::contentScreens()),
                         [](const auto& info) { return testing_support::testNameOf(info.param); });

// The proof above walks every screen of the content, and many of them play.
TEST(PartialPaint, TheProofWalksEveryScreenAndManyPlay) {
    std::vector<std::string> paths = testing_support::contentScreens();
    ASSERT_GT(paths.size(), 100u);
    int animated = 0;
    for (const auto& path : paths) {
        Courseware c;
        stage::Clip* root = testing_support::openScreen(c, path);
        ASSERT_NE(root, nullptr) << path;
        if (root->totalFrames() > 1) ++animated;
    }
    EXPECT_GT(animated, 40);
}

// Still screens cost nothing: once the lesson menu and the contents menus have settled, no tick
// asks for a paint. The shell's loading indicator lies hidden over them, and hidden elements
// neither play nor repaint.
TEST(StillScreens, AskForNoPaintOnceSettled) {
    for (const char* path : {"menu", "menu/lession1/caidan", "menu/lession9/caidan", "menu/lession24/caidan"}) {
        Courseware c;
        ASSERT_NE(testing_support::openScreen(c, path), nullptr) << path;
        c.advance(5000);
        c.render();
        int asked = 0;
        for (int i = 0; i < 96; ++i) {
            c.advance(1000.0 / 24);
            if (c.stage->needsPaint()) ++asked;
            c.stage->takeDirtyRect();
        }
        EXPECT_EQ(asked, 0) << path;
    }
}

TEST(StillScreens, AHiddenClipStandsStillAndPlaysOnWhenShown) {
    // The shell's loading indicator: its spinner turns by the indicator's keys.
    Courseware c;
    c.startShell();
    auto* loader = dynamic_cast<stage::Clip*>(c.find("loaderMc"));
    ASSERT_NE(loader, nullptr);
    stage::Element* spin = loader->find("spin");
    ASSERT_NE(spin, nullptr);
    c.advance(1000);  // the cover has completed: the indicator is hidden
    ASSERT_FALSE(loader->visible());
    int frame = loader->currentFrame();
    double turn = spin->rotation();
    c.stage->takeDirtyRect();
    c.ticks(10);
    EXPECT_EQ(loader->currentFrame(), frame);
    EXPECT_EQ(spin->rotation(), turn);
    loader->setVisible(true);
    c.stage->takeDirtyRect();
    c.ticks(3);
    EXPECT_NE(loader->currentFrame(), frame) << "shown, it plays on";
    EXPECT_NE(spin->rotation(), turn);
    EXPECT_TRUE(c.stage->needsPaint());
}

// A playing clip repaints what changed between two frames, not its whole box: the cover's root
// plays on while only its button pulses.
TEST(PartialPaint, ThePulsingButtonOfTheCoverRepaintsOnlyItself) {
    Courseware c;
    stage::Clip* cover = testing_support::openScreen(c, "face");
    ASSERT_NE(cover, nullptr);
    stage::Element* button = cover->find("_menu");
    ASSERT_NE(button, nullptr);
    c.move({20, 700});
    c.advance(1000);
    c.render();
    int repainted = 0;
    for (int i = 0; i < 24; ++i) {
        c.ticks(1);
        QRectF dirty = c.stage->takeDirtyRect();
        if (dirty.isEmpty()) continue;
        ++repainted;
        QRectF around = button->bounds(nullptr).adjusted(-24, -24, 24, 24);
        EXPECT_TRUE(around.contains(dirty)) << "frame " << i << ": " << dirty.x() << "," << dirty.y() << " " << dirty.width() << "x" << dirty.height();
    }
    EXPECT_GT(repainted, 12) << "the button pulses";
}

// In the window a new screen ticks on the shell's ticks: one wake-up a frame serves both.
TEST(StillScreens, InTheWindowAScreenTicksWithTheShell) {
    Courseware c;
    c.stage->shareTicks = true;
    c.startShell();
    c.advance(13);  // any moment between two ticks
    stage::SceneInstance* shell = c.top()->content();
    ASSERT_NE(shell, nullptr);
    c.shell()->menuLoader();
    c.settle();
    stage::Clip* menu = c.screenRoot();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->scene(), shell);
    double step = 1000.0 / 24;
    double apart = std::fmod(menu->scene()->nextTickAt - shell->nextTickAt + step, step);
    EXPECT_TRUE(apart < 1e-6 || step - apart < 1e-6) << apart;
    EXPECT_GT(menu->scene()->nextTickAt, c.stage->now());
    EXPECT_LE(menu->scene()->nextTickAt, c.stage->now() + step);
}

namespace {
double areaOf(const std::vector<QRectF>& region) {
    double a = 0;
    for (const QRectF& r : region) a += r.width() * r.height();
    return a;
}
QRectF boxOf(const std::vector<QRectF>& region) {
    QRectF b;
    for (const QRectF& r : region) b = b.isNull() ? r : b.united(r);
    return b;
}
}  // namespace

// Changes far apart repaint their own areas: on a line matching screen, a press lights an item in
// one column while the partner column's light goes and a line is drawn between them; the region
// is a few rectangles around those, not the box that holds them all.
TEST(PartialPaint, ChangesFarApartRepaintOnlyTheirOwnAreas) {
    for (const char* path : {"menu/lession6/tiandi2", "menu/lession16/tiandi2"}) {
        Courseware c;
        ASSERT_NE(testing_support::openScreen(c, path), nullptr) << path;
        c.advance(2000);
        c.render();
        for (const char* item : {"nc1", "mc1", "mc2", "nc3"}) {
            c.click(c.centre(item));
            c.ticks(1);
            std::vector<QRectF> region = c.stage->takeDirtyRegion();
            QRectF box = boxOf(region);
            EXPECT_LE(region.size(), stage::Stage::kDirtyRects) << path << " " << item;
            EXPECT_LT(areaOf(region), 0.75 * box.width() * box.height()) << path << " " << item;
        }
    }
}

// What a child does on the busiest screens, frame by frame, painted as the window paints: joins on
// the line matching screens (each lights an item, draws a line across the others, and takes the
// lights off), copies made and dragged over each other on the toy board (and over a pile, where
// most of each copy lies hidden), and the toy panel scrolled under its mask. Each frame equals a
// full paint that skips nothing.
TEST(PartialPaint, ChildsPlayOnTheBusiestScreensEqualsAFullPaint) {
    auto frames = [](TwoStages& s, const std::string& what, int& painted) {
        s.advance(1000.0 / 24);
        std::string differs = s.paintAndCompare();
        ++painted;
        EXPECT_EQ(differs, "") << what;
        return differs.empty();
    };
    int painted = 0;
    for (const char* path : {"menu/lession6/tiandi2", "menu/lession16/tiandi2"}) {
        TwoStages s(path);
        ASSERT_NE(s.root, nullptr) << path;
        for (int k : {1, 5, 2, 8, 3}) {
            for (const char* side : {"mc", "nc"}) {
                std::string item = side + std::to_string(k);
                s.click(s.partial.centre(item));
                if (!frames(s, std::string(path) + " " + item, painted)) return;
            }
        }
    }
    {
        TwoStages s("menu/lession2/ketang2");
        s.click(s.partial.centre("btnMenu"));
        for (int k = 0; k < 25; k += 3) {
            QPointF from = s.partial.centre("btn" + std::to_string(k)), to(200 + k * 17, 170 + (k % 5) * 60);
            s.move(from);
            s.press(from);
            for (int i = 1; i <= 4; ++i) {
                s.move(from + (to - from) * (i / 4.0));
                if (!frames(s, "ketang2 copy of btn" + std::to_string(k), painted)) return;
            }
            s.release(to);
        }
        // A pile: copies dropped nearly on each other, each hiding most of those under it, and one
        // dragged across the pile and off it again.
        for (int k = 0; k < 10; ++k) {
            const char* toy = k < 9 ? std::array{"btn1", "btn2", "btn4"}[k % 3] : "btn0";
            QPointF from = s.partial.centre(toy), to(520 + k * 5, 380 + k * 3);
            s.move(from);
            s.press(from);
            for (int i = 1; i <= 2; ++i) {
                s.move(from + (to - from) * (i / 2.0));
                if (!frames(s, std::string("ketang2 pile, copy ") + std::to_string(k), painted)) return;
            }
            if (k < 9) s.release(to);
        }
        for (int i = 1; i <= 8; ++i) {
            s.move(QPointF(565 - i * 40, 407 + i * 10));
            if (!frames(s, "ketang2 copy dragged across the pile, step " + std::to_string(i), painted)) return;
        }
    }
    {
        TwoStages s("menu/lession11/ketang2");
        s.click(s.partial.centre("btnMenu"));
        QPointF surface(1049, 400);
        s.move(surface);
        s.press(surface);
        for (int i = 0; i < 24; ++i) {
            s.move(QPointF(surface.x(), surface.y() + (i < 12 ? -i : i - 24) * 13));
            if (!frames(s, "panel scroll step " + std::to_string(i), painted)) return;
        }
    }
    EXPECT_GE(painted, 80);
}
