// Speed and memory of what a child does, in the program's window at 1920 x 1080: screens reached
// through the shell, driven by the pointer as the window system hands it to the window, woken
// when the clock reaches what is due and painted through the window's backing store. Every frame
// benchmark times each frame and reports the median, the 95th percentile and the worst frame.
// The first frame and the memory walk run in a process of their own.
//
//   courseware_bench [--frames=N] [benchmark flags]   N frames timed per benchmark (default 240;
//                                                     under 100, a short run)
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "app/kinds.h"
#include "screens/games/dice.h"
#include "screens/games/matching.h"
#include "shell/shell.h"
#include "stage/headless.h"
#include "stage/window.h"
#include "tests/navigate.h"

namespace {

using testing_support::contentScreens;
using testing_support::isFeedbackMovie;
using Clock = std::chrono::steady_clock;

int g_frames = 240;  // frames timed by each frame benchmark
int g_failures = 0;  // benchmarks that could not do what they time

// A short run (CI's) times fewer than 100 frames a benchmark: the walks over every screen are cut
// short too.
bool shortRun() { return g_frames < 100; }

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double residentMB() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * 4 / 1024;
}

// A benchmark that cannot reach what it times fails the run.
bool check(benchmark::State& st, bool ok, const std::string& what) {
    if (!ok) {
        st.SkipWithError(what.c_str());
        ++g_failures;
    }
    return ok;
}

// Figures of many values: the median, the 95th percentile and the largest.
class Figures {
public:
    void add(double v) { v_.push_back(v); }
    bool empty() const { return v_.empty(); }
    size_t size() const { return v_.size(); }
    double quantile(double q) const {
        if (v_.empty()) return 0;
        std::vector<double> s = v_;
        std::sort(s.begin(), s.end());
        size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(s.size())));
        return s[std::clamp<size_t>(rank, 1, s.size()) - 1];
    }
    double median() const { return quantile(0.5); }
    double p95() const { return quantile(0.95); }
    double max() const { return v_.empty() ? 0 : *std::max_element(v_.begin(), v_.end()); }
    // `<prefix>median<unit>`, `<prefix>p95<unit>`, `<prefix>max<unit>`.
    void report(benchmark::State& st, const std::string& prefix = "", const std::string& unit = "_ms") const {
        st.counters[prefix + "median" + unit] = median();
        st.counters[prefix + "p95" + unit] = p95();
        st.counters[prefix + "max" + unit] = max();
    }

private:
    std::vector<double> v_;
};

// ---- The program's window ----------------------------------------------------------------------

class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The program's window at 1920 x 1080 showing the shell, on the stage's manual clock: the clock
// moves a frame at a time, and the window wakes as its timer would wake it then. The pointer
// reaches the window as the window system hands it over; a frame ends when its paint has reached
// the window's backing store.
class Window {
public:
    explicit Window(const std::string& contentDir = {}) : h(courseware::registerKinds, contentDir) {
        h.stage->quiet = true;
        w_ = std::make_unique<stage::StageWidget>(*h.stage);
        w_->installEventFilter(&count_);
        w_->setGeometry(0, 0, 1920, 1080);
        w_->show();
        for (int i = 0; i < 300 && !(w_->windowHandle() && w_->windowHandle()->isExposed()); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        shell = testing_support::startShell(h);
        settle(4);
    }
    // The window with a screen reached through the shell (no root when it does not show).
    explicit Window(const std::string& path, const std::string& contentDir) : Window(contentDir) {
        if (exposed()) root = go(path);
    }

    stage::Headless h;
    courseware::Shell* shell = nullptr;
    stage::Clip* root = nullptr;  // the screen shown
    stage::Stage& stage() const { return *h.stage; }
    bool exposed() const { return w_->windowHandle() && w_->windowHandle()->isExposed(); }
    int paints() const { return count_.paints; }
    // The frame rate of the screen the shell shows now.
    double fps() const {
        stage::Clip* shown = shell ? testing_support::shownScreen(*shell) : nullptr;
        return shown && shown->scene() ? shown->scene()->fps() : 24;
    }

    // Asks the shell for a screen as its buttons do (a feedback movie: over the screen shown, as the
    // answer check shows it) and lets it come; the root of its scene.
    stage::Clip* go(const std::string& path) {
        if (isFeedbackMovie(path)) return over(path);
        if (!shell) return nullptr;
        dropMovie();
        if (path != "face") testing_support::askShellFor(*shell, path);
        for (int i = 0; i < 10; ++i) {
            wake();
            show();
            stage::Holder* slot = shell->slot(shell->lastSlot());
            if (path == "face") slot = shell->slot(0);
            if (slot && slot->holdsScene() && !slot->loading() && slot->path() == path) return root = slot->contentRoot();
        }
        return nullptr;
    }
    // A scene loaded over the screen shown, as the answer check loads a feedback movie; its root.
    stage::Clip* over(const std::string& path) {
        if (!root) return nullptr;
        dropMovie();
        movie_ = std::make_shared<stage::Holder>(stage());
        movie_->setName("feedback");
        movie_->setScene(root->scene());
        root->addChild(movie_);
        movie_->load(path);
        wake();
        show();
        return movie_->contentRoot();
    }
    void dropMovie() {
        if (!movie_) return;
        movie_->unload();
        movie_->removeFromParent();
        movie_.reset();
    }

    // The pointer at stage points, as the window system hands it over.
    void move(QPointF p) { send(QEvent::MouseMove, p, Qt::NoButton, held_); }
    void press(QPointF p) {
        held_ = Qt::LeftButton;
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, held_);
    }
    void release(QPointF p) {
        held_ = Qt::NoButton;
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, held_);
    }
    void click(QPointF p) {
        move(p);
        press(p);
        release(p);
    }
    QPointF at(const std::string& name) const { return h.centre(name); }
    static QPointF at(const stage::Element& e) { return e.bounds(nullptr).center(); }

    // A frame's time passes: the clock reaches the next tick or timer due within it, and the
    // window wakes as its timer would.
    void wake() {
        double now = h.clock.nowMs(), step = 1000.0 / fps(), due = stage().nextDue();
        h.clock.set(due > now && due < now + step + 0.5 ? due : now + step);
        w_->pump();
    }
    // The window wakes at once, as after a pointer event.
    void wakeNow() { w_->pump(); }
    // The paint the window asked for reaches its backing store.
    void show() { QCoreApplication::sendPostedEvents(w_.get(), QEvent::UpdateRequest); }
    // One frame of a child's action: its pointer events, the frame's wake-up and its paint; the
    // frame's time in milliseconds.
    double frame(const std::function<void()>& act = {}) {
        auto t0 = Clock::now();
        if (act) act();
        wake();
        show();
        return msSince(t0);
    }
    // Frames untimed, to let an opening or a movement play out.
    void settle(int frames) {
        for (int i = 0; i < frames; ++i) frame();
    }
    // A frame's events and wake-up, its paint left to the next frame shown (setting a screen up).
    void step(const std::function<void()>& act = {}) {
        if (act) act();
        wake();
    }
    // Everything painted again, as when the window is exposed or switches to full screen.
    double repaintAll() {
        auto t0 = Clock::now();
        w_->repaint();
        return msSince(t0);
    }

