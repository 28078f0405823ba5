// What every screen kind stands on: connections that undo a wiring, handles that outlive their
// element, the effects and ink of the stage as they paint, the random sources, checked screen
// data, and the copy rules and cell reading of the fill-in machinery on real content.
#include <QFile>
#include <QPainter>

#include "screens/common/copies.h"
#include "screens/common/follow.h"
#include "screens/common/pieces.h"
#include "screens/fillin/tilefill.h"
#include "tests/support.h"

using namespace stage;

namespace {

// A screen kind that does nothing. Blank registers it as "plain" and the timeline fixture's test
// as "demo", so a scene can start with no screen logic interfering with what a test measures.
struct Plain : Screen {
    using Screen::Screen;
    void setup() override {}
};

// A stage with one empty scene on it, for elements made by code.
struct Blank : Headless {
    // The base must come first: it takes the registration that start() later needs to find the
    // class "plain", and it supplies the library and stage used in the body. The definition is
    // parsed from one line of text, and the instance's root joins the stage after the instance has
    // started, above the holder added before it.
    Blank() : Headless([](Registry& r) { r.addScreen("plain", screenFactory<Plain>()); }, testing_support::fixtureDir()) {
        std::string err;
        def = library->parseScene("scene fps=24 class=plain bg=#FFFFFF\n", "blank.scene", "blank", err);
        holder = std::make_shared<Holder>(*stage);
        stage->root().addChild(holder);
        inst = std::make_unique<SceneInstance>(*stage, def);
        inst->start(registry, err);
        stage->root().addChild(inst->rootPtr());
    }
    // Takes the root out of the stage's tree and then tells the stage that the instance is over.
    // Both calls have to be here: members are destroyed after this body and the Headless base
    // after them, so the instance and the stage are both still alive at this point.
    ~Blank() {
        inst->rootPtr()->removeFromParent();
        stage->endInstance(inst.get());
    }
    Clip& root() { return inst->root(); }
    // Puts an element made by code into the blank scene and hands it back, so that a test can go
    // on setting it up. The element is told its scene before it joins the tree, so it is never a
    // child of the root without one.
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> e) {
        e->setScene(inst.get());
        root().addChild(e);
        return e;
    }
    // The rectangle goes into the path itself and the element's position is left alone, so the
    // numbers a test passes are also the window coordinates it later clicks and samples.
    std::shared_ptr<Shape> rect(QRectF r, QColor fill) {
        QPainterPath p;
        p.addRect(r);
        Style st;
        st.fill = fill;
        auto e = add(std::make_shared<Shape>(p, st));
        e->setName("shape" + std::to_string(++shapes));
        return e;
    }
    // Counts the rectangles made so far. It is raised before use, so the names run shape1, shape2
    // and so on, and no two rectangles of one Blank share a name.
    int shapes = 0;
    std::shared_ptr<const SceneDef> def;
    std::shared_ptr<Holder> holder;
    std::unique_ptr<SceneInstance> inst;
};

QColor at(const QImage& img, QPointF p) { return img.pixelColor(p.toPoint()); }

// Compares red, green and blue one by one and leaves alpha out. The tolerance absorbs rounding
// from blending and smoothed edges; tests that mix colours pass a wider one.
bool near(QColor a, QColor b, int tol = 8) {
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol;
}

}  // namespace

// ---- Connections -----------------------------------------------------------------------------

TEST(Connections, DisconnectInsideTheirOwnDispatchAndAfterTheListHasGone) {
    std::vector<std::string> ran;
    // Declared empty ahead of the first handler, which captures it by reference, and filled in
    // once the second handler is connected. The handler reads it during dispatch, when it already
    // holds the real connection.
    Connection second;
    // Held by pointer so that the test can destroy the list while a connection to it is still
    // around.
    auto list = std::make_unique<HandlerList<int>>();
    Connection first = list->connect([&](int v) {
        ran.push_back("first " + std::to_string(v));
        first.disconnect();   // itself
        second.disconnect();  // one that has not run yet in this dispatch
        // The returned connection is thrown away, yet the handler is expected to run on the second
        // dispatch: letting go of a Connection does not undo the wiring, calling disconnect()
        // does.
        list->connect([&](int) { ran.push_back("late"); });  // waits for the next dispatch
    });
    second = list->connect([&](int) { ran.push_back("second"); });
    // The first handler runs, removes itself and the second, and adds the late one, so this
    // dispatch records "first 1" alone. The second dispatch then finds just the late handler.
    list->dispatch(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first 1"}));
    EXPECT_FALSE(first.connected());
    list->dispatch(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"first 1", "late"}));
    Connection late = list->connect([](int) {});
    list.reset();
    late.disconnect();  // the list is gone: nothing happens
    EXPECT_FALSE(late.connected());
}

