// The stage: scene instances and their holders, time, pointer routing, sound, debug output,
// random numbers and painting. One thread runs all of it in turn.
#pragma once

#include <QRegion>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "stage/element.h"
#include "stage/handle.h"
#include "stage/scenedef.h"
#include "stage/schema.h"

class QPainter;

namespace stage {

class Stage;
class SceneInstance;
class Screen;

// ---- Time ------------------------------------------------------------------------------------
class Clock {
public:
    virtual ~Clock() = default;
    virtual double nowMs() const = 0;
};

class ManualClock : public Clock {
public:
    double nowMs() const override { return t_; }
    void set(double t) { t_ = t; }
    void advance(double ms) { t_ += ms; }

private:
    double t_ = 0;
};

// ---- Random ----------------------------------------------------------------------------------
class Random {
public:
    virtual ~Random() = default;
    virtual double next() = 0;  // uniform in [0, 1)
};

// Replays a fixed list of values in turn (tests), then repeats the last.
class FixedRandom : public Random {
public:
    explicit FixedRandom(std::vector<double> v) : v_(std::move(v)) {}
    double next() override;
    void set(std::vector<double> v) { v_ = std::move(v), i_ = 0; }

private:
    std::vector<double> v_;
    size_t i_ = 0;
};

class SeededRandom : public Random {
public:
    explicit SeededRandom(uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    double next() override;

private:
    uint64_t s_;
};

// ---- Sound -----------------------------------------------------------------------------------
using ChannelId = int;

class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    // Starts a sound; `durationMs` is its length as read from the file (or estimated).
    virtual void start(ChannelId id, const SoundDef& s, double durationMs) = 0;
    virtual void stop(ChannelId id) = 0;
};

// Keeps a log of what was started and stopped (tests and the headless driver).
class RecordingBackend : public SoundBackend {
public:
    struct Entry {
        std::string what;  // "play" or "stop"
        std::string name;
        ChannelId id;
    };
    void start(ChannelId id, const SoundDef& s, double) override {
        names[id] = s.name;
        log.push_back({"play", s.name, id});
    }
    void stop(ChannelId id) override { log.push_back({"stop", names.count(id) ? names[id] : "", id}); }
    std::vector<Entry> log;
    std::map<ChannelId, std::string> names;
};

// ---- Screens and clip kinds ------------------------------------------------------------------
class Screen {
public:
    explicit Screen(SceneInstance& s) : scene_(s) {}
    virtual ~Screen() = default;
    // Runs once when the scene's first frame is shown.
    virtual void setup() = 0;
    SceneInstance& instance() const { return scene_; }

protected:
    SceneInstance& scene_;
};

using ScreenFactory = std::function<std::unique_ptr<Screen>(SceneInstance&)>;

// The factory of a screen kind whose class takes the scene instance.
template <class T>
ScreenFactory screenFactory() {
    return [](SceneInstance& s) { return std::make_unique<T>(s); };
}
using ClipKindFactory = std::function<void(Clip&)>;

class Registry {
public:
    // A screen kind and the screen data it reads (none when no schema is given); a scene whose data
    // does not fit does not start.
    void addScreen(const std::string& cls, ScreenFactory f, DataSchema schema = {}) {
        screens_[cls] = std::move(f);
        schemas_[cls] = std::move(schema);
    }
    template <class T>
    void addScreen(const std::string& cls, ScreenFactory f, const Schema<T>& schema) {
        addScreen(cls, std::move(f), schema.checks());
    }
    // A screen kind whose class S takes the scene instance and hands out its schema, S::schema().
    template <class S>
    void addScreen(const std::string& cls) {
        addScreen(cls, screenFactory<S>(), S::schema());
    }
    const DataSchema* schema(const std::string& cls) const;
    // A clip kind and the data its symbols' `data { ... }` may give (none when no schema is given).
    // As a symbol is bound to it, whatever does not fit is told on the debug output as
    // "file:line: what"; the clip kind is bound all the same and reads what fits.
    void addClipKind(const std::string& cls, ClipKindFactory f, DataSchema schema = {});
    template <class T>
    void addClipKind(const std::string& cls, ClipKindFactory f, const Schema<T>& schema) {
        addClipKind(cls, std::move(f), schema.checks());
    }
    const DataSchema* clipSchema(const std::string& cls) const;
    const ScreenFactory* screen(const std::string& cls) const;
    const ClipKindFactory* clipKind(const std::string& cls) const;
    std::vector<std::string> screenKinds() const;
    bool hasScreen(const std::string& c) const { return screens_.count(c) != 0; }
    bool hasClipKind(const std::string& c) const { return clips_.count(c) != 0; }
    // The data reference of every kind registered (stage/schema.h).
    std::string dataReference() const;

private:
    std::map<std::string, ScreenFactory> screens_;
    std::map<std::string, DataSchema> schemas_;
    std::map<std::string, ClipKindFactory> clips_;
    std::map<std::string, DataSchema> clipSchemas_;
};

// ---- Scene instances -------------------------------------------------------------------------
// One loaded scene: its root clip, the screen that runs it, and everything it has started
// (per-frame handlers, timers, window listeners, sounds); unloading ends all of it.
class SceneInstance {
public:
    SceneInstance(Stage& st, std::shared_ptr<const SceneDef> def);
    ~SceneInstance();