private:
    void send(QEvent::Type type, QPointF stagePoint, Qt::MouseButton button, Qt::MouseButtons held) {
        stage::Letterbox box(stage(), w_->size());
        QPointF p(box.ox + stagePoint.x() * box.scale, box.oy + stagePoint.y() * box.scale);
        QMouseEvent e(type, p, w_->mapToGlobal(p), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w_->windowHandle(), &e);
    }
    PaintCount count_;
    std::unique_ptr<stage::StageWidget> w_;
    Qt::MouseButtons held_ = Qt::NoButton;
    std::shared_ptr<stage::Holder> movie_;
};

// A point on a smooth closed path through an area, about `speed` stage units on from the last at
// each step, as a child's hand moves.
QPointF along(QRectF area, int i, double speed = 16) {
    double ax = area.width() / 2, ay = area.height() / 2;
    double t = i * speed / std::max(ax, ay);
    return {area.center().x() + ax * std::sin(t), area.center().y() + ay * std::sin(1.7 * t + 0.6)};
}

// Times a frame of `act(i)` for each iteration into `f`; the paints they made.
int timeFrames(benchmark::State& st, Window& w, Figures& f, const std::function<void(int)>& act) {
    int i = 0, before = w.paints();
    for (auto _ : st) {
        ++i;
        f.add(w.frame([&] { act(i); }));
    }
    st.counters["paints"] = w.paints() - before;
    return w.paints() - before;
}

// ---- Every screen --------------------------------------------------------------------------------

// The centres of the buttons of a screen: the shown elements that light under the pointer or
// show the hand.
std::vector<QPointF> buttons(const stage::Element& e) {
    std::vector<QPointF> v;
    if (!e.visible()) return v;
    if ((e.hover() || e.hand()) && e.enabled()) v.push_back(Window::at(e));
    for (const auto& c : e.children()) {
        auto more = buttons(*c);
        v.insert(v.end(), more.begin(), more.end());
    }
    return v;
}

// Every screen reached through the shell in one window (a feedback movie over the screen before
// it, as the answer check shows it): its timeline once and two seconds more (fewer in a short
// run), the pointer going from button to button and resting on each; every frame's time.
void BM_EveryScreen(benchmark::State& st) {
    Figures all;
    double worstP95 = 0, slowest = 0;
    std::string worstName, slowestName;
    int screens = 0;
    for (auto _ : st) {
        Window w("face", "");
        if (!check(st, w.root != nullptr, "the cover does not show")) return;
        for (const auto& path : contentScreens()) {
            stage::Clip* r = w.go(path);
            if (!check(st, r != nullptr, path + " does not show")) return;
            std::vector<QPointF> targets = buttons(*r);
            int ticks = r->totalFrames() + 48;
            if (shortRun()) ticks = std::min(ticks, g_frames);
            Figures screen;
            QPointF from(640, 700);
            for (int i = 0; i < ticks; ++i) {
                double ms = w.frame([&] {
                    if (targets.empty()) return;
                    // Six frames a button: three to reach it, three resting on it.
                    QPointF to = targets[static_cast<size_t>(i / 6) % targets.size()];
                    int k = i % 6;
                    if (k < 3) w.move(from + (to - from) * ((k + 1) / 3.0));
                    if (k == 5) from = to;
                });
                screen.add(ms);
                all.add(ms);
                if (ms > slowest) slowest = ms, slowestName = path;
            }
            if (screen.p95() > worstP95) worstP95 = screen.p95(), worstName = path;
            ++screens;
            w.dropMovie();
        }
    }
    all.report(st);
    st.counters["frames"] = static_cast<double>(all.size());
    st.counters["screens"] = screens;
    st.counters["worst_screen_p95_ms"] = worstP95;
    st.SetLabel("worst p95: " + worstName + ", slowest frame: " + slowestName);
}

