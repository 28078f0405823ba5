// Speed of the stage and the content: scene loads, frame ticks and paints, long drawing sessions.
#include <QDirIterator>
#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

#include "screens/kinds.h"
#include "shell/shell.h"
#include "stage/headless.h"

namespace {

long residentKb() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

// Paints a frame at 1920 x 1080 as the window does: only the region that changed, or everything.
void paintFrame(stage::Stage& st, QImage& img, bool everything = false) {
    QPainter p(&img);
    p.scale(1.5, 1.5);
    QRectF dirty = everything ? QRectF() : st.takeDirtyRect();
    if (!everything) p.setClipRect(dirty);
    st.paint(p, dirty);
}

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

void BM_TickAndPaint1080(benchmark::State& st) {
    stage::Headless h(courseware::registerKinds);
    std::string err;
    auto def = h.library->parseScene(bigScene(300), "big.scene", "big", err);
    auto holder = std::make_shared<stage::Holder>(*h.stage);
    h.stage->root().addChild(holder);
    stage::SceneInstance inst(*h.stage, def);
    inst.start(h.registry, err);
    h.stage->root().addChild(inst.rootPtr());
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : st) {
        // One element moves each frame, as a dragged tile does.
        ++i;
        inst.root().children()[static_cast<size_t>(i % 300)]->setPos(i % 1200, 300);
        h.advance(1000.0 / 24);
        paintFrame(*h.stage, img);
    }
}
BENCHMARK(BM_TickAndPaint1080)->Unit(benchmark::kMillisecond);

void BM_IdleAsksForNoPaint(benchmark::State& st) {
    stage::Headless h(courseware::registerKinds);
    h.load("menu");
    h.advance(5000);
    h.render();
    int paints = 0;
    for (auto _ : st) {
        h.advance(1000.0 / 24);
        if (h.stage->needsPaint()) ++paints;
    }
    st.counters["paints"] = paints;
}
BENCHMARK(BM_IdleAsksForNoPaint);