    Stage& stage() const { return stage_; }
    const SceneDef& def() const { return *def_; }
    std::shared_ptr<const SceneDef> defPtr() const { return def_; }
    Clip& root() const { return *root_; }
    std::shared_ptr<Clip> rootPtr() const { return root_; }
    Screen* screen() const { return screen_.get(); }
    double fps() const { return def_->fps; }

    // Per-frame handlers run on each of this scene's ticks, in the order wired.
    Connection onEnterFrame(std::function<void()> fn);
    // One-shot timer on the stage clock; disconnecting it cancels it.
    Connection setTimeout(double ms, std::function<void()> fn);
    // Listeners on the whole window: every press, release or move, also off the scene's elements.
    Connection onWindow(PointerType t, PointerHandler fn);
    // Run at every press and release before its hit test, once the pointer stands at the new
    // point: what follows the pointer on frame ticks is brought to it there first.
    Connection onPointerCatchUp(std::function<void()> fn);
    // Sounds of this scene.
    ChannelId playSound(const std::string& name);
    void stopSound(ChannelId id);
    bool hasSound(const std::string& name) const { return def_->sounds.count(name) != 0; }
    // A new instance of one of the scene's symbols (a symbol copy).
    std::shared_ptr<Clip> makeSymbol(const std::string& name);
    void debug(const std::string& text) const;
    // The same, once per scene instance for each text (a fault met again on every frame).
    void debugOnce(const std::string& text);

    // The stage's tick of this scene.
    void tick();
    // True while a tick would change nothing: no per-frame handler, and no shown clip of the scene
    // that plays through frames. Such ticks need not wake the window.
    bool still() const;
    double nextTickAt = 0;
    bool alive = true;

    // A fault of the content that leaves the screen unable to work as meant (an answer that can
    // never be right, an element its data names that is not there): set-up goes on, and then the
    // scene does not start, with every such message.
    void refuse(const std::string& text) { refusals_.push_back(text); }

    // Builds the root and runs the screen's set-up; false when the class is unknown, the data does
    // not fit its schema or the screen refused its content.
    bool start(const Registry& reg, std::string& error);

private:
    friend class Stage;
    Stage& stage_;
    std::shared_ptr<const SceneDef> def_;
    std::shared_ptr<Clip> root_;
    std::unique_ptr<Screen> screen_;
    HandlerList<> enterFrame_;
    std::set<std::string> reported_;
    std::vector<std::string> refusals_;
};

// An element that loads a scene into itself. A new load replaces whatever it held or was still
// loading; the completion arrives as an event of its own after the scene's first frame has been
// shown; unloading ends everything the scene started.
class Holder : public Element {
public:
    explicit Holder(Stage& st);
    ~Holder() override;
    void load(const std::string& path);
    void unload();
    // The one completion routine of this holder (setting it again replaces it).
    void setCompletion(std::function<void()> fn) { completion_ = std::move(fn); }
    void clearCompletion() { completion_ = nullptr; }
    bool holdsScene() const { return content_ != nullptr; }
    bool loading() const { return loading_; }
    SceneInstance* content() const { return content_.get(); }
    Clip* contentRoot() const;
    const std::string& path() const { return path_; }

private:
    Stage& stage_;
    std::unique_ptr<SceneInstance> content_;
    std::function<void()> completion_;
    std::string path_;
    int token_ = 0;
    bool loading_ = false;
};

// ---- The stage -------------------------------------------------------------------------------
class Stage {
public:
    Stage(SceneLibrary& lib, const Registry& reg, Clock& clock, Random& random, SoundBackend& sound);
    ~Stage();