// A screen that plays by itself while the pointer rests: a story, the cover.
void BM_Watch(benchmark::State& st, const char* path) {
    Window w(path, "");
    if (!check(st, w.root != nullptr, std::string(path) + " does not show")) return;
    Figures f;
    check(st, timeFrames(st, w, f, [](int) {}) > 0, std::string(path) + " does not play");
    f.report(st);
}

// Still screens reached through the shell, settled: frames that wake the window, and paints.
void BM_StillScreens(benchmark::State& st) {
    int wakes = 0, painted = 0, frames = 0;
    for (auto _ : st) {
        Window w;
        std::vector<std::string> paths = {"menu", "menu/lession2/ketang2", "menu/lession6/tiandi2"};
        for (int n = 1; n <= 24; ++n) paths.push_back("menu/lession" + std::to_string(n) + "/caidan");
        for (const auto& path : paths) {
            if (!check(st, w.go(path) != nullptr, path + " does not show")) return;
            w.settle(120);
            int before = w.paints();
            for (int i = 0; i < 48; ++i, ++frames) {
                if (w.stage().nextDue() < stage::Stage::kNever) ++wakes;
                w.frame();
            }
            painted += w.paints() - before;
        }
    }
    st.counters["wake_ups"] = wakes;
    st.counters["paints"] = painted;
    st.counters["frames"] = frames;
    st.SetLabel("the lesson menu, every contents menu, two pages");
}

// Everything painted again, as when the window switches to full screen.
void BM_FullRepaint(benchmark::State& st, const char* path) {
    Window w(path, "");
    if (!check(st, w.root != nullptr, std::string(path) + " does not show")) return;
    w.settle(24);
    Figures f;
    for (auto _ : st) f.add(w.repaintAll());
    f.report(st);
}

// A scratch copy of the content, kept for the run, with one scene's text changed by `edit` (or a
// scene added); its folder.
std::string scratchContent(const std::string& key, const std::string& scene,
                           const std::function<QString(QString)>& edit) {
    static std::map<std::string, std::unique_ptr<QTemporaryDir>> made;
    auto& dir = made[key];
    if (dir) return dir->path().toStdString();
    dir = std::make_unique<QTemporaryDir>();
    QDir from(QString::fromStdString(stage::defaultContentDir()));
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString file = it.next(), rel = from.relativeFilePath(file), to = dir->filePath(rel);
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(file, to);
    }
    QFile f(dir->filePath(QString::fromStdString(scene + ".scene")));
    QString text;
    if (f.open(QIODevice::ReadOnly)) text = QString::fromUtf8(f.readAll());
    f.close();
    f.remove();
    if (f.open(QIODevice::WriteOnly)) f.write(edit(text).toUtf8());
    return dir->path().toStdString();
}

// Every contents menu reached through the shell in one window: its opening animation frame by
// frame, then the pointer going over its four items (each squashes and stretches under it); every
// frame's time, and the bytes the stage's caches hold at the end.
void BM_ContentsMenus(benchmark::State& st) {
    Figures f;
    double worst = 0;
    std::string worstName;
    for (auto _ : st) {
        Window w;
        for (int n = 1; n <= 24; ++n) {
            std::string path = "menu/lession" + std::to_string(n) + "/caidan";
            stage::Clip* r = w.go(path);
            if (!check(st, r != nullptr, path + " does not show")) return;
            auto add = [&](double ms) {
                f.add(ms);
                if (ms > worst) worst = ms, worstName = path;
            };
            for (int i = 0; i < r->totalFrames() + 12; ++i) add(w.frame());
            for (int item = 1; item <= 4; ++item) {
                QPointF at = w.at("a" + std::to_string(item));
                for (int i = 0; i < (shortRun() ? 3 : 24); ++i) add(w.frame([&] { w.move(at); }));
            }
        }
    }
    f.report(st);
    st.counters["frames"] = static_cast<double>(f.size());
    st.counters["looks_MB"] = static_cast<double>(stage::keptLookBytes()) / (1 << 20);
    st.counters["pictures_MB"] = static_cast<double>(stage::keptPictureBytes()) / (1 << 20);
    st.SetLabel("worst: " + worstName);
}

