// Speed and memory of what a child does: screens reached through the shell, their frames ticked
// and painted at 1920 x 1080 as the window paints them, drawing, dragging, a program's first frame
// and its memory after every screen, each in a process of its own where that matters.
#include <QApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/kinds.h"
#include "shell/shell.h"
#include "stage/headless.h"
#include "stage/window.h"
#include "tests/navigate.h"

namespace {

using testing_support::contentScreens;
using testing_support::openScreen;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

long residentKb() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

// Paints a frame at the image's size as the window paints it: the region that changed onto what
// it showed before, or everything.
void paintFrame(stage::Stage& st, QImage& img, bool everything = false) {
    stage::Letterbox box(st, img.size());
    QRegion dirty;
    for (const QRectF& r : st.takeDirtyRegion()) dirty += box.toDevice(r);
    if (!everything && dirty.isEmpty()) return;
    QPainter p(&img);
    box.paint(st, p, everything ? QRegion() : dirty);
}

// A screen reached through the shell and shown at 1920 x 1080.
struct Screen {
    stage::Headless h{courseware::registerKinds};
    stage::Clip* root;
    QImage img{1920, 1080, QImage::Format_ARGB32_Premultiplied};
    explicit Screen(const std::string& path, const std::string& content = {})
        : h(courseware::registerKinds, content), root(openScreen(h, path)) {
        h.stage->quiet = true;
        paintFrame(*h.stage, img, true);
    }
    double fps() const { return root ? root->scene()->fps() : 24; }
    // One tick of the scene and the frame painted.
    void frame() {
        h.advance(1000.0 / fps());
        paintFrame(*h.stage, img);
    }
};

std::string bigScene(int elements) {
    std::string s = "scene fps=24 bg=#FFF8EC\nsymbol t {\n rect -30 -30 60 60 r=12 fill=#FFFFFF stroke=#3D8BE0 width=3\n"
                    " text txt -30 -30 60 60 text=\"7\" size=30 bold=true\n}\n";
    for (int i = 0; i < elements; ++i) {
        s += "place t name=e" + std::to_string(i) + " x=" + std::to_string(40 + (i % 20) * 60) +
             " y=" + std::to_string(40 + (i / 20) * 44) + "\n";
    }
    return s;
}

void BM_ParseAndInstantiate300(benchmark::State& st) {
    stage::Headless h(courseware::registerKinds);
    std::string text = bigScene(300);
    for (auto _ : st) {
        std::string err;
        auto def = h.library->parseScene(text, "big.scene", "big", err);
        stage::SceneInstance inst(*h.stage, def);
        inst.start(h.registry, err);
        benchmark::DoNotOptimize(inst.root().children().size());
    }
}
BENCHMARK(BM_ParseAndInstantiate300)->Unit(benchmark::kMillisecond);

// Every screen of the content, its whole timeline once and two seconds more: the mean cost of a
// frame (tick plus paint at 1920 x 1080) for each, the worst screen, how many exceed 4 ms, and
// the slowest single frame.
void BM_TickAndPaintEveryScreen(benchmark::State& st) {
    double worst = 0, worstFrame = 0;
    std::string worstName, worstFrameName;
    int over = 0, screens = 0;
    for (auto _ : st) {
        for (const auto& path : contentScreens()) {
            Screen s(path);
            if (!s.root) continue;
            int ticks = s.root->totalFrames() + static_cast<int>(2 * s.fps());
            double total = 0;
            for (int i = 0; i < ticks; ++i) {
                auto t0 = Clock::now();
                s.frame();
                double ms = msSince(t0);
                total += ms;
                if (ms > worstFrame) worstFrame = ms, worstFrameName = path;
            }
            double mean = total / ticks;
            if (mean > worst) worst = mean, worstName = path;
            if (mean > 4) ++over;
            ++screens;
        }
    }
    st.counters["worst_ms"] = worst;
    st.counters["over_4ms"] = over;
    st.counters["screens"] = screens;
    st.counters["slowest_frame_ms"] = worstFrame;
    st.SetLabel("worst: " + worstName + ", slowest frame: " + worstFrameName);
}
BENCHMARK(BM_TickAndPaintEveryScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

// The busiest screens frame by frame (their timelines start again at the end).
void BM_TickAndPaint1080(benchmark::State& st, const char* path) {
    Screen s(path);
    for (auto _ : st) {
        if (s.root->totalFrames() > 1 && s.root->currentFrame() == s.root->totalFrames()) s.root->gotoAndPlay(1);
        s.frame();
    }
}
BENCHMARK_CAPTURE(BM_TickAndPaint1080, story14, "menu/lession14/mofa")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TickAndPaint1080, cover, "face")->Unit(benchmark::kMillisecond);

void BM_FullRepaint1080(benchmark::State& st, const char* path) {
    Screen s(path);
    for (auto _ : st) {
        s.h.stage->markAllDirty();
        paintFrame(*s.h.stage, s.img, true);
    }
}
BENCHMARK_CAPTURE(BM_FullRepaint1080, tiandi9_2, "menu/lession9/tiandi2")->Unit(benchmark::kMillisecond);

// The window's own paint: the stage's widget at 1920 x 1080 repainting through its backing store,
// the regions of a playing story (0) or all of an exercise page (1).
void BM_WindowPaint(benchmark::State& st) {
    bool whole = st.range(0) != 0;
    stage::Headless h(courseware::registerKinds);
    h.stage->quiet = true;
    stage::Clip* root = openScreen(h, whole ? "menu/lession9/tiandi2" : "menu/lession14/mofa");
    stage::StageWidget w(*h.stage);
    w.resize(1920, 1080);
    w.show();
    QCoreApplication::processEvents();  // shown and exposed: from now on a repaint paints at once
    w.repaint();
    h.stage->takeDirtyRect();
    for (auto _ : st) {
        if (whole) {
            w.repaint();
            continue;
        }
        if (root->totalFrames() > 1 && root->currentFrame() == root->totalFrames()) root->gotoAndPlay(1);
        h.advance(1000.0 / root->scene()->fps());
        QRectF dirty = h.stage->takeDirtyRect();
        if (!dirty.isEmpty()) w.repaint(stage::Letterbox(*h.stage, w.size()).toDevice(dirty));
    }
    st.counters["exposed"] = w.windowHandle() && w.windowHandle()->isExposed();
    st.SetLabel(whole ? "all of menu/lession9/tiandi2" : "menu/lession14/mofa playing");
}
BENCHMARK(BM_WindowPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The lesson menu reached through the shell, still: no tick may ask for a paint.
void BM_IdleAsksForNoPaint(benchmark::State& st) {
    Screen s("menu");
    s.h.advance(5000);
    paintFrame(*s.h.stage, s.img, true);
    int paints = 0;
    for (auto _ : st) {
        s.h.advance(1000.0 / 24);
        if (s.h.stage->needsPaint()) ++paints;
        s.h.stage->takeDirtyRect();
    }
    st.counters["paints"] = paints;
}
BENCHMARK(BM_IdleAsksForNoPaint);

// A loaded exercise page with an ink layer on top of its elements, as the pen screens make it,
// optionally masked by a drawing area. The ink already spans `extent` pixels when timing starts.
struct InkedScreen {
    Screen s{"menu/lession7/tiandi1"};
    std::shared_ptr<stage::Ink> ink = std::make_shared<stage::Ink>();
    InkedScreen(double extent, bool masked) {
        stage::Clip& root = *s.root;
        ink->setScene(root.scene());
        root.addChild(ink);
        if (masked) {
            QPainterPath area;
            area.addRoundedRect(QRectF(120, 120, 1040, 480), 40, 40);
            stage::Style style;
            style.fill = QColor(Qt::white);
            auto shape = std::make_shared<stage::Shape>(area, style);
            shape->setScene(root.scene());
            root.addChild(shape);
            ink->setMask(shape.get());
        }
        ink->lineStyle(3, Qt::red);
        // A scribble over the extent: a zigzag of short strokes, as a child draws.
        ink->moveTo({140, 140});
        for (int k = 0; k < 400; ++k) ink->lineTo({140 + std::fmod(k * 37.0, extent), 140 + std::fmod(k * 23.0, extent * 0.45)});
        s.h.advance(1000.0 / 24);
        paintFrame(*s.h.stage, s.img, true);
    }
    // One more segment of the stroke, as a pointer move makes it, and the frame painted.
    void segment(int i) {
        QPointF p(160 + std::fmod(i * 3.0, 120), 160 + std::fmod(i * 2.0, 90));
        ink->lineTo(p);
        paintFrame(*s.h.stage, s.img);
    }
};

void BM_InkSegmentAndPaint(benchmark::State& st) {
    InkedScreen s(static_cast<double>(st.range(0)), st.range(1) != 0);
    int i = 0;
    for (auto _ : st) s.segment(++i);
    st.counters["raster_MB"] = static_cast<double>(s.ink->rasterBytes()) / (1 << 20);
    st.SetLabel(std::string(st.range(1) ? "masked, " : "") + "ink spans " + std::to_string(st.range(0)) + " px");
}
BENCHMARK(BM_InkSegmentAndPaint)->Args({150, 0})->Args({1000, 0})->Args({150, 1})->Args({1000, 1})->Unit(benchmark::kMillisecond);

void BM_InkLongSession(benchmark::State& st) {
    // A long drawing session: 20 000 segments already drawn; one more, painted, and a press's hit test.
    InkedScreen s(1000, false);
    for (int k = 0; k < 20000; ++k) s.ink->lineTo({140 + std::fmod(k * 7.0, 1000), 140 + std::fmod(k * 13.0, 450)});
    paintFrame(*s.s.h.stage, s.s.img, true);
    int i = 0;
    for (auto _ : st) {
        s.segment(++i);
        benchmark::DoNotOptimize(s.s.h.stage->hitTest({600, 300}));
    }
}
BENCHMARK(BM_InkLongSession)->Unit(benchmark::kMillisecond);

void BM_PenDrawingSession(benchmark::State& st) {
    // A child drawing on a pen screen (lesson 1: the masked pen) with the pen in hand, after
    // `range(0)` moves of scribbling: one pointer move (its segment drawn by the pen, the pen
    // following at the frame tick) and the frame painted at 1920 x 1080.
    Screen s("menu/lession1/tiandi1");
    stage::Headless& h = s.h;
    h.clickOn("_pen");
    auto at = [](long k) { return QPointF(200 + std::fmod(k * 37.0, 900), 150 + std::fmod(k * 23.0, 420)); };
    h.move(at(0));
    h.press(at(0));
    for (long k = 1; k <= st.range(0); ++k) h.move(at(k));
    h.advance(1000.0 / 24);
    paintFrame(*h.stage, s.img, true);
    long k = st.range(0);
    for (auto _ : st) {
        h.move(at(++k));
        s.frame();
    }
    h.release(at(k));
}
BENCHMARK(BM_PenDrawingSession)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SixteenLineLayers(benchmark::State& st) {
    // A line matching screen's sixteen line layers with one line each, painted at 1920 x 1080.
    for (auto _ : st) {
        Screen s("menu/lession7/tiandi1");
        long before = residentKb();
        size_t raster = 0;
        std::vector<std::shared_ptr<stage::Ink>> layers;
        for (int k = 0; k < 16; ++k) {
            auto ink = std::make_shared<stage::Ink>();
            ink->setScene(s.root->scene());
            s.root->addChild(ink);
            ink->lineStyle(2, Qt::red);
            ink->moveTo({200, 120 + 30.0 * k});
            ink->lineTo({1080, 600 - 30.0 * k});
            layers.push_back(ink);
        }
        paintFrame(*s.h.stage, s.img);
        for (auto& l : layers) raster += l->rasterBytes();
        st.counters["added_MB"] = (residentKb() - before) / 1024.0;
        st.counters["raster_MB"] = static_cast<double>(raster) / (1 << 20);
    }
}
BENCHMARK(BM_SixteenLineLayers)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every screen asked for through the shell, to its completion and its first paint at 1920 x 1080:
// the slowest and the median of the load (with the screen's set-up) and of the whole.
void BM_LoadEveryScreen(benchmark::State& st) {
    std::vector<double> loads, wholes;
    std::string slowestName;
    for (auto _ : st) {
        for (const auto& path : contentScreens()) {
            if (testing_support::isFeedbackMovie(path) || path == "face") continue;  // not a navigation
            stage::Headless h(courseware::registerKinds);
            h.stage->quiet = true;
            courseware::Shell* shell = testing_support::startShell(h);
            QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
            paintFrame(*h.stage, img, true);
            auto t0 = Clock::now();
            testing_support::askShellFor(*shell, path);
            h.settle();
            loads.push_back(msSince(t0));
            paintFrame(*h.stage, img);
            wholes.push_back(msSince(t0));
            if (wholes.back() >= *std::max_element(wholes.begin(), wholes.end())) slowestName = path;
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    st.counters["load_slowest_ms"] = *std::max_element(loads.begin(), loads.end());
    st.counters["load_median_ms"] = median(loads);
    st.counters["painted_slowest_ms"] = *std::max_element(wholes.begin(), wholes.end());
    st.counters["painted_median_ms"] = median(wholes);
    st.SetLabel("slowest painted: " + slowestName);
}
BENCHMARK(BM_LoadEveryScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_NavigationToCompletion(benchmark::State& st) {
    stage::Headless h(courseware::registerKinds);
    courseware::Shell* shell = testing_support::startShell(h);
    shell->setField(courseware::Field::lessionNum, 10);
    shell->setField(courseware::Field::tiandiID, 2);
    for (auto _ : st) {
        shell->tiandiLoader();
        h.settle();
    }
}
BENCHMARK(BM_NavigationToCompletion)->Unit(benchmark::kMillisecond);

// The pointer drags what it holds: one move event, one tick, one painted frame at 1920 x 1080.
void dragFrames(benchmark::State& st, const char* scene, const char* held) {
    Screen s(scene);
    QPointF at = s.h.centre(held);
    s.h.move(at);
    s.h.press(at);
    paintFrame(*s.h.stage, s.img, true);
    int i = 0;
    for (auto _ : st) {
        ++i;
        s.h.move(QPointF(200 + (i * 37) % 700, 150 + (i * 23) % 400));
        s.frame();
    }
}

// A tile copy follows the pointer.
void BM_DragTileCopy(benchmark::State& st) { dragFrames(st, "menu/lession10/tiandi2", "a0"); }
BENCHMARK(BM_DragTileCopy)->Unit(benchmark::kMillisecond);

void BM_ToyBoardStroke(benchmark::State& st) {
    // Drawing on a toy board with toys on it and the pen in hand: one move over the board (one
    // segment), one tick of the pen's follow, one painted frame at 1920 x 1080.
    Screen s("menu/lession2/ketang2");
    stage::Headless& h = s.h;
    h.clickOn("btnMenu");
    for (int k = 0; k < 25; ++k) {
        QPointF item = h.centre("btn" + std::to_string(k));
        QPointF to(190 + (k % 5) * 110, 160 + (k / 5) * 85);
        h.move(item);
        h.press(item);
        h.advance(1000.0 / 24);
        h.move(to);
        h.release(to);
    }
    h.clickOn("btnMenu");
    h.clickOn("penArea");
    h.move(QPointF(160, 560));
    h.press(QPointF(160, 560));
    paintFrame(*h.stage, s.img, true);
    int i = 0;
    for (auto _ : st) {
        ++i;
        h.move(QPointF(160 + (i * 37) % 580, 130 + (i * 23) % 440));
        s.frame();
    }
}
BENCHMARK(BM_ToyBoardStroke)->Unit(benchmark::kMillisecond);

void BM_ToyPanelScroll(benchmark::State& st) {
    // Scrolling the open toy panel of lesson 11 by its drag surface: one move, one tick, one
    // painted frame at 1920 x 1080.
    Screen s("menu/lession11/ketang2");
    s.h.clickOn("btnMenu");
    QPointF surface(1049, 400);
    s.h.move(surface);
    s.h.press(surface);
    paintFrame(*s.h.stage, s.img, true);
    int i = 0;
    for (auto _ : st) {
        ++i;
        s.h.move(QPointF(surface.x(), surface.y() + ((i / 20) % 2 ? 1 : -1) * (i % 20) * 12));
        s.frame();
    }
}
BENCHMARK(BM_ToyPanelScroll)->Unit(benchmark::kMillisecond);

// A big number card, raised above the screen, is dragged over the others.
void BM_DragCard(benchmark::State& st) { dragFrames(st, "menu/lession6/lian1", "a5"); }
BENCHMARK(BM_DragCard)->Unit(benchmark::kMillisecond);

void BM_MatchLineWithGlow(benchmark::State& st) {
    // A child joins a pair on the eight-pair screen: a click puts the glow on the item (one painted
    // frame at 1920 x 1080), the partner's click draws the line and takes the glow off (another).
    Screen s("menu/lession6/tiandi2");
    int i = 0;
    for (auto _ : st) {
        int k = 1 + i++ % 8;
        s.h.click(s.h.centre("mc" + std::to_string(k)));
        s.frame();
        s.h.click(s.h.centre("nc" + std::to_string(k)));
        s.frame();
    }
}
BENCHMARK(BM_MatchLineWithGlow)->Unit(benchmark::kMillisecond);

void BM_DieRollFrame(benchmark::State& st) {
    // The die tumbles: one tick and one painted frame at 1920 x 1080 per frame of the roll.
    Screen s("menu/lession11/tiandi3");
    for (auto _ : st) {
        st.PauseTiming();
        s.h.advance(1600);  // the last roll has ended
        s.h.click(s.h.centre("touzi"));
        st.ResumeTiming();
        for (int f = 0; f < 10; ++f) s.frame();
    }
}
BENCHMARK(BM_DieRollFrame)->Unit(benchmark::kMillisecond);

// ---- Frame by frame on the busiest screens ------------------------------------------------------

// The time of every frame of a run: the median, the 95th percentile and the worst beside the mean
// that the benchmark reports.
struct FrameTimes {
    std::vector<double> ms;
    template <class F>
    void time(F&& f) {
        auto t0 = Clock::now();
        f();
        ms.push_back(msSince(t0));
    }
    void report(benchmark::State& st) {
        if (ms.empty()) return;
        std::sort(ms.begin(), ms.end());
        st.counters["median_ms"] = ms[ms.size() / 2];
        st.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
        st.counters["max_ms"] = ms.back();
    }
};

// The toy board of lesson 2 with every copy its content allows (109: three of each card, twenty
// of each stick), or `copies` of each toy in a scratch copy of the content whose limits are raised.
struct FullToyBoard {
    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<Screen> s;
    int made = 0;
    explicit FullToyBoard(int copiesEach = 0) {
        if (copiesEach > 0) {
            scratch = std::make_unique<QTemporaryDir>();
            std::string dir = scratch->path().toStdString();
            std::filesystem::copy(stage::defaultContentDir(), dir, std::filesystem::copy_options::recursive);
            std::string file = dir + "/menu/lession2/ketang2.scene";
            std::ifstream in(file);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (const char* limit : {"limit=3 ", "limit=20 "})
                text.replace(text.find(limit), std::strlen(limit), "limit=" + std::to_string(copiesEach) + " ");
            std::ofstream(file) << text;
            s = std::make_unique<Screen>("menu/lession2/ketang2", dir);
        } else {
            s = std::make_unique<Screen>("menu/lession2/ketang2");
        }
        stage::Headless& h = s->h;
        h.clickOn("btnMenu");
        for (int k = 0; k < 25; ++k) {
            std::string item = "btn" + std::to_string(k);
            for (int guard = 0; guard < 2000; ++guard) {
                stage::Element* e = h.find(item);
                if (!e || !e->visible()) break;
                QPointF from = h.centre(item);
                QPointF to(200 + (made * 37) % 500, 170 + (made * 23) % 360);
                h.move(from);
                h.press(from);
                h.advance(1000.0 / 24);
                h.move(to);
                h.advance(1000.0 / 24);  // the copy follows the pointer at the tick
                h.release(to);
                ++made;
            }
        }
        h.clickOn("btnMenu");
        h.advance(1000);
        if (stage::Element* box = h.find("toyBox")) made = static_cast<int>(box->children().size());
        paintFrame(*h.stage, s->img, true);
    }
};

// Frames on a full board, `mode` 0: a pen stroke over it; 1: a copy dragged over the others;
// 2: full repaints.
void playOnBoard(benchmark::State& st, FullToyBoard& b, int64_t mode) {
    stage::Headless& h = b.s->h;
    FrameTimes t;
    if (mode == 0) {
        h.clickOn("penArea");
        h.move(QPointF(160, 560));
        h.press(QPointF(160, 560));
    } else if (mode == 1) {
        QPointF at(200, 170);  // where the first copy lies
        h.move(at);
        h.press(at);
    }
    paintFrame(*h.stage, b.s->img, true);
    int i = 0;
    for (auto _ : st) {
        ++i;
        t.time([&] {
            if (mode == 2) {
                h.stage->markAllDirty();
                paintFrame(*h.stage, b.s->img, true);
                return;
            }
            h.move(QPointF(160 + (i * 37) % 580, 130 + (i * 23) % 440));
            b.s->frame();
        });
    }
    t.report(st);
    st.counters["copies"] = b.made;
    st.SetLabel(mode == 0 ? "pen stroke" : mode == 1 ? "drag a copy" : "full repaint");
}

void BM_ToyBoardAtMostCopies(benchmark::State& st) {
    FullToyBoard b;
    playOnBoard(st, b, st.range(0));
}
BENCHMARK(BM_ToyBoardAtMostCopies)->Arg(0)->Arg(1)->Arg(2)->Iterations(300)->Unit(benchmark::kMillisecond);

// The same board with 10, 200 or 1000 copies (limits raised in a scratch copy of the content):
// a copy dragged over the others (range 1 = 0) or full repaints (1).
void BM_ToyBoardCopies(benchmark::State& st) {
    FullToyBoard b(static_cast<int>((st.range(0) + 24) / 25));
    playOnBoard(st, b, st.range(1) ? 2 : 1);
}
BENCHMARK(BM_ToyBoardCopies)->Args({10, 0})->Args({200, 0})->Args({1000, 0})->Args({10, 1})->Args({200, 1})->Args({1000, 1})->Unit(benchmark::kMillisecond);

// A join on a line matching screen, frame by frame: the click that lights an item, the
// partner's click that draws the line, each one painted frame at 1920 x 1080.
void BM_MatchJoinFrames(benchmark::State& st, const char* path) {
    Screen s(path);
    FrameTimes t;
    int i = 0;
    for (auto _ : st) {
        int k = 1 + i++ % 8;
        for (const char* side : {"mc", "nc"}) {
            QPointF at = s.h.centre(side + std::to_string(k));
            t.time([&] {
                s.h.click(at);
                s.frame();
            });
        }
    }
    t.report(st);
}
BENCHMARK_CAPTURE(BM_MatchJoinFrames, lesson6, "menu/lession6/tiandi2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatchJoinFrames, lesson16, "menu/lession16/tiandi2")->Unit(benchmark::kMillisecond);


// Every frame of every feedback movie over an exercise page, and the frames of the contents menus'
// opening animations: the worst frame of all and the bytes the stage's caches hold at the end.
void BM_AnimatedFrames(benchmark::State& st, bool movies) {
    FrameTimes t;
    std::string worstName;
    double worst = 0;
    for (auto _ : st) {
        for (const auto& path : contentScreens()) {
            bool movie = testing_support::isFeedbackMovie(path);
            if (movie != movies || (!movies && path.find("caidan") == std::string::npos)) continue;
            // A feedback movie shows over the exercise page whose answer was checked.
            Screen s(movies ? "menu/lession3/tiandi1" : path);
            if (!s.root) continue;
            stage::Clip* root = s.root;
            if (movies) {
                auto over = std::make_shared<stage::Holder>(*s.h.stage);
                s.h.stage->root().addChild(over);
                over->load(path);
                s.h.settle();
                if (!(root = over->contentRoot())) continue;
            }
            for (int f = 0; f < root->totalFrames() + 12; ++f) {
                t.time([&] { s.frame(); });
                if (t.ms.back() > worst) worst = t.ms.back(), worstName = path;
            }
        }
    }
    t.report(st);
    st.SetLabel("worst: " + worstName);
}
BENCHMARK_CAPTURE(BM_AnimatedFrames, feedback_movies, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AnimatedFrames, contents_menus, false)->Iterations(1)->Unit(benchmark::kMillisecond);

// Content that asks for more effects than the stage keeps: `range(0)` rectangles of `range(1)`
// units a side with the widest glow content may have, on one page, repainted whole at
// 1920 x 1080 (the first paint, then repaints).
void BM_GlowFlood(benchmark::State& st) {
    QTemporaryDir dir;
    std::string scene = "scene width=1280 height=720 fps=24\n", side = std::to_string(st.range(1));
    for (int i = 0; i < st.range(0); ++i)
        scene += "rect " + std::to_string(40 + (i % 10) * 120) + " " + std::to_string(60 + (i / 10) * 150) + " " + side +
                 " " + side + " fill=#3D8BE0 glow=#FF0000 glowblur=" + std::to_string(int(stage::Glow::kMaxBlur)) + "\n";
    std::ofstream(dir.filePath("glow.scene").toStdString()) << scene;
    stage::Headless h(courseware::registerKinds, dir.path().toStdString());
    h.stage->quiet = true;
    h.load("glow");
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    FrameTimes t;
    for (auto _ : st) {
        t.time([&] {
            h.stage->markAllDirty();
            paintFrame(*h.stage, img, true);
        });
    }
    t.report(st);
}
BENCHMARK(BM_GlowFlood)->Args({1, 80})->Args({40, 80})->Args({40, 300})->Iterations(3)->Unit(benchmark::kMillisecond);

// ---- In a process of its own -------------------------------------------------------------------

// Runs this program again as `--child=WHAT`; its last line of output is a list of numbers.
std::vector<double> runChild(const char* what) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString("--child=") + what});
    child.waitForFinished(600000);
    QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    std::vector<double> v;
    for (const QByteArray& n : lines.last().split(' '))
        if (!n.isEmpty()) v.push_back(n.toDouble());
    return v;
}

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// From starting a process to its first painted frame of the shell at 1920 x 1080.
void BM_FirstFrameColdProcess(benchmark::State& st) {
    for (auto _ : st) {
        double t0 = wallMs();
        std::vector<double> v = runChild("first-frame");
        st.SetIterationTime(v.empty() ? 0 : (v[0] - t0) / 1000.0);
    }
}
BENCHMARK(BM_FirstFrameColdProcess)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int firstFrameChild() {
    stage::Headless h(courseware::registerKinds);
    h.runShell();
    QImage img = h.render(1920, 1080);
    benchmark::DoNotOptimize(img.constBits());
    std::printf("%.3f\n", wallMs());
    return 0;
}

// Resident memory in a program's own run: after start-up, then after each of three walks through
// every screen, each shown and painted at 1920 x 1080.
// Runs a child and reports its numbers under `names`.
void childCounters(benchmark::State& st, const char* what, const std::vector<const char*>& names) {
    for (auto _ : st) {
        std::vector<double> v = runChild(what);
        for (size_t i = 0; i < v.size() && i < names.size(); ++i) st.counters[names[i]] = v[i];
    }
}

// The shell started headless and its first frame painted at the image's size.
courseware::Shell* startPainted(stage::Headless& h, QImage& img) {
    h.stage->quiet = true;
    courseware::Shell* shell = testing_support::startShell(h);
    paintFrame(*h.stage, img, true);
    return shell;
}

void BM_MemoryAfterEveryScreen(benchmark::State& st) {
    childCounters(st, "memory", {"start_MB", "walk1_MB", "walk2_MB", "walk3_MB"});
}
BENCHMARK(BM_MemoryAfterEveryScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

// Resident memory on the contents menus in a program's own run: each menu reached through the
// shell, its opening animation painted frame by frame at 1920 x 1080, memory read at every frame;
// the highest reading of each walk's menus, then the bytes the stage's caches hold.
void BM_MemoryOnContentsMenus(benchmark::State& st) {
    childCounters(st, "menus", {"start_MB", "highest_MB", "looks_MB", "pictures_MB"});
}
BENCHMARK(BM_MemoryOnContentsMenus)->Iterations(1)->Unit(benchmark::kMillisecond);

int menusChild() {
    stage::Headless h(courseware::registerKinds);
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    courseware::Shell* shell = startPainted(h, img);
    double start = residentKb() / 1024.0, highest = start;
    for (const auto& path : contentScreens()) {
        if (path.find("caidan") == std::string::npos) continue;
        testing_support::askShellFor(*shell, path);
        for (int f = 0; f < 90; ++f) {
            h.advance(1000.0 / 24);
            paintFrame(*h.stage, img);
            highest = std::max(highest, residentKb() / 1024.0);
        }
    }
    std::printf("%.1f %.1f %.2f %.2f\n", start, highest, stage::keptLookBytes() / 1048576.0,
                stage::keptPictureBytes() / 1048576.0);
    return 0;
}

int memoryChild() {
    stage::Headless h(courseware::registerKinds);
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    courseware::Shell* shell = startPainted(h, img);
    std::printf("%.1f", residentKb() / 1024.0);
    for (int walk = 0; walk < 3; ++walk) {
        for (const auto& path : contentScreens()) {
            if (path == "face" || path == "menu") continue;
            if (testing_support::isFeedbackMovie(path)) {
                // Over the current page, as an answer check shows it.
                auto movie = std::make_shared<stage::Holder>(*h.stage);
                h.stage->root().addChild(movie);
                movie->load(path);
                h.advance(300);
                paintFrame(*h.stage, img);
                movie->unload();
                movie->removeFromParent();
                continue;
            }
            testing_support::askShellFor(*shell, path);
            h.advance(300);
            paintFrame(*h.stage, img);
        }
        shell->menuLoader();
        h.advance(300);
        paintFrame(*h.stage, img);
        std::printf(" %.1f", residentKb() / 1024.0);
    }
    std::printf("\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && std::strncmp(argv[1], "--child=", 8) == 0) {
        std::string what = argv[1] + 8;
        return what == "first-frame" ? firstFrameChild() : what == "memory" ? memoryChild() : what == "menus" ? menusChild() : 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