TEST(Connections, EveryWiringOfTheStageUndoes) {
    Blank b;
    auto box = b.rect(QRectF(100, 100, 100, 100), Qt::blue);
    int clicks = 0, frames = 0, moves = 0, timers = 0;
    Connection click = box->on(PointerType::Click, [&](PointerEvent&) { ++clicks; });
    Connection frame = b.inst->onEnterFrame([&] { ++frames; });
    Connection window = b.inst->onWindow(PointerType::Move, [&](PointerEvent&) { ++moves; });
    // Set at 100 ms so that it is still pending when the 50 ms below have passed. It is cancelled
    // then, and the later 200 ms run well past the time it was due.
    Connection timer = b.inst->setTimeout(100, [&] { ++timers; });
    b.click({150, 150});
    b.move({10, 10});
    // A frame at 24 a second lasts about 41.7 ms, so 50 ms is enough for at least one frame
    // handler call.
    b.advance(50);
    EXPECT_EQ(clicks, 1);
    EXPECT_GE(moves, 1);
    EXPECT_GT(frames, 0);
    for (Connection* c : {&click, &frame, &window, &timer}) c->disconnect();
    // The number of moves and frames so far depends on how the stage is driven, so the counts are
    // remembered and compared instead of being written out as fixed numbers.
    int framesBefore = frames, movesBefore = moves;
    b.click({150, 150});
    b.move({20, 20});
    b.advance(200);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(moves, movesBefore);
    EXPECT_EQ(frames, framesBefore);
    EXPECT_EQ(timers, 0) << "a cancelled timer never fires";
    EXPECT_FALSE(box->hasHandlers(PointerType::Click));
    // A one-shot timer reads disconnected once it has fired.
    Connection once = b.inst->setTimeout(10, [&] { ++timers; });
    // Runs past the 10 ms due time. The count was still 0 after the cancelled timer, so the 1
    // expected next can come from this timer alone.
    b.advance(20);
    EXPECT_EQ(timers, 1);
    EXPECT_FALSE(once.connected());
}

// ---- Handles ---------------------------------------------------------------------------------

TEST(Handles, ReadNullOnceTheirElementsFrameIsGone) {
    Headless h([](Registry& r) { r.addScreen("demo", screenFactory<Plain>()); }, testing_support::fixtureDir());
    h.load("timeline");
    ASSERT_NE(h.top()->contentRoot(), nullptr);
    ASSERT_NE(h.top()->contentRoot()->find("anim"), nullptr);
    // The cast is unchecked: it relies on "anim" being a clip in the fixture, and the asserts
    // above prove merely that the element exists.
    auto& anim = static_cast<Clip&>(*h.top()->contentRoot()->find("anim"));
    // One tick brings the movie to frame 2, where the box begins. The four ticks further down
    // bring it to frame 6, the first frame past the box's span.
    h.ticks(1, 10);
    ASSERT_NE(anim.child("box"), nullptr);
    // A handle watches its element without keeping it alive, which is why it can read null as soon
    // as the timeline drops the box.
    Handle<> box(anim.child("box"));
    EXPECT_EQ(box.get(), anim.child("box"));
    h.ticks(4, 10);  // frame 6: the box spans frames 2 to 5 only
    EXPECT_EQ(anim.child("box"), nullptr);
    EXPECT_EQ(box.get(), nullptr);
    anim.gotoAndStop(3);  // a new box is built; the old handle does not come back to life
    ASSERT_NE(anim.child("box"), nullptr);
    EXPECT_EQ(box.get(), nullptr);
    Handle<> root(h.top()->contentRoot());
    h.top()->unload();
    EXPECT_EQ(root.get(), nullptr) << "an unloaded scene's elements are gone";
}

// ---- Effects and drawing as they paint ----------------------------------------------------------