// Content at the stage's limits: `range(0)` rectangles of `range(1)` units a side with the widest
// glow content may have, on a page over the lesson menu, repainted whole (the first paint, then
// repaints).
void BM_GlowFlood(benchmark::State& st) {
    int count = static_cast<int>(st.range(0));
    std::string side = std::to_string(st.range(1));
    std::string dir = scratchContent("glow" + std::to_string(count) + "x" + side, "glow", [&](QString) {
        std::string scene = "scene width=1280 height=720 fps=24\n";
        for (int i = 0; i < count; ++i)
            scene += "rect " + std::to_string(40 + (i % 10) * 120) + " " + std::to_string(60 + (i / 10) * 150) + " " +
                     side + " " + side + " fill=#3D8BE0 glow=#FF0000 glowblur=" +
                     std::to_string(static_cast<int>(stage::Glow::kMaxBlur)) + "\n";
        return QString::fromStdString(scene);
    });
    Window w("menu", dir);
    if (!check(st, w.root && w.over("glow"), "the page of glows does not show")) return;
    Figures f;
    for (auto _ : st) f.add(w.repaintAll());
    f.report(st);
}

// ---- Toy boards ----------------------------------------------------------------------------------

constexpr int kToyBoardCopies = 109;  // lesson 2's toy board: 23 toys of 3 copies, 2 of 20

// The content with every toy of lesson 2's toy board yielding `limit` copies.
std::string raisedLimits(int limit) {
    return scratchContent("limits" + std::to_string(limit), "menu/lession2/ketang2", [limit](QString text) {
        return text.replace(QRegularExpression("(copies [0-9-]+ limit=)[0-9]+"), "\\1" + QString::number(limit));
    });
}

// Lesson 2's toy board with `n` toy copies, each taken from the shelf by the pointer as a child
// takes it, the toys in turn until their copies run out (109 in the content; more come from a
// scratch copy of the content with the limits raised), the shelf closed again. The copies lie in
// three rows over the top of the drawing board, piled up when more than 33; the last is the card
// "1".
struct ToyBoard : Window {
    explicit ToyBoard(int n)
        : Window("menu/lession2/ketang2", n > kToyBoardCopies ? raisedLimits((n + 24) / 25) : std::string()) {
        if (!root) return;
        click(at("btnMenu"));
        settle(2);
        auto shown = [this](int toy) {
            stage::Element* e = h.find("btn" + std::to_string(toy));
            return e && e->visible() ? e : nullptr;
        };
        int toy = 0;
        for (int c = 0; c < n; ++c) {
            // The toys 1 to 24 in turn; the card "1" (toy 0) last, so that whatever the count, the
            // copy laid last, on top of its pile, is that card.
            stage::Element* item = c == n - 1 ? shown(0) : nullptr;
            for (int tries = 0; tries < 24 && !item; ++tries) {
                toy = toy % 24 + 1;
                item = shown(toy);
            }
            if (!item) item = shown(0);
            if (!item) break;
            QPointF from = at(*item), to = place(c);
            step([&] { move(from); });
            step([&] { press(from); });
            step([&] { move(to); });
            step([&] { release(to); });
        }
        click(at("btnMenu"));
        settle(4);
    }
    static QPointF place(int c) {
        int pile = c / 33;
        return {180.0 + (c % 11) * 53 + 5 * (pile % 4), 160.0 + ((c / 11) % 3) * 45 + 4 * (pile % 3)};
    }
    int copies() const {
        stage::Element* box = h.find("toyBox");
        return box ? static_cast<int>(box->children().size()) : 0;
    }
    static constexpr QRectF kBoard{150, 135, 596, 420};    // the drawing board, copies on its top
    static constexpr QRectF kRows{170, 140, 590, 130};     // over the rows of copies
};

// The pen taken from its cup and drawn over the board, pressed where no copy lies, then over the
// free board (where it draws) and the copies (where it draws nothing, the copies taking the
// pointer): each frame one pointer move.
void BM_ToyBoardStroke(benchmark::State& st) {
    ToyBoard w(static_cast<int>(st.range(0)));
    if (!check(st, w.copies() == st.range(0), "the board holds " + std::to_string(w.copies()) + " copies")) return;
    w.click(w.at("penArea"));
    w.settle(2);
    w.move(along(ToyBoard::kBoard, 0));
    w.settle(1);
    w.press(along(ToyBoard::kBoard, 0));
    w.settle(1);
    Figures f;
    timeFrames(st, w, f, [&](int i) { w.move(along(ToyBoard::kBoard, i)); });
    w.release(along(ToyBoard::kBoard, g_frames));
    stage::Element* ink = w.h.find("sp");
    check(st, ink && !ink->bounds(nullptr).isEmpty(), "the pen drew nothing");
    f.report(st);
    st.counters["copies"] = w.copies();
}

// The copy laid last (the card "1", on top of its pile) taken by the pointer and dragged to and fro
// over the rows of the other copies.
void BM_ToyBoardDrag(benchmark::State& st) {
    ToyBoard w(static_cast<int>(st.range(0)));
    if (!check(st, w.copies() == st.range(0), "the board holds " + std::to_string(w.copies()) + " copies")) return;
    stage::Element* copy = w.h.find("toyBox")->children().back().get();
    QPointF start = Window::at(*copy);
    w.move(start);
    w.settle(1);
    w.press(start);
    w.settle(1);
    QRectF path = ToyBoard::kRows;
    for (int k = 1; k <= 8; ++k) w.frame([&] { w.move(start + (along(path, 0) - start) * (k / 8.0)); });
    Figures f;
    timeFrames(st, w, f, [&](int i) { w.move(along(path, i)); });
    check(st, QLineF(Window::at(*copy), start).length() > 20, "the copy did not follow the pointer");
    w.release(along(path, g_frames));
    f.report(st);
    st.counters["copies"] = w.copies();
}