    SceneLibrary& library() const { return lib_; }
    const Registry& registry() const { return reg_; }
    Layer& root() { return *root_; }
    double width() const { return 1280; }
    double height() const { return 720; }
    // The time of the event being run (a timer or tick runs at its due time), else the clock's.
    double now() const { return inEvent_ ? eventTime_ : clock_.nowMs(); }
    Random& random() { return random_; }

    // Debug output: stderr (unless quiet) and a log the headless driver reads.
    void debug(const std::string& text);
    std::vector<std::string> debugLog;
    bool quiet = false;

    // Runs a function as an event of its own, after the current one.
    void post(std::function<void()> fn);
    // Runs posted events, due timers and due scene ticks up to the clock's time.
    void process();
    // The time of the next event that can change the picture (for the window's timer): a posted
    // event, a timer, or a tick of a scene that is not still; never, when nothing plays, follows
    // or waits.
    double nextDue() const;
    static constexpr double kNever = 1e300;
    // In the real window: ticks more than this far behind are skipped rather than replayed.
    double maxCatchUpMs = 0;
    // In the real window: a scene's first tick falls on a tick of a scene already running, so
    // that the window wakes once for both (a still screen then costs one wake-up a frame).
    bool shareTicks = false;
    // When a new scene running at `step` milliseconds a frame ticks first.
    double firstTick(double step) const;

    // Pointer input, in window (stage) coordinates.
    void pointerPress(QPointF p);
    void pointerRelease(QPointF p);
    void pointerMove(QPointF p);
    QPointF pointer() const { return pointer_; }
    // The point that what the child holds follows: the pointer, limited to the stage, so that a
    // thing let go anywhere (past the window's edge, in the black bars around the picture) stays
    // at least partly on the picture. Inside the stage it is the pointer itself.
    QPointF holdPoint() const;
    Element* hitTest(QPointF p);  // the topmost shown and enabled element under the point
    bool handUnderPointer() const { return hand_; }
    // Dragging keeps the offset between the pointer and the element's origin; the dragged
    // element follows the hold point at every move, press and release.
    void startDrag(Element* e);
    void stopDrag();
    Element* dragged() const { return drag_.lock().get(); }

    // Sound.
    ChannelId playSound(SceneInstance* owner, const SoundDef& s);
    void stopSound(ChannelId id);
    void stopAllSounds();
    bool soundPlaying(ChannelId id) const;
    SoundBackend& soundBackend() { return sound_; }

    // Window requests from the shell; the window (or the headless driver) acts on them.
    std::function<void(int)> windowRequest;  // 0 normal, 1 full screen, 2 quit
    int windowState = 1;                    // what was asked last

    // Painting. `deviceScale` maps stage units to device pixels.
    // Paints what lies in `clip` (stage units; empty: everything) through the painter's
    // transform from stage units to device pixels.
    void paint(QPainter& p, QRectF clip = QRectF());
    // The same for what lies in any of the rectangles (none: everything).
    void paint(QPainter& p, const std::vector<QRectF>& clip);
    void markDirty(Element* e);
    // Only `window` (window coordinates) of what `e` shows has changed.
    void markDirtyArea(Element* e, QRectF window);
    void markAllDirty() { dirtyAll_ = true; }
    bool needsPaint() const { return dirtyAll_ || !dirty_.empty() || !changed_.empty(); }
    // The region (stage units) to repaint, as a few rectangles, and forget it.
    std::vector<QRectF> takeDirtyRegion();
    // The box around that region, and forget it.
    QRectF takeDirtyRect();
    static constexpr size_t kDirtyRects = 6;  // at most this many rectangles in a region
    // A paint skips what lies wholly under opaque pixels painted above it (off only to prove that
    // nothing shows differently when it does).
    bool skipHidden = true;
    // While painting: false when a line from `a` to `b` (window coordinates) with `reach` around
    // it lies wholly outside the region being painted, so that drawing it would show nothing
    // (always true inside an element's effects, whose images hold more than the region).
    bool lineInRegion(QPointF a, QPointF b, double reach) const;