TEST(Effects, TintPaintsEveryPixelInItsColourAndKeepsOpacity) {
    Blank b;
    auto box = b.rect(QRectF(100, 100, 80, 80), QColor(0x3D, 0x8B, 0xE0));
    box->setAlpha(0.5);
    // The first four numbers multiply red, green, blue and alpha, and the last four are added. The
    // fill's own colour is multiplied by 0 and replaced by 255, 255, 0, while alpha is kept at 1
    // times its value, so the opacity of 0.5 still applies.
    box->setTint(Tint{0, 0, 0, 1, 255, 255, 0, 0});  // yellow
    QImage img = b.render();
    QColor c = at(img, {140, 140});
    // Half-opaque yellow over white.
    EXPECT_TRUE(near(c, QColor(255, 255, 128), 12)) << c.name().toStdString();
    box->setTint(std::nullopt);
    // Without the tint the fill is again half-blended with white: red is (61 + 255) / 2 = 158, or
    // 0x9E, green (139 + 255) / 2 = 197, or 0xC5, and blue about 240, or 0xF0.
    EXPECT_TRUE(near(at(b.render(), {140, 140}), QColor(0x9E, 0xC5, 0xF0), 12));
}

TEST(Effects, AMaskSetFromCodeClipsPaintAndPointer) {
    Blank b;
    auto art = b.rect(QRectF(100, 100, 200, 100), Qt::red);
    auto area = b.rect(QRectF(100, 100, 100, 100), Qt::black);
    // The art spans x 100 to 300 and the mask x 100 to 200, so (150, 150) lies in both and (250,
    // 150) in the art alone. The black area was added after the art and would cover it, so red at
    // (150, 150) also shows that an element in use as a mask is not painted itself.
    art->setMask(area.get());
    int presses = 0;
    art->on(PointerType::Press, [&](PointerEvent&) { ++presses; });
    QImage img = b.render();
    EXPECT_TRUE(near(at(img, {150, 150}), Qt::red));
    EXPECT_TRUE(near(at(img, {250, 150}), Qt::white)) << "outside the mask nothing shows";
    b.press({250, 150});
    b.release({250, 150});
    EXPECT_EQ(presses, 0);
    b.press({150, 150});
    EXPECT_EQ(presses, 1);
    art->setMask(nullptr);
    EXPECT_TRUE(near(at(b.render(), {250, 150}), Qt::red));
    EXPECT_TRUE(near(at(b.render(), {150, 150}), Qt::black)) << "the area is drawn again once it masks nothing";
}

TEST(Effects, PositiveRotationTurnsClockwiseOnTheScreen) {
    Blank b;
    // A bar from the origin to the right: turned by 90 degrees it points down.
    QPainterPath bar;
    // The bar starts at the element's origin, which is the point it turns about. Its far end
    // therefore tells the direction of the turn.
    bar.addRect(QRectF(0, -5, 100, 10));
    Style st;
    st.fill = QColor(Qt::darkGreen);
    auto e = b.add(std::make_shared<Shape>(bar, st));
    e->setPos(400, 300);
    // With y growing downwards, 90 degrees takes a local point (80, 0) to (0, 80), which from the
    // position (400, 300) is (400, 380). The bar's x range of 0 to 100 becomes y 300 to 400, as
    // the bounds below confirm.
    e->setRotation(90);
    QImage img = b.render();
    EXPECT_TRUE(near(at(img, {400, 380}), Qt::darkGreen)) << "below the origin";
    EXPECT_TRUE(near(at(img, {480, 300}), Qt::white)) << "no longer to the right";
    EXPECT_TRUE(near(at(img, {400, 220}), Qt::white)) << "not above";
    QRectF box = e->bounds(nullptr);
    EXPECT_NEAR(box.top(), 300, 0.5);
    EXPECT_NEAR(box.bottom(), 400, 0.5);
}

TEST(Effects, GlowShowsAroundAndGoesWhenRemoved) {
    Blank b;
    auto box = b.rect(QRectF(300, 300, 60, 60), Qt::black);
    Glow g;
    box->setGlow(g);
    QImage img = b.render();
    // Five pixels left of the box, whose edge is at x 300. The background is white, with green at
    // 255, so a low green beside a high red can come from the halo and not from the bare
    // background.
    QColor halo = at(img, {295, 330});
    EXPECT_GT(halo.red(), 200);
    EXPECT_LT(halo.green(), 200) << "a red halo beside the element";
    EXPECT_TRUE(near(at(img, {330, 330}), Qt::black)) << "the element itself stays visible";
    box->setGlow(std::nullopt);
    EXPECT_TRUE(near(at(b.render(), {295, 330}), Qt::white));
}

