// The stage without a window: for tests, tools and benchmarks. It runs on a manual clock, records
// sounds instead of playing them, and renders to images.
#pragma once

#include <QImage>
#include <functional>
#include <memory>
#include <string>

#include "stage/stage.h"

namespace stage {

class Headless {
public:
    // `registerKinds` binds the screen and clip kinds; content and voice folders default to the
    // project's own.
    explicit Headless(const std::function<void(Registry&)>& registerKinds, std::string contentDir = {},
                      std::string voiceDir = {});
    ~Headless();

    ManualClock clock;
    FixedRandom random{{0.5}};
    RecordingBackend sound;
    std::unique_ptr<SceneLibrary> library;
    Registry registry;
    std::unique_ptr<Stage> stage;

    // Loads a scene into a holder on the window and lets it complete.
    Holder& load(const std::string& path);
    // Loads the shell's scene `start` as the program does.
    Holder& runShell();
    Holder* top() const { return top_.get(); }

    // Pointer input at window points; each step lets posted events run.
    void press(QPointF p);
    void move(QPointF p);
    void release(QPointF p);
    void click(QPointF p);
    // Drags from a to b in `steps` moves, with a tick between them.
    void drag(QPointF a, QPointF b, int steps = 4);
    // The first element called `name` (a dotted path is allowed), searching the topmost scenes
    // first; null when there is none.
    Element* find(const std::string& name) const;
    // The centre of an element's box in window coordinates.
    QPointF centre(const std::string& name) const;
    bool clickOn(const std::string& name);

    // Time.
    void advance(double ms);
    void ticks(int n, double fps = 24);
    void settle() { stage->process(); }

    // Output.
    std::vector<std::string> debugLines() const { return stage->debugLog; }
    void clearDebug() { stage->debugLog.clear(); }
    std::vector<std::string> soundLog() const;  // "play name", "stop name"
    void clearSounds() { sound.log.clear(); }
    QImage render(int width = 1280, int height = 720);
    bool renderPng(const std::string& file, int width = 1280, int height = 720);

private:
    std::shared_ptr<Holder> top_;
};

// Where the program's content and spoken narrations are, found relative to its executable
// (stage/files.h).
std::string defaultContentDir();
std::string defaultVoiceDir();

// Renders a stage into an image at a size, letterboxed like the window.
QImage renderStage(Stage& s, int width, int height);
// The same into an image of the caller's, over every pixel of it (a test that renders every
// frame keeps one image).
void renderStage(Stage& s, QImage& img);

}  // namespace stage