void BM_ToyBoardFullRepaint(benchmark::State& st) {
    ToyBoard w(static_cast<int>(st.range(0)));
    if (!check(st, w.copies() == st.range(0), "the board holds " + std::to_string(w.copies()) + " copies")) return;
    Figures f;
    for (auto _ : st) f.add(w.repaintAll());
    f.report(st);
    st.counters["copies"] = w.copies();
}

// Lesson 11's toy panel opened and scrolled by its drag surface through its whole range.
void BM_ToyPanelScroll(benchmark::State& st) {
    Window w("menu/lession11/ketang2", "");
    if (!check(st, w.root != nullptr, "the toy panel does not show")) return;
    w.click(w.at("btnMenu"));
    w.settle(2);
    stage::Element* host = w.h.find("panelHost");
    QPointF surface(1052, 400);  // the edge of the drag surface, beside the toys
    w.move(surface);
    w.press(surface);
    w.settle(1);
    double lowest = 0;
    Figures f;
    // Up through the range and down again, at most 30 frames each way (26 stage units a frame).
    int half = std::clamp(g_frames / 2, 1, 30);
    double each = 780.0 / half;
    timeFrames(st, w, f, [&](int i) {
        int k = i % (2 * half);
        double y = k < half ? surface.y() - each * k : surface.y() - each * (2 * half - k);
        w.move(QPointF(surface.x(), y));
        lowest = std::min(lowest, host->y());
    });
    w.release(surface);
    check(st, lowest < -600, "the panel did not scroll through its range");
    f.report(st);
}

// ---- Pens, cards, tiles ----------------------------------------------------------------------

// A pen taken up and drawn with: `moves` pointer moves drawn before timing starts.
void penStroke(benchmark::State& st, const std::string& path, const std::string& pen, QRectF area, long moves) {
    Window w(path, "");
    if (!check(st, w.root != nullptr, path + " does not show")) return;
    w.click(w.at(pen));
    w.settle(2);
    w.move(along(area, 0));
    w.press(along(area, 0));
    for (long k = 1; k <= moves; ++k) {
        w.move(along(area, static_cast<int>(k), 24));
        if (k % 8 == 0) w.wake();
    }
    w.settle(1);
    Figures f;
    timeFrames(st, w, f, [&](int i) { w.move(along(area, static_cast<int>(moves) + i)); });
    w.release(along(area, 0));
    stage::Element* ink = w.h.find("sp");
    check(st, ink && !ink->bounds(nullptr).isEmpty(), "the pen drew nothing");
    f.report(st);
}

// Lesson 1's masked pen, after a few moves and after a long drawing session.
void BM_MaskedPen(benchmark::State& st) {
    penStroke(st, "menu/lession1/tiandi1", "_pen", QRectF(200, 150, 900, 420), st.range(0));
}

// Lesson 12's wide crayons on the background.
void BM_BackgroundPen(benchmark::State& st) {
    penStroke(st, "menu/lession12/tiandi1", "mcPen1", QRectF(150, 200, 500, 300), st.range(0));
}

// The pointer presses what it drags and moves it over the screen.
void dragFrames(benchmark::State& st, const std::string& path, const std::string& held) {
    Window w(path, "");
    if (!check(st, w.root != nullptr, path + " does not show")) return;
    QPointF at = w.at(held);
    w.move(at);
    w.settle(1);
    w.press(at);
    w.settle(1);
    Figures f;
    timeFrames(st, w, f, [&](int i) { w.move(along(QRectF(200, 150, 700, 400), i)); });
    w.release(along(QRectF(200, 150, 700, 400), g_frames));
    f.report(st);
}

// A tile copy (lesson 10's page 2) follows the pointer.
void BM_DragTileCopy(benchmark::State& st) { dragFrames(st, "menu/lession10/tiandi2", "a0"); }

// A big number card of lesson 6's practice, raised above the others, dragged over them.
void BM_DragCard(benchmark::State& st) { dragFrames(st, "menu/lession6/lian1", "a5"); }

// ---- Line matching -----------------------------------------------------------------------------