TEST(Ink, ColourAndWidthAtADrawnPointInEveryForm) {
    struct Case {
        const char* name;
        int segments;  // a few: painted as lines; many: painted from raster tiles
        int width, height;
    };
    for (const Case& c : {Case{"lines", 1, 1280, 720}, Case{"tiles", 200, 1280, 720}, Case{"tiles at 1080", 200, 1920, 1080}}) {
        SCOPED_TRACE(c.name);
        Blank b;
        auto ink = b.add(std::make_shared<Ink>());
        ink->lineStyle(12, QColor(0x00, 0x9A, 0xFF));
        ink->moveTo({100, 400});
        // The same line from x 100 to 1000 is cut into as many pieces as the case asks for, so one
        // set of expected pixels holds for both ways of painting.
        for (int k = 1; k <= c.segments; ++k) ink->lineTo({100 + 900.0 * k / c.segments, 400});
        // A new style applies to what is drawn from here on; the thick line already laid must keep
        // its blue and its width of 12.
        ink->lineStyle(3, QColor(0xFF, 0x00, 0x00));
        ink->moveTo({600, 100});
        ink->lineTo({600, 300});
        // The stage is 1280 wide, so at 1920 the factor is 1.5 and each sampled point is scaled
        // with it. The hit tests below stay in stage coordinates, whatever the size of the
        // rendered image.
        double s = c.width / 1280.0;
        QImage img = b.render(c.width, c.height);
        EXPECT_TRUE(near(at(img, QPointF(500, 400) * s), QColor(0x00, 0x9A, 0xFF))) << "on the thick line";
        // The line is 12 wide around y 400 and so reaches from 394 to 406: 405 is still ink and
        // 409 is past it.
        EXPECT_TRUE(near(at(img, QPointF(500, 405) * s), QColor(0x00, 0x9A, 0xFF))) << "within half its width";
        EXPECT_TRUE(near(at(img, QPointF(500, 409) * s), Qt::white)) << "past half its width";
        EXPECT_TRUE(near(at(img, QPointF(600, 200) * s), Qt::red, 40)) << "the thin line keeps its own colour";
        EXPECT_TRUE(near(at(img, QPointF(604, 200) * s), Qt::white));
        // It takes the pointer where ink lies, and only there.
        EXPECT_EQ(b.stage->hitTest({500, 404}), ink.get());
        EXPECT_EQ(b.stage->hitTest({500, 420}), nullptr);
    }
}

TEST(Ink, PointsFarOffTheWindowOrNotANumberKeepTheRasterDefinedAndSmall) {
    // Ink at any coordinates rasters, paints and takes the pointer without undefined conversions
    // (the sanitizer run checks) and in bounded time and memory: far-off ink makes no tiles.
    Blank b;
    auto ink = b.add(std::make_shared<Ink>());
    ink->lineStyle(6, Qt::black);
    ink->moveTo({100, 100});
    for (int k = 1; k <= 60; ++k) ink->lineTo({100 + 10.0 * k, 100});  // past the vector limit: rastered
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ink->lineTo({nan, 5});
    ink->lineTo({1e12, -1e12});
    ink->moveTo({-1e15, 300});
    // A move to a point that is not a number must not spoil the stroke after it: the next line is
    // still expected to cross the window at y 300.
    ink->moveTo({5, nan});
    ink->lineTo({1e15, 300});  // across the window
    for (QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
        double s = size.width() / 1280.0;
        QImage img = b.render(size.width(), size.height());
        EXPECT_TRUE(near(at(img, QPointF(300, 100) * s), Qt::black));
        EXPECT_TRUE(near(at(img, QPointF(640, 300) * s), Qt::black)) << "the long line shows where it crosses";
        EXPECT_TRUE(near(at(img, QPointF(640, 500) * s), Qt::white));
    }
    EXPECT_EQ(b.stage->hitTest({300, 100}), ink.get());
    EXPECT_EQ(b.stage->hitTest({640, 300}), ink.get());
    EXPECT_EQ(b.stage->hitTest({640, 500}), nullptr);
    // Each long stroke rasters at most the tiles of 16384 device pixels either way of the origin.
    EXPECT_LT(ink->rasterBytes(), size_t{2 * 2 * 257} * Ink::kTile * Ink::kTile * 4);
}