// A loaded exercise page with an ink layer on top of its elements, as the pen screens make it,
// optionally masked by a drawing area. The ink already spans `extent` pixels when timing starts.
struct InkedScreen {
    stage::Headless h{courseware::registerKinds};
    std::shared_ptr<stage::Ink> ink = std::make_shared<stage::Ink>();
    QImage img{1920, 1080, QImage::Format_ARGB32_Premultiplied};
    double extent;
    InkedScreen(double extent, bool masked) : extent(extent) {
        h.stage->quiet = true;
        stage::Clip& root = *h.load("menu/lession7/tiandi1").contentRoot();
        ink->setScene(root.scene());
        root.addChild(ink);
        if (masked) {
            QPainterPath area;
            area.addRoundedRect(QRectF(120, 120, 1040, 480), 40, 40);
            stage::Style st;
            st.fill = QColor(Qt::white);
            auto ss = std::make_shared<stage::Shape>(area, st);
            ss->setScene(root.scene());
            root.addChild(ss);
            ink->setMask(ss.get());
        }
        ink->lineStyle(3, Qt::red);
        // A scribble over the extent: a zigzag of short strokes, as a child draws.
        ink->moveTo({140, 140});
        for (int k = 0; k < 400; ++k) ink->lineTo({140 + std::fmod(k * 37.0, extent), 140 + std::fmod(k * 23.0, extent * 0.45)});
        h.advance(1000.0 / 24);
        paintFrame(*h.stage, img, true);
    }
    // One more segment of the stroke, as a pointer move makes it, and the frame painted.
    void segment(int i) {
        QPointF p(160 + std::fmod(i * 3.0, 120), 160 + std::fmod(i * 2.0, 90));
        ink->lineTo(p);
        paintFrame(*h.stage, img);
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
    paintFrame(*s.h.stage, s.img, true);
    int i = 0;
    for (auto _ : st) {
        s.segment(++i);
        benchmark::DoNotOptimize(s.h.stage->hitTest({600, 300}));
    }
}
BENCHMARK(BM_InkLongSession)->Unit(benchmark::kMillisecond);

void BM_PenDrawingSession(benchmark::State& st) {
    // A child drawing on a pen screen (lesson 1: the masked pen) with the pen in hand, after
    // `range(0)` moves of scribbling: one pointer move (its segment drawn by the pen, the pen
    // following at the frame tick) and the frame painted at 1920 x 1080.
    stage::Headless h(courseware::registerKinds);
    h.stage->quiet = true;
    h.load("menu/lession1/tiandi1");
    h.advance(100);
    h.clickOn("_pen");
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    auto at = [](long k) { return QPointF(200 + std::fmod(k * 37.0, 900), 150 + std::fmod(k * 23.0, 420)); };
    h.move(at(0));
    h.press(at(0));
    for (long k = 1; k <= st.range(0); ++k) h.move(at(k));
    h.advance(1000.0 / 24);
    paintFrame(*h.stage, img, true);
    long k = st.range(0);
    for (auto _ : st) {
        h.move(at(++k));
        h.advance(1000.0 / 24);
        paintFrame(*h.stage, img);
    }
    h.release(at(k));
}
BENCHMARK(BM_PenDrawingSession)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SixteenLineLayers(benchmark::State& st) {
    // A line matching screen's sixteen line layers with one line each, painted at 1920 x 1080.
    for (auto _ : st) {
        stage::Headless h(courseware::registerKinds);
        h.stage->quiet = true;
        stage::Clip& root = *h.load("menu/lession7/tiandi1").contentRoot();
        QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        paintFrame(*h.stage, img, true);
        long before = residentKb();
        size_t raster = 0;
        std::vector<std::shared_ptr<stage::Ink>> layers;
        for (int k = 0; k < 16; ++k) {
            auto ink = std::make_shared<stage::Ink>();
            ink->setScene(root.scene());
            root.addChild(ink);
            ink->lineStyle(2, Qt::red);
            ink->moveTo({200, 120 + 30.0 * k});
            ink->lineTo({1080, 600 - 30.0 * k});
            layers.push_back(ink);
        }
        paintFrame(*h.stage, img);
        for (auto& l : layers) raster += l->rasterBytes();
        st.counters["added_MB"] = (residentKb() - before) / 1024.0;
        st.counters["raster_MB"] = static_cast<double>(raster) / (1 << 20);
    }
}
BENCHMARK(BM_SixteenLineLayers)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadEveryScene(benchmark::State& st) {
    std::vector<std::string> paths;
    QDir root(QString::fromStdString(stage::defaultContentDir()));
    QDirIterator it(root.path(), {"*.scene"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString rel = root.relativeFilePath(it.next());
        rel.chop(6);
        paths.push_back(rel.toStdString());
    }
    double slowest = 0;
    std::string slowestName;
    for (auto _ : st) {
        for (const auto& p : paths) {
            stage::Headless h(courseware::registerKinds);
            auto t0 = std::chrono::steady_clock::now();
            h.load(p);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (ms > slowest) {
                slowest = ms;
                slowestName = p;
            }
        }
    }
    st.counters["slowest_ms"] = slowest;
    st.SetLabel("slowest: " + slowestName);
}
BENCHMARK(BM_LoadEveryScene)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FirstFrame(benchmark::State& st) {
    // From nothing to the first painted picture of the shell at 1920 x 1080.
    for (auto _ : st) {
        stage::Headless h(courseware::registerKinds);
        h.runShell();
        benchmark::DoNotOptimize(h.render(1920, 1080));
    }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond);

void BM_NavigationToCompletion(benchmark::State& st) {
    stage::Headless h(courseware::registerKinds);
    h.runShell();
    h.advance(2100);
    auto* shell = dynamic_cast<courseware::Navigation*>(h.top()->content()->screen());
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
    stage::Headless h(courseware::registerKinds);
    h.load(scene);
    h.stage->quiet = true;
    QPointF at = h.centre(held);
    h.move(at);
    h.press(at);
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    paintFrame(*h.stage, img, true);
    int i = 0;
    for (auto _ : st) {
        ++i;
        h.move(QPointF(200 + (i * 37) % 700, 150 + (i * 23) % 400));
        h.advance(1000.0 / 24);
        paintFrame(*h.stage, img);
    }
}

// A tile copy follows the pointer.
void BM_DragTileCopy(benchmark::State& st) { dragFrames(st, "menu/lession10/tiandi2", "a0"); }
BENCHMARK(BM_DragTileCopy)->Unit(benchmark::kMillisecond);

void BM_ToyBoardStroke(benchmark::State& st) {
    // Drawing on a toy board with toys on it and the pen in hand: one move over the board (one
    // segment), one tick of the pen's follow, one painted frame at 1920 x 1080.
    stage::Headless h(courseware::registerKinds);
    h.load("menu/lession2/ketang2");
    h.stage->quiet = true;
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
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    paintFrame(*h.stage, img, true);
    int i = 0;
    for (auto _ : st) {
        ++i;
        h.move(QPointF(160 + (i * 37) % 580, 130 + (i * 23) % 440));
        h.advance(1000.0 / 24);
        paintFrame(*h.stage, img);
    }
}
BENCHMARK(BM_ToyBoardStroke)->Unit(benchmark::kMillisecond);

void BM_ToyPanelScroll(benchmark::State& st) {
    // Scrolling the open toy panel of lesson 11 by its drag surface: one move, one tick, one
    // painted frame at 1920 x 1080.
    stage::Headless h(courseware::registerKinds);
    h.load("menu/lession11/ketang2");
    h.stage->quiet = true;
    h.clickOn("btnMenu");
    QPointF surface(1049, 400);
    h.move(surface);
    h.press(surface);
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    paintFrame(*h.stage, img, true);
    int i = 0;
    for (auto _ : st) {
        ++i;
        h.move(QPointF(surface.x(), surface.y() + ((i / 20) % 2 ? 1 : -1) * (i % 20) * 12));
        h.advance(1000.0 / 24);
        paintFrame(*h.stage, img);
    }
}
BENCHMARK(BM_ToyPanelScroll)->Unit(benchmark::kMillisecond);

// A big number card, raised above the screen, is dragged over the others.
void BM_DragCard(benchmark::State& st) { dragFrames(st, "menu/lession6/lian1", "a5"); }
BENCHMARK(BM_DragCard)->Unit(benchmark::kMillisecond);

void BM_MatchLineWithGlow(benchmark::State& st) {
    // A child joins a pair on the eight-pair screen: a click puts the glow on the item (one painted
    // frame at 1920 x 1080), the partner's click draws the line and takes the glow off (another).
    stage::Headless h(courseware::registerKinds);
    h.load("menu/lession6/tiandi2");
    h.stage->quiet = true;
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    paintFrame(*h.stage, img, true);
    int i = 0;
    for (auto _ : st) {
        int k = 1 + i++ % 8;
        h.click(h.centre("mc" + std::to_string(k)));
        h.advance(1000.0 / 24);
        paintFrame(*h.stage, img);
        h.click(h.centre("nc" + std::to_string(k)));
        h.advance(1000.0 / 24);
        paintFrame(*h.stage, img);
    }
}
BENCHMARK(BM_MatchLineWithGlow)->Unit(benchmark::kMillisecond);

void BM_DieRollFrame(benchmark::State& st) {
    // The die tumbles: one tick and one painted frame at 1920 x 1080 per frame of the roll.
    stage::Headless h(courseware::registerKinds);
    h.load("menu/lession11/tiandi3");
    h.stage->quiet = true;
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    paintFrame(*h.stage, img, true);
    for (auto _ : st) {
        st.PauseTiming();
        h.advance(1600);  // the last roll has ended
        h.click(h.centre("touzi"));
        st.ResumeTiming();
        for (int f = 0; f < 10; ++f) {
            h.advance(1000.0 / 24);
            paintFrame(*h.stage, img);
        }
    }
}
BENCHMARK(BM_DieRollFrame)->Unit(benchmark::kMillisecond);

void BM_MemoryAfterEveryScreen(benchmark::State& st) {
    // One program run: the shell shows every scene of the content once, as navigation would.
    for (auto _ : st) {
        stage::Headless h(courseware::registerKinds);
        h.runShell();
        h.advance(2100);
        h.render(1920, 1080);
        st.counters["start_MB"] = residentKb() / 1024.0;
        auto* shell = dynamic_cast<courseware::Shell*>(h.top()->content()->screen());
        QDir root(QString::fromStdString(stage::defaultContentDir()) + "/menu");
        for (int n = 1; n <= 24; ++n)
            for (const char* page : {"caidan", "mofa", "ketang1", "ketang2", "tiandi1", "tiandi2", "tiandi3",
                                     "tiandi4", "tiandi5", "lian1"}) {
                shell->setField(courseware::Field::lessionNum, n);
                std::string p = page;
                if (p == "caidan") shell->caidanLoader();
                else if (p == "mofa" || p == "lian1") {
                    shell->setField(courseware::Field::neirongIndex, p == "mofa" ? 1 : 4);
                    shell->neirongLoader();
                } else if (p.rfind("ketang", 0) == 0) {
                    shell->setField(courseware::Field::ketangID, p[6] - '0');
                    shell->ketangLoader();
                } else {
                    shell->setField(courseware::Field::tiandiID, p[6] - '0');
                    shell->tiandiLoader();
                }
                h.advance(300);
                h.render(1920, 1080);
            }
        st.counters["resident_MB"] = residentKb() / 1024.0;
    }
}
BENCHMARK(BM_MemoryAfterEveryScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