// A child joins the pairs of a line matching screen: the click on an item puts the glow on it (a
// select frame), the pointer goes over to the partner (hover frames), the click on it draws the
// line and takes the glow off (a join frame). Rounds of right joins on a cleared screen alternate
// with rounds of re-joins, each to another partner, which replace the lines there.
void BM_Matching(benchmark::State& st, const char* path) {
    Window w(path, "");
    if (!check(st, w.root != nullptr, std::string(path) + " does not show")) return;
    auto* screen = dynamic_cast<courseware::LineMatchScreen*>(w.root->scene()->screen());
    if (!check(st, screen && screen->pairs() > 0, "not a line matching screen")) return;
    int n = screen->pairs();
    Figures select, join, rejoin, hover;
    double before = residentMB(), linesMB = 0;
    int joined = 0;
    int i = 0;
    for (auto _ : st) {
        int round = i / n, k = 1 + i % n;
        ++i;
        if (round > 0 && k == 1 && round % 2 == 0) {
            w.click(w.at("restart"));
            w.settle(2);
        }
        int partner = round % 2 == 0 ? k : 1 + k % n;
        QPointF a = w.at("mc" + std::to_string(k)), b = w.at("nc" + std::to_string(partner));
        select.add(w.frame([&] { w.click(a); }));
        for (int s = 1; s <= 2; ++s) hover.add(w.frame([&] { w.move(a + (b - a) * (s / 2.0)); }));
        (round % 2 == 0 ? join : rejoin).add(w.frame([&] {
            w.press(b);
            w.release(b);
        }));
        if (i == n) {
            linesMB = residentMB() - before;
            joined = static_cast<int>(screen->lines().size());
        }
    }
    check(st, joined == n || i < n, "the joins drew " + std::to_string(joined) + " lines of " + std::to_string(n));
    select.report(st, "select_");
    join.report(st, "join_");
    if (!rejoin.empty()) rejoin.report(st, "rejoin_");
    hover.report(st, "hover_");
    st.counters["lines_added_MB"] = linesMB;
}

// ---- Small games, movies, navigation -------------------------------------------------------------

// The die of lesson 11's page 3 clicked, and every frame of its roll until it rests on a result.
void BM_DieRoll(benchmark::State& st) {
    Window w("menu/lession11/tiandi3", "");
    if (!check(st, w.root != nullptr, "the die does not show")) return;
    auto* dice = dynamic_cast<courseware::DiceScreen*>(w.root->scene()->screen());
    if (!check(st, dice != nullptr, "not a dice screen")) return;
    QPointF die = w.at("touzi");
    w.move(die);
    w.settle(1);
    Figures f;
    int rolls = 0;
    for (auto _ : st) {
        if (!dice->rolling()) {
            f.add(w.frame([&] {
                w.press(die);
                w.release(die);
            }));
            rolls += dice->rolling() ? 1 : 0;
            continue;
        }
        f.add(w.frame());
    }
    check(st, rolls > 0, "the die did not roll");
    f.report(st);
}

// A feedback movie over the screen that asked for it: lesson 6's line matching page, its pairs
// joined right (for a right-answer movie) or not at all, the answer button clicked, every frame
// until the movie has gone. The random number picks the movie as the answer check does.
void BM_FeedbackMovie(benchmark::State& st, const char* movie, double u) {
    bool right = std::strncmp(movie, "menu/dui", 8) == 0;
    Window w("menu/lession6/tiandi2", "");
    if (!check(st, w.root != nullptr, "the page does not show")) return;
    auto* screen = dynamic_cast<courseware::LineMatchScreen*>(w.root->scene()->screen());
    if (!check(st, screen != nullptr, "not a line matching screen")) return;
    w.h.random.set({u});
    auto prepare = [&] {
        w.click(w.at("restart"));
        w.settle(2);
        if (right)
            for (int k = 1; k <= screen->pairs(); ++k) {
                w.click(w.at("mc" + std::to_string(k)));
                w.click(w.at("nc" + std::to_string(k)));
            }
        w.settle(2);
        w.move(w.at("da"));
        w.settle(1);
    };
    auto playing = [&] { return w.h.find("feedback") != nullptr; };
    Figures f;
    bool sawMovie = false;
    prepare();
    for (auto _ : st) {
        if (!playing()) {
            f.add(w.frame([&] {
                w.press(w.at("da"));
                w.release(w.at("da"));
            }));
            stage::Holder* h = dynamic_cast<stage::Holder*>(w.h.find("feedback"));
            sawMovie = sawMovie || (h && h->path() == movie);
            continue;
        }
        f.add(w.frame());
        if (!playing()) {
            st.PauseTiming();
            prepare();
            st.ResumeTiming();
        }
    }
    check(st, sawMovie, std::string("the answer check did not show ") + movie);
    f.report(st);
}

// Every screen asked for through the shell, from the request to its completion (the load and the
// screen's set-up), and to its first painted frame.
void BM_LoadEveryScreen(benchmark::State& st) {
    Figures loads, painted;
    std::string slowest;
    for (auto _ : st) {
        Window w;
        for (const auto& path : contentScreens()) {
            if (isFeedbackMovie(path) || path == "face") continue;  // not a navigation
            auto t0 = Clock::now();
            testing_support::askShellFor(*w.shell, path);
            w.wakeNow();
            loads.add(msSince(t0));
            w.show();
            double ms = msSince(t0);
            painted.add(ms);
            if (ms >= painted.max()) slowest = path;
            stage::Holder* slot = w.shell->slot(w.shell->lastSlot());
            if (!check(st, slot->holdsScene() && !slot->loading() && slot->path() == path, path + " did not come"))
                return;
            w.settle(2);
        }
    }
    loads.report(st, "load_");
    painted.report(st, "painted_");
    st.SetLabel("slowest painted: " + slowest);
}