TEST(Ink, ASegmentRepaintsOnlyItsOwnBoxAndControlsStayReachable) {
    Blank b;
    auto ink = b.add(std::make_shared<Ink>());
    ink->lineStyle(4, Qt::black);
    ink->moveTo({100, 100});
    // The remainders scatter the points over x 100 to 1099 and y 100 to 599 in the same way on
    // each run. This gives plenty of old ink across the window, which a careless repaint would
    // include.
    for (int k = 0; k < 300; ++k) ink->lineTo(QPointF(100 + (k * 37) % 1000, 100 + (k * 23) % 500));
    b.render();
    // Rendering and then taking the dirty area empties what the scattered strokes left behind, so
    // the next take reports the new segment alone.
    b.stage->takeDirtyRect();
    ink->moveTo({600, 300});
    ink->lineTo({610, 305});
    QRectF dirty = b.stage->takeDirtyRect();
    // The segment is 10 by 5 and its pen 4 wide, so its box is about 14 by 9. The limit of 30
    // leaves room for a margin but not for older strokes.
    EXPECT_LT(dirty.width(), 30);
    EXPECT_LT(dirty.height(), 30);
    EXPECT_TRUE(dirty.contains(QPointF(605, 302)));
    // A control under the ink still gets the press where the ink lets it through.
    auto button = b.rect(QRectF(590, 290, 40, 30), Qt::green);
    // The button was added after the ink and lies above it, so the ink has to be raised first;
    // otherwise the button would get the hit without any letting through.
    b.root().raiseToTop(ink.get());
    EXPECT_EQ(b.stage->hitTest({605, 302}), ink.get());
    ink->letThrough(*button);
    EXPECT_EQ(b.stage->hitTest({605, 302}), button.get());
    // Clearing must drop the painted tiles along with the segments, or old ink would keep its
    // memory and could still show.
    ink->clear();
    EXPECT_EQ(ink->segments(), 0u);
    EXPECT_EQ(ink->rasterBytes(), 0u);
}

// ---- Random sources --------------------------------------------------------------------------

TEST(Random, SeededSourceRepeatsPerSeedAndStaysInRange) {
    // Two sources share a seed and must agree exactly at each step, since a test that repeats a
    // shuffle depends on it. The third has another seed and need differ just once in the thousand
    // draws.
    SeededRandom a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        double x = a.next();
        EXPECT_EQ(x, b.next());
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
        if (x != c.next()) differs = true;
    }
    EXPECT_TRUE(differs);
    FixedRandom f({0.2, 1.0});
    EXPECT_EQ(f.next(), 0.2);
    // Code that turns a draw into an index by multiplying by n and cutting off the fraction would
    // reach n, one past the last item, if a draw could be 1.
    EXPECT_LT(f.next(), 1.0) << "a fixed 1 still reads below 1";
}

// ---- Screen data -----------------------------------------------------------------------------

