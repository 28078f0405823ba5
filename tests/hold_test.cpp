// What the child holds (tile and toy copies, number cards, pieces, a pen in hand), on the real
// screens through the shell: it acts where the pointer is at a press or release, even when no
// frame has passed since a quick move; and wherever it is let go, in the black bars of a full
// screen or past a window's edge, it comes to rest at least partly on the picture and can be
// taken again.
#include <functional>
#include <optional>

#include "screens/fillin/tilefill.h"
#include "screens/play/panel.h"
#include "screens/play/rings.h"
#include "screens/play/shelf.h"
#include "tests/support.h"

using testing_support::Courseware;

namespace {

constexpr double kFrameMs = 1000.0 / 24 + 1;
const QRectF kStage(0, 0, 1280, 720);

struct Screen : Courseware {
    explicit Screen(const std::string& path) { openScene(path); }
    QPointF origin(const std::string& name) const { return el(name)->mapToWindow(QPointF(0, 0)); }
    const courseware::TileFill& fill() const {
        if (auto* s = screen<courseware::TileFillScreen>()) return *s->fill();
        if (auto* s = screen<courseware::ToyPanelScreen>()) return s->toys().fill();
        return screen<courseware::ToyShelfScreen>()->toys().fill();
    }
    // A point on the picture where a press reaches `e` (or something inside it); null when none.
    std::optional<QPointF> graspOf(const stage::Element& e) const {
        QRectF box = pointerBox(e).intersected(kStage.adjusted(0, 0, -0.01, -0.01));
        for (double y = box.center().y(), dy = 0; dy <= box.height() / 2; dy += 2)
            for (double sy : {1.0, -1.0})
                for (double x = box.center().x(), dx = 0; dx <= box.width() / 2; dx += 2)
                    for (double sx : {1.0, -1.0}) {
                        QPointF p(x + sx * dx, y + sy * dy);
                        for (stage::Element* t = stage->hitTest(p); t; t = t->parent())
                            if (t == &e) return p;
                    }
        return std::nullopt;
    }
};

}  // namespace

// ---- A quick hand: no frame between the move and the press or release -----------------------------

TEST(QuickHand, ATileCopyLandsInTheCellUnderThePointer) {
    enum class Way { MoveThenRelease, ReleaseAtAJump };
    for (Way way : {Way::MoveThenRelease, Way::ReleaseAtAJump}) {
        const char* what = way == Way::MoveThenRelease ? "moved and released in one frame" : "released at a jump";
        Screen c("menu/lession7/tiandi1");
        ASSERT_NE(c.screen<courseware::TileFillScreen>(), nullptr);
        // A new copy, pressed out of its tile after a frame's rest, then the quick hand.
        QPointF tile = c.at("a2"), cell = c.origin("sa1");
        c.move(tile);
        c.advance(kFrameMs);
        c.press(tile);
        c.advance(kFrameMs);
        if (way == Way::MoveThenRelease) c.move(cell);
        c.release(cell);
        EXPECT_EQ(c.fill().cellText(0, 1), "3") << what;
        stage::Element* copy = c.fill().copies()[2].back().get();
        EXPECT_EQ(copy->pos(), c.el("sa1")->pos()) << what << ": the copy snaps onto the cell";
        // The copy taken again from its cell and let go over another in the same way: the drag
        // brings it along before the drop test.
        QPointF next = c.origin("sa3");
        c.move(cell);
        c.advance(kFrameMs);
        c.press(cell);
        if (way == Way::MoveThenRelease) c.move(next);
        c.release(next);
        EXPECT_EQ(c.fill().cellText(0, 1), "99") << what;
        EXPECT_EQ(c.fill().cellText(0, 3), "3") << what;
    }
}

TEST(QuickHand, AToyCopyPressedAndReleasedInOneFrameLeavesItsItem) {
    Screen c("menu/lession11/ketang2");
    ASSERT_NE(c.screen<courseware::ToyPanelScreen>(), nullptr);
    c.clickEl("btnMenu");
    stage::Element* item = c.fill().tile(3);
    QPointF from = c.at(*item), to(520, 330);
    c.move(from);
    c.advance(kFrameMs);
    c.press(from);
    c.move(to);
    c.release(to);
    stage::Element* copy = c.fill().newest();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mapToWindow(QPointF(0, 0)), to) << "the copy lies where the pointer let it go";
    EXPECT_FALSE(c.fill().following());
    EXPECT_FALSE(copy->bounds(nullptr).intersects(item->bounds(nullptr)));
}

TEST(QuickHand, AClickInTheSameFrameAsAMoveCirclesTheRingUnderThePointer) {
    Screen c("menu/lession16/tiandi3");
    auto* s = c.screen<courseware::RingScreen>();
    ASSERT_NE(s, nullptr);
    c.clickEl("mcPen1");
    c.advance(kFrameMs);
    ASSERT_TRUE(s->penFollows());
    // The pen rests at a start point around the ring for a frame; then the hand jumps onto the
    // ring and clicks before the next frame: the pen's picture, drawn where it rested, must not
    // take the click.
    QPointF ring = c.at("quan4");
    int tried = 0;
    for (int i = -5; i <= 5; ++i)
        for (int j = -5; j <= 5; ++j) {
            QPointF start = ring + QPointF(30 * i, 30 * j);
            c.move(start);
            c.advance(kFrameMs);
            c.click(ring);
            ++tried;
            EXPECT_TRUE(s->circled(4)) << "from " << start.x() << "," << start.y();
            c.move(c.at("restart"));
            c.advance(kFrameMs);
            c.click(c.at("restart"));
            ASSERT_FALSE(s->circled(4));
        }
    EXPECT_EQ(tried, 121);
}