// The page buttons of lesson 10's exercise pages clicked in turn: each click to the next page's
// completion and its painted frame.
void BM_PageButton(benchmark::State& st) {
    Window w("menu/lession10/tiandi1", "");
    if (!check(st, w.root != nullptr, "the page does not show")) return;
    Figures f;
    int went = 0;
    for (auto _ : st) {
        std::string from = w.shell->slot(w.shell->lastSlot())->path();
        std::string button = from == "menu/lession10/tiandi1" ? "g2" : "g1";
        QPointF at = w.at(button);
        w.move(at);
        w.settle(1);
        f.add(w.frame([&] {
            w.press(at);
            w.release(at);
        }));
        if (w.shell->slot(w.shell->lastSlot())->path() != from) ++went;
        w.settle(1);
    }
    check(st, went == static_cast<int>(f.size()), "a page button did not lead to the other page");
    f.report(st);
}

// ---- In a process of its own -------------------------------------------------------------------

// Runs this program again as `--child=WHAT`; its output lines.
QList<QByteArray> runChild(const char* what) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString("--child=") + what, "--frames=" + QString::number(g_frames)});
    child.waitForFinished(900000);
    return child.readAllStandardOutput().trimmed().split('\n');
}

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// From starting the program's process to the first frame of the shell painted in its window, as
// the program's main() makes it.
void BM_FirstFrame(benchmark::State& st) {
    Figures f;
    for (auto _ : st) {
        double t0 = wallMs();
        QList<QByteArray> out = runChild("first-frame");
        double ms = out.last().toDouble() - t0;
        if (!check(st, ms > 0, "the child painted no frame")) return;
        f.add(ms);
        st.SetIterationTime(ms / 1000);
    }
    f.report(st);
}