TEST(ScreenData, TheSchemaNamesFileLineAndWhatIsWrong) {
    struct Case {
        const char* data;
        const char* message;
    };
    std::vector<Case> cases = {
        {"frame slot=tiandi\n tiles 1000000000\n", "argument 1 of 'tiles' should lie between 0 and 200"},
        {"frame slot=tiandi\n cells rows=a count=-1\n", "'count' of 'cells' should lie between 0 and 200"},
        {"frame slot=tiandi\n cels rows=a count=2\n", "reads no data line 'cels'"},
        {"frame slot=tiandi\n cells rows=a count=2 sclae=2\n", "'cells' has no property 'sclae'"},
        {"frame slot=tiandi\n copies 4-2 limit=2\n", "should run from the lower index to the higher"},
        {"frame slot=tiandi\n copies limit=2 scale=0\n", "'scale' of 'copies' should lie between"},
        {"frame slot=elsewhere\n", "'slot' of 'frame' should be one of"},
        {"frame slot=tiandi\n frame slot=tiandi\n", "'frame' is given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // Each case is sound as text and breaks one rule of this schema, so parsing has to succeed
        // below and the complaint must come from the check.
        DataSchema schema = courseware::TileFillScreen::schema().checks();
        std::vector<Node> nodes;
        ParseError err;
        ASSERT_TRUE(parseNodes(std::string("data {\n ") + c.data + "}\n", "x.scene", nodes, err));
        auto problems = schema.check(nodes[0], "x.scene");
        // This has to stop the test when nothing was found, because the lines after it read the
        // first problem.
        ASSERT_FALSE(problems.empty());
        EXPECT_NE(problems[0].find(c.message), std::string::npos) << problems[0];
        // A search from the back limited to position 0 asks whether the message starts with the
        // text.
        EXPECT_EQ(problems[0].rfind("x.scene:", 0), 0u) << "names the file and line";
    }
}

TEST(ScreenData, ASceneWhoseDataDoesNotFitDoesNotStart) {
    testing_support::Courseware c;
    std::string err;
    auto def = c.library->parseScene(
        "scene class=grid\ndata {\n frame slot=tiandi\n tiles 3\n cells rows=a count=2\n copies limit=0\n}\n",
        "bad.scene", "bad", err);
    ASSERT_NE(def, nullptr) << err;
    SceneInstance inst(*c.stage, def);
    // The text parses, so a definition exists; the data is held against the kind's schema at the
    // start. The bad copies line is the sixth of the text, counting the scene line as the first,
    // which is the number the error must carry.
    EXPECT_FALSE(inst.start(c.registry, err));
    EXPECT_NE(err.find("bad.scene:6:"), std::string::npos) << err;
    EXPECT_EQ(inst.screen(), nullptr);
}

// Every example of the scene format document marked `scene` parses and its data fits its kind.
TEST(ScreenData, TheFormatDocumentsExamplesFitTheirKinds) {
    QFile f(QString::fromStdString(stage::defaultContentDir()) + "/../docs/scene-format.md");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    std::string doc = f.readAll().toStdString();
    testing_support::Courseware c;
    int examples = 0;
    const std::string fence = "```scene\n";
    // Each round looks for the next opening fence, takes the text up to the closing one, and goes
    // on one character past the opening it has just handled.
    for (size_t at = doc.find(fence); at != std::string::npos; at = doc.find(fence, at + 1)) {
        size_t end = doc.find("```", at + fence.size());
        std::string text = doc.substr(at + fence.size(), end - at - fence.size());
        std::string err;
        auto def = c.library->parseScene(text, "example.scene", "example", err);
        ASSERT_NE(def, nullptr) << err << "\n" << text;
        const DataSchema* schema = c.registry.schema(def->cls);
        ASSERT_NE(schema, nullptr) << def->cls;
        auto problems = schema->check(def->data, "example.scene");
        // The first problem is read only when the expectation fails, and then there is at least
        // one, so an empty list is not indexed.
        EXPECT_TRUE(problems.empty()) << problems[0];
        ++examples;
    }
    // Without this the test would pass on a document in which no marked example is found, since
    // the loop would not run at all.
    EXPECT_GE(examples, 2);
}

TEST(ScreenData, CopyRulesByIndexRange) {
    // The rule given here is the table's default, used at index 23 below. Index 5 lies both in 0
    // to 8 and in the single-index range added last, so it gets a limit of 7 while its neighbours
    // keep 2.
    courseware::CopyTable t(courseware::CopyRule{1, 1, true});
    t.add(0, 8, {2, 3, true});
    t.add(9, 18, {1, 3, true});
    t.add(19, 22, {10, 1.3, false});
    t.add(5, 5, {7, 2, false});  // a later line wins where ranges overlap
    EXPECT_EQ(t.at(0).limit, 2);
    EXPECT_EQ(t.at(5).limit, 7);
    EXPECT_EQ(t.at(8).scale, 3);
    EXPECT_EQ(t.at(9).limit, 1);
    EXPECT_FALSE(t.at(22).label);
    EXPECT_EQ(t.at(23).limit, 1) << "outside every range: the default";
}

// The `copies` lines read through their shared schema: what a line leaves out comes from the lines
// without a range wherever they stand, then from the kind's own default rule.
TEST(ScreenData, CopyLinesGiveTheirTableWhereverTheDefaultStands) {
    // Take "copies 0-8 label=yes" followed by "copies limit=2 scale=3" with a kind default that
    // shows no label. Index 4 gets the label from its own range, and limit 2 and scale 3 from the
    // line without one. Index 9 is outside the range, so its label falls back to the kind's
    // default of none.
    struct Case {
        const char* lines;
        courseware::CopyRule kindDefault;
        int index;
        courseware::CopyRule want;
    } cases[] = {
        {"", {1, 1, true}, 7, {1, 1, true}},
        {"", {1, 1, false}, 7, {1, 1, false}},
        {"copies limit=5 scale=0.7", {1, 1, true}, 3, {5, 0.7, true}},
        {"copies 0-8 label=yes\ncopies limit=2 scale=3", {1, 1, false}, 4, {2, 3, true}},
        {"copies 0-8 label=yes\ncopies limit=2 scale=3", {1, 1, false}, 9, {2, 3, false}},
        {"copies 0-8 limit=2\ncopies 5 limit=7", {1, 1, true}, 5, {7, 1, true}},
        {"copies 0-8 limit=2\ncopies 5 limit=7", {1, 1, true}, 8, {2, 1, true}},
        {"copies limit=2\ncopies scale=1.3", {1, 1, true}, 0, {2, 1.3, true}},
        {"copies 19 limit=10", {1, 1, true}, 19, {10, 1, true}},
        {"copies 19 limit=10", {1, 1, true}, 18, {1, 1, true}},
    };
    for (const Case& k : cases) {
        std::vector<Node> nodes;
        ParseError err;
        ASSERT_TRUE(parseNodes(std::string("data {\n") + k.lines + "\n}\n", "t.scene", nodes, err)) << err.str();
        EXPECT_TRUE(courseware::CopyTable::schema().checks().problems(nodes[0]).empty()) << k.lines;
        // The same schema that checked the lines now reads them, so a property the check accepts
        // is one the table can use.
        auto t = courseware::CopyTable::of(courseware::CopyTable::schema().read(nodes[0]), k.kindDefault);
        const courseware::CopyRule& r = t.at(k.index);
        EXPECT_EQ(r.limit, k.want.limit) << k.lines << " at " << k.index;
        EXPECT_DOUBLE_EQ(r.scale, k.want.scale) << k.lines << " at " << k.index;
        EXPECT_EQ(r.label, k.want.label) << k.lines << " at " << k.index;
    }
}

// ---- The fill-in machinery on real content ------------------------------------------------------

namespace {
// Lesson 7's first exercise page, opened through the shell: tiles "1".."5", four cells.
courseware::TileFillScreen* lessonSevenFirstPage(testing_support::Courseware& c) {
    // The shell has to show its cover before a page can be opened. The result is null when the
    // page is not a tile fill-in screen, which callers assert against, and it points into the
    // courseware passed in, so it must not outlive it.
    c.startShell();
    c.openPath(7, "tiandi1");
    return c.screen<courseware::TileFillScreen>();
}
}  // namespace

TEST(FillMachinery, ANewCopyIsAtThePointerBeforeItIsFirstPainted) {
    testing_support::Courseware c;
    auto* s = lessonSevenFirstPage(c);
    ASSERT_NE(s, nullptr);
    QPointF tile = c.at("a2");
    c.move(tile);
    c.press(tile);
    // Copies are kept by tile, so index 2 belongs to "a2", and the newest is at the back. No time
    // is advanced between the press and the checks, so the copy must already have been placed by
    // the press itself.
    stage::Element* copy = s->fill()->copies()[2].back().get();
    EXPECT_NEAR(copy->mapToWindow({0, 0}).x(), tile.x(), 1e-9) << "no frame passes with the copy at the layer's origin";
    EXPECT_NEAR(copy->mapToWindow({0, 0}).y(), tile.y(), 1e-9);
    // A release that the copy does not get (off the window) still ends its follow and drops it,
    // at the picture's edge where the pointer left it.
    c.release(QPointF(-40, 300));
    EXPECT_FALSE(s->fill()->following());
    // The release at x -40 is brought back to the picture's edge at 0, while y stays at 300.
    EXPECT_EQ(copy->mapToWindow({0, 0}), QPointF(0, 300));
    c.move(QPointF(700, 500));
    // More than two frames pass, so a copy that still followed the pointer would have moved by
    // now.
    c.advance(100);
    EXPECT_EQ(copy->mapToWindow({0, 0}), QPointF(0, 300)) << "it lies where it was let go";
}

TEST(FillMachinery, ADraggedCopyWhoseReleaseItMissesIsDroppedWhereItLies) {
    testing_support::Courseware c;
    auto* s = lessonSevenFirstPage(c);
    ASSERT_NE(s, nullptr);
    // The target is the cell's origin and not its centre, because a copy is carried with its
    // origin at the pointer.
    QPointF tile = c.at("a2"), cell = c.el("sa1")->mapToWindow({0, 0});
    c.move(tile);
    c.press(tile);
    c.move(cell);
    // Gives the copy a frame to catch up with the pointer before it is let go.
    c.advance(50);
    c.release(cell);
    ASSERT_EQ(s->fill()->cellText(0, 1), "3");
    stage::Element* copy = s->fill()->recordOf(0, 1);
    ASSERT_NE(copy, nullptr);
    // Dragged off the window and released there: the copy never gets the release itself.
    c.move(cell);
    // The cell already holds a copy, so this press picks that one up again as a drag, unlike the
    // press on a tile, which made a new copy.
    c.press(cell);
    // The window is 1280 wide, so x 1300 is outside it.
    c.move(QPointF(1300, 300));
    c.release(QPointF(1300, 300));
    EXPECT_EQ(s->fill()->cellText(0, 1), "99") << "its cell is freed";
    EXPECT_EQ(c.stage->dragged(), nullptr) << "the drag has ended";
    QPointF lies = copy->mapToWindow({0, 0});
    c.move(QPointF(600, 400));
    EXPECT_EQ(copy->mapToWindow({0, 0}), lies) << "moves with the button up move nothing";
}

TEST(FillMachinery, TheCoveredCopyRuleOnARealScreen) {
    testing_support::Courseware c;
    auto* s = lessonSevenFirstPage(c);
    ASSERT_NE(s, nullptr);
    // Drags a new copy of a tile to a cell's origin, with about a frame after the press and after
    // the move for the copy to follow. It does not check that the cell took it, so callers read
    // the cell's text.
    auto dropOn = [&](const std::string& tile, const std::string& cell) {
        c.move(c.at(tile));
        c.press(c.at(tile));
        c.advance(50);
        QPointF to = c.el(cell)->mapToWindow({0, 0});
        c.move(to);
        c.advance(50);
        c.release(to);
    };
    dropOn("a4", "sa0");  // "5"
    // The second copy lies on top of the first, and the cell reads the topmost one. The "5" is
    // covered but not thrown away, which is what lets it count again later.
    dropOn("a3", "sa0");  // "4" over it
    EXPECT_EQ(s->fill()->cellText(0, 0), "4");
    // The child drags the "4" away: the "5" shows on the cell, and the cell reads it.
    QPointF on = c.el("sa0")->mapToWindow({0, 0});
    c.move(on);
    c.press(on);
    c.move(QPointF(640, 600));
    c.release(QPointF(640, 600));
    EXPECT_EQ(s->fill()->cellText(0, 0), "5");
    // Now the cell is judged by what it shows: the "5" is wrong for 13 = 10 + 3.
    EXPECT_FALSE(s->judgeCells());
}

// ---- Feedback movies speak ---------------------------------------------------------------------

TEST(FeedbackMovies, EachSaysItsLineAsItStartsAndAFrameSoundMustExist) {
    testing_support::Courseware c;
    auto* s = lessonSevenFirstPage(c);
    ASSERT_NE(s, nullptr);
    // Starting the shell and opening the page may have logged sounds already; clearing them ties
    // the voice found below to the click on the check mark.
    c.clearSounds();
    c.clickEl("da");  // nothing filled: a wrong-answer movie
    c.advance(100);
    auto log = c.soundLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "play voice"), log.end());
    std::string err;
    auto def = c.library->parseScene("scene fps=24\naction 1 sound cheer\n", "movie.scene", "movie", err);
    // The missing sound is refused while the scene is parsed, so no definition comes back and the
    // mistake shows before the frame is ever played.
    EXPECT_EQ(def, nullptr);
    EXPECT_NE(err.find("plays the sound 'cheer', which the scene does not have"), std::string::npos) << err;
}