    // Bookkeeping used by scene instances and holders.
    void addInstance(SceneInstance* s);
    void removeInstance(SceneInstance* s);
    Connection addTimer(SceneInstance* owner, double ms, std::function<void()> fn);
    Connection addWindowListener(SceneInstance* owner, PointerType t, PointerHandler fn);
    Connection addCatchUp(SceneInstance* owner, std::function<void()> fn);
    void endInstance(SceneInstance* s);  // ends timers, listeners and sounds of a scene

private:
    void dispatch(PointerType t, QPointF p, Element* target);
    void notifyWindow(PointerType t, QPointF p, Element* target);
    // Brings the dragged element and everything that follows the pointer to the hold point.
    void bringHeld();
    Element* hit(Element* e, QPointF windowPt, const QTransform& parentToWindow);
    void updateHover(Element* target);
    void paintElement(QPainter& p, Element& e, double opacity, const QTransform& toWindow, bool force = false);
    // What a paint shows, in order: straight through the painter inside an element's effects;
    // else into the list of the paint, drawn once what lies hidden under opaque pixels is known.
    struct PaintList;
    std::shared_ptr<PaintList> list_;
    void showContent(QPainter& p, const Element& e, const QTransform& toDevice, double opacity);
    void showImage(QPainter& p, const QImage& img, QPoint at, QRect source, double opacity);
    void cutTo(QPainter& p, const QRectF& r);  // until uncut(), nothing shows outside `r` (stage units)
    void uncut(QPainter& p);
    void drawList(QPainter& p);
    // False when its effects do not fit and it is to be painted plainly.
    bool paintWithEffects(QPainter& p, Element& e, double opacity, const QTransform& toWindow);
    QImage renderEffects(Element& e, const QTransform& toWindow, QRect device);
    // How a change of an element reaches the screen; `touch` also tells its ancestors.
    struct Reach {
        bool attached = false;  // it lies in the stage's tree
        bool shown = true;      // neither it nor an ancestor is hidden
        bool inMask = false;    // it is (part of) a mask, which keeps no painted box
        double margin = 2;      // around its box: antialiasing and the glows it lies in
    };
    Reach reach(Element* e, bool touch);
    void addDirty(QRectF r);
    bool inClip(const QRectF& r) const;
    uint64_t serial_ = 0;  // changes counted, for the images kept of elements with effects
    int offscreen_ = 0;    // depth of offscreen passes for effects under way
    QTransform base_;  // window (stage) to device
    std::vector<QRectF> clip_;  // the region being painted
    void runDue(double until);
    void passStillTicks(double until);

    SceneLibrary& lib_;
    const Registry& reg_;
    Clock& clock_;
    Random& random_;
    SoundBackend& sound_;
    std::shared_ptr<Layer> root_;
    std::vector<SceneInstance*> instances_;
    std::deque<std::pair<double, std::function<void()>>> posted_;
    struct Timer : detail::Slot {
        double due = 0;
        SceneInstance* owner = nullptr;
        std::function<void()> fn;
    };
    std::vector<std::shared_ptr<Timer>> timers_;
    HandlerList<PointerEvent&> windowListeners_[4];  // by pointer event type, owned by their scene
    HandlerList<> catchUp_;                          // owned by their scene
    struct Channel {
        SceneInstance* owner;
        double endsAt;
        std::string name;
    };
    std::map<ChannelId, Channel> channels_;
    int nextId_ = 1;
    QPointF pointer_;
    std::weak_ptr<Element> pressTarget_, drag_;
    QPointF dragOffset_;
    std::vector<std::weak_ptr<Element>> hoverChain_;
    bool hand_ = false;
    std::vector<QRectF> dirty_;
    bool dirtyAll_ = true;
    std::vector<std::weak_ptr<Element>> changed_;
    bool processing_ = false;
    bool inEvent_ = false;
    double eventTime_ = 0;
};

// The stage on a device of a size, as the window shows it: scaled to fit and letterboxed in black.
struct Letterbox {
    Letterbox(const Stage& s, QSize device);
    double scale = 1, ox = 0, oy = 0;
    // The device pixels that show a rectangle of the stage (stage units), with a pixel around.
    QRect toDevice(QRectF stageRect) const;
    // The stage point under a device point; outside the picture (the black bars, past the
    // device's edge) it lies outside the stage.
    QPointF toStage(QPointF device) const { return {(device.x() - ox) / scale, (device.y() - oy) / scale}; }
    // Paints the stage into a region of the device (empty: all of it), the window's paint.
    void paint(Stage& s, QPainter& p, const QRegion& region) const;

private:
    QSize device_;
};

// Reads the length of a WAV file in milliseconds (0 when unreadable).
double wavDurationMs(const std::string& file);

}  // namespace stage