class FirstFrameWindow : public stage::StageWidget {
public:
    using stage::StageWidget::StageWidget;

protected:
    void paintEvent(QPaintEvent* e) override {
        stage::StageWidget::paintEvent(e);
        if (done_) return;
        done_ = true;
        std::printf("%.3f\n", wallMs());
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    bool done_ = false;
};

int firstFrameChild() {
    stage::SceneLibrary library(stage::defaultContentDir(), stage::defaultVoiceDir());
    stage::Registry registry;
    courseware::registerKinds(registry);
    stage::RealClock clock;
    stage::SeededRandom random(1);
    stage::RecordingBackend sound;
    stage::Stage st(library, registry, clock, random, sound);
    st.quiet = true;
    FirstFrameWindow window(st);
    window.resize(1280, 720);
    auto shell = std::make_shared<stage::Holder>(st);
    shell->setName("start");
    st.root().addChild(shell);
    shell->load("start");
    // Full screen on a screen of 1920 x 1080 (a display's); on a smaller one (no display) a window
    // of that size.
    QScreen* screen = window.screen();
    if (screen && screen->geometry().width() >= 1920 && screen->geometry().height() >= 1080) {
        window.setGeometry(screen->geometry());
        window.showFullScreen();
    } else {
        window.setGeometry(0, 0, 1920, 1080);
        window.show();
    }
    st.process();
    window.schedule();
    QTimer::singleShot(20000, qApp, &QCoreApplication::quit);
    int rc = QApplication::exec();
    shell->unload();
    st.process();
    return rc;
}

// Walks of the memory benchmark: three, one in a short run.
int memoryWalks() { return shortRun() ? 1 : 3; }

// Resident memory in the program's window, in a run of its own: after start-up, on every screen
// (read after each frame of a contents menu's opening animation and of the first half second of
// any other screen, in each of three walks through them all, a feedback movie over the screen
// before it), at the end of each walk, and the bytes the stage's caches hold at the end.
void BM_MemoryEveryScreen(benchmark::State& st) {
    for (auto _ : st) {
        QList<QByteArray> out = runChild("memory");
        Figures screens, menus;
        double peak = 0;
        std::string peakName;
        std::vector<double> walks;
        double start = 0;
        for (const QByteArray& line : out) {
            QList<QByteArray> w = line.split(' ');
            if (w.size() != 2) continue;
            std::string what = w[0].toStdString();
            double mb = w[1].toDouble();
            if (what == "start") start = mb;
            else if (what == "walk") walks.push_back(mb);
            else if (what == "looks" || what == "pictures") st.counters[what + "_MB"] = mb;
            else {
                (what.find("/caidan") != std::string::npos ? menus : screens).add(mb);
                if (mb > peak) peak = mb, peakName = what;
            }
        }
        if (!check(st, walks.size() == static_cast<size_t>(memoryWalks()) && !screens.empty(), "the memory walk did not finish"))
            return;
        st.counters["start_MB"] = start;
        for (size_t i = 0; i < walks.size(); ++i) st.counters["walk" + std::to_string(i + 1) + "_MB"] = walks[i];
        screens.report(st, "screen_", "_MB");
        menus.report(st, "contents_menu_", "_MB");
        st.counters["peak_MB"] = peak;
        st.SetLabel("peak on " + peakName);
    }
}

int memoryChild() {
    Window w("face", "");
    if (!w.root) return 1;
    std::printf("start %.1f\n", residentMB());
    for (int walk = 0; walk < memoryWalks(); ++walk) {
        for (const auto& path : contentScreens()) {
            if (path == "face") continue;
            if (!w.go(path)) return 1;
            double peak = residentMB();
            // A contents menu's opening animation whole; the first half second of any other.
            int frames = path.find("/caidan") != std::string::npos ? 90 : 12;
            for (int i = 0; i < frames; ++i) {
                w.frame();
                peak = std::max(peak, residentMB());
            }
            std::printf("%s %.1f\n", path.c_str(), peak);
            w.dropMovie();
        }
        w.go("menu");
        w.settle(12);
        std::printf("walk %.1f\n", residentMB());
    }
    std::printf("looks %.2f\npictures %.2f\n", static_cast<double>(stage::keptLookBytes()) / (1 << 20),
                static_cast<double>(stage::keptPictureBytes()) / (1 << 20));
    return 0;
}

// ---- The benchmarks ----------------------------------------------------------------------------

void registerAll() {
    using benchmark::RegisterBenchmark;
    auto frames = [](benchmark::internal::Benchmark* b) { b->Iterations(g_frames)->Unit(benchmark::kMillisecond); };
    auto once = [](benchmark::internal::Benchmark* b) { b->Iterations(1)->Unit(benchmark::kMillisecond); };
    once(RegisterBenchmark("BM_EveryScreen", BM_EveryScreen));
    frames(RegisterBenchmark("BM_Watch/story14", BM_Watch, "menu/lession14/mofa"));
    frames(RegisterBenchmark("BM_Watch/cover", BM_Watch, "face"));
    once(RegisterBenchmark("BM_StillScreens", BM_StillScreens));
    frames(RegisterBenchmark("BM_FullRepaint/tiandi9_2", BM_FullRepaint, "menu/lession9/tiandi2"));
    once(RegisterBenchmark("BM_ContentsMenus", BM_ContentsMenus));
    for (auto [count, side] : {std::pair{1, 80}, {40, 80}, {40, 300}})
        RegisterBenchmark("BM_GlowFlood", BM_GlowFlood)->Args({count, side})->Iterations(3)->Unit(benchmark::kMillisecond);
    for (int n : {kToyBoardCopies}) {
        frames(RegisterBenchmark("BM_ToyBoardStroke", BM_ToyBoardStroke)->Arg(n));
        frames(RegisterBenchmark("BM_ToyBoardDrag", BM_ToyBoardDrag)->Arg(n));
    }
    for (int n : {10, kToyBoardCopies, 200, 1000}) {
        auto* b = RegisterBenchmark("BM_ToyBoardFullRepaint", BM_ToyBoardFullRepaint)->Arg(n);
        b->Iterations(std::max(3, n >= 1000 ? g_frames / 12 : g_frames / 4))->Unit(benchmark::kMillisecond);
    }
    for (int n : {10, 200, 1000}) frames(RegisterBenchmark("BM_ToyBoardDrag", BM_ToyBoardDrag)->Arg(n));
    frames(RegisterBenchmark("BM_ToyPanelScroll", BM_ToyPanelScroll));
    frames(RegisterBenchmark("BM_MaskedPen", BM_MaskedPen)->Arg(100)->Arg(20000));
    frames(RegisterBenchmark("BM_BackgroundPen", BM_BackgroundPen)->Arg(100));
    frames(RegisterBenchmark("BM_DragTileCopy", BM_DragTileCopy));
    frames(RegisterBenchmark("BM_DragCard", BM_DragCard));
    frames(RegisterBenchmark("BM_Matching/lesson6", BM_Matching, "menu/lession6/tiandi2"));
    frames(RegisterBenchmark("BM_Matching/lesson16", BM_Matching, "menu/lession16/tiandi2"));
    frames(RegisterBenchmark("BM_DieRoll", BM_DieRoll));
    const std::pair<const char*, double> movies[] = {{"menu/dui1", 0.0},  {"menu/dui2", 0.34}, {"menu/dui3", 0.67},
                                                     {"menu/dui4", 0.99}, {"menu/cuo1", 0.0},  {"menu/cuo2", 0.9}};
    for (const auto& [movie, u] : movies)
        frames(RegisterBenchmark((std::string("BM_FeedbackMovie/") + (movie + 5)).c_str(), BM_FeedbackMovie, movie, u));
    once(RegisterBenchmark("BM_LoadEveryScreen", BM_LoadEveryScreen));
    frames(RegisterBenchmark("BM_PageButton", BM_PageButton));
    RegisterBenchmark("BM_FirstFrame", BM_FirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
    once(RegisterBenchmark("BM_MemoryEveryScreen", BM_MemoryEveryScreen));
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--frames=", 9) == 0) g_frames = std::max(2, std::atoi(argv[i] + 9));
        else args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    QApplication app(n, args.data());
    if (n > 1 && std::strncmp(args[1], "--child=", 8) == 0) {
        std::string what = args[1] + 8;
        return what == "first-frame" ? firstFrameChild() : what == "memory" ? memoryChild() : 2;
    }
    registerAll();
    benchmark::Initialize(&n, args.data());
    size_t ran = benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ran == 0) {
        std::fprintf(stderr, "no benchmark matched\n");
        return 1;
    }
    return g_failures ? 1 : 0;
}