// ---- Let go past the picture's edge ------------------------------------------------------------------

namespace {

// A thing the child takes: the scene, what the pointer presses, and the element then held.
struct Thing {
    const char* what;
    const char* path;
    std::function<void(Screen&)> prepare;
    std::function<QPointF(Screen&)> press;
    std::function<stage::Element*(Screen&)> held;
};

const Thing kThings[] = {
    {"the card 9", "menu/lession8/ketang1", [](Screen&) {}, [](Screen& c) { return c.at("a0"); },
     [](Screen& c) { return c.el("a0"); }},
    {"a drag-snap piece", "menu/lession14/ketang1", [](Screen&) {}, [](Screen& c) { return c.at("a1"); },
     [](Screen& c) { return c.el("a1"); }},
    {"a tile copy", "menu/lession7/tiandi1", [](Screen&) {}, [](Screen& c) { return c.at("a0"); },
     [](Screen& c) { return c.fill().newest(); }},
    {"a shelf copy", "menu/lession3/ketang2", [](Screen& c) { c.clickEl("btnMenu"); },
     [](Screen& c) { return c.at(*c.fill().tile(5)); }, [](Screen& c) { return c.fill().newest(); }},
    {"a toy copy", "menu/lession11/ketang2", [](Screen& c) { c.clickEl("btnMenu"); },
     [](Screen& c) { return c.at(*c.fill().tile(1)); }, [](Screen& c) { return c.fill().newest(); }},
};

// Where the hand lets go, in the window's own pixels.
struct Edge {
    const char* what;
    QSize window;
    QPointF release;
};

const Edge kEdges[] = {
    {"the top bar of a 4:3 full screen", {1024, 768}, {512, 30}},
    {"the bottom bar of a 4:3 full screen", {1024, 768}, {300, 760}},
    {"past a window's left edge", {960, 540}, {-100, 270}},
    {"past a window's right edge", {960, 540}, {1060, 100}},
    {"past a window's top edge", {960, 540}, {480, -90}},
    {"past a window's bottom corner", {960, 540}, {-50, 620}},
};

// Presses at a stage point, moves the hand over four frames to a window pixel and lets go there,
// every point passed through the window's letterboxed mapping as the real window does.
void dragToWindowPixel(Screen& c, const stage::Letterbox& box, QPointF from, QPointF pixel) {
    QPointF start(box.ox + from.x() * box.scale, box.oy + from.y() * box.scale);
    c.move(from);
    c.advance(kFrameMs);
    c.press(from);
    for (int i = 1; i <= 4; ++i) {
        c.move(box.toStage(start + (pixel - start) * (i / 4.0)));
        c.advance(kFrameMs);
    }
    c.release(box.toStage(pixel));
}

}  // namespace

TEST(LetGoPastTheEdge, ItRestsOnThePictureAndIsTakenAgain) {
    for (const Thing& t : kThings)
        for (const Edge& e : kEdges) {
            std::string what = std::string(t.what) + ", " + e.what;
            Screen c(t.path);
            ASSERT_NE(c.screenRoot(), nullptr) << what;
            t.prepare(c);
            stage::Letterbox box(*c.stage, e.window);
            ASSERT_FALSE(kStage.contains(box.toStage(e.release))) << what << ": the hand leaves the picture";
            QPointF grab = t.press(c);
            dragToWindowPixel(c, box, grab, e.release);
            stage::Element* held = t.held(c);
            ASSERT_NE(held, nullptr) << what;
            EXPECT_EQ(c.stage->dragged(), nullptr) << what;
            c.move(QPointF(640, 360));
            c.advance(kFrameMs);
            QRectF lies = held->bounds(nullptr);
            EXPECT_TRUE(lies.intersects(kStage)) << what << ": it lies at least partly on the picture";
            std::optional<QPointF> again = c.graspOf(*held);
            ASSERT_TRUE(again.has_value()) << what << ": a press on the picture reaches it";
            c.drag(*again, QPointF(640, 300), 4);
            EXPECT_NE(held->bounds(nullptr), lies) << what << ": taken again";
            EXPECT_TRUE(kStage.contains(held->bounds(nullptr))) << what << ": brought back onto the picture";
        }
}

TEST(LetGoPastTheEdge, BothNinesOfLesson8LetGoInTheBarsStillSolveIt) {
    Screen c("menu/lession8/ketang1");
    auto* s = c.screen<courseware::CardScreen>();
    ASSERT_NE(s, nullptr);
    stage::Letterbox box(*c.stage, QSize(1024, 768));  // 4:3, full screen: bars above and below
    ASSERT_GT(box.oy, 0);
    dragToWindowPixel(c, box, c.at("a0"), QPointF(200, 10));
    dragToWindowPixel(c, box, c.at("a4"), QPointF(800, 766));
    for (const char* card : {"a0", "a4"}) EXPECT_TRUE(c.el(card)->bounds(nullptr).intersects(kStage)) << card;
    ASSERT_TRUE(testing_support::layCards(c, s->cards(), {"9", "5", "8", "7", "9"}));
    c.clickEl("da");
    EXPECT_EQ(s->verdict(), "dui");
}
