/*
 * Runs a stage by hand, with no window behind it. The constructor prepares the library and the
 * registry and builds the stage from them, and load() keeps one holder at a time under the stage's
 * root. Pointer calls and clock moves change the state first and then call process(), so their
 * effects can be read on return.
 */
#include "stage/headless.h"

#include <QPainter>
#include <cmath>

#include "stage/files.h"

namespace stage {

std::string defaultContentDir() { return programData().content; }

std::string defaultVoiceDir() { return programData().voice; }

QImage renderStage(Stage& s, int width, int height) {
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    renderStage(s, img);
    return img;
}

void renderStage(Stage& s, QImage& img) {
    QPainter p(&img);
    Letterbox(s, img.size()).paint(s, p, QRegion());
    p.end();
    s.takeDirtyRect();
}

Headless::Headless(const std::function<void(Registry&)>& registerKinds, std::string contentDir, std::string voiceDir) {
    if (contentDir.empty()) contentDir = defaultContentDir();
    if (voiceDir.empty()) voiceDir = defaultVoiceDir();
    library = std::make_unique<SceneLibrary>(contentDir, voiceDir);
    if (registerKinds) registerKinds(registry);
    // Built after registerKinds has run, so that callback finds `stage` still null.
    stage = std::make_unique<Stage>(*library, registry, clock, random, sound);
    stage->quiet = true;
    stage->windowRequest = [this](int s) { stage->windowState = s; };
}

// The holder was made from the stage, so it is unloaded and released while the stage still exists.
Headless::~Headless() {
    if (top_) top_->unload();
    top_.reset();
    stage.reset();
}

// Lets go of the previous holder, so a reference from an earlier call must not be used after this
// one.
Holder& Headless::load(const std::string& path) {
    if (top_) {
        top_->unload();
        top_->removeFromParent();
    }
    top_ = std::make_shared<Holder>(*stage);
    top_->setName("scene");
    stage->root().addChild(top_);
    top_->load(path);
    stage->process();
    return *top_;
}

Holder& Headless::runShell() { return load("start"); }

void Headless::press(QPointF p) {
    stage->pointerPress(p);
    stage->process();
}

void Headless::move(QPointF p) {
    stage->pointerMove(p);
    stage->process();
}

void Headless::release(QPointF p) {
    stage->pointerRelease(p);
    stage->process();
}

void Headless::click(QPointF p) {
    move(p);
    press(p);
    release(p);
}

// With 4 steps from x = 0 to 100 the moves land on 25, 50, 75 and 100, and the clock advances five
// times by about 41.7 ms. With zero steps the release at b directly follows that first advance.
void Headless::drag(QPointF a, QPointF b, int steps) {
    move(a);
    press(a);
    advance(1000.0 / 24);
    for (int i = 1; i <= steps; ++i) {
        move(a + (b - a) * (static_cast<double>(i) / steps));
        advance(1000.0 / 24);
    }
    release(b);
}

namespace {
// A child's whole subtree is searched before its earlier siblings. A match of `first` without
// `rest` below it does not end the search.
Element* findIn(Element& e, const std::string& first, const std::string& rest) {
    const auto& kids = e.children();
    for (size_t i = kids.size(); i-- > 0;) {
        Element* c = kids[i].get();
        if (c->name() == first) {
            if (rest.empty()) return c;
            if (Element* r = c->find(rest)) return r;
        }
        if (Element* r = findIn(*c, first, rest)) return r;
    }
    return nullptr;
}
}  // namespace

// "a.b.c" splits into "a" and "b.c"; the root's own name is not tested.
Element* Headless::find(const std::string& name) const {
    size_t dot = name.find('.');
    std::string first = name.substr(0, dot);
    std::string rest = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    return findIn(stage->root(), first, rest);
}

QPointF Headless::centre(const std::string& name) const {
    Element* e = find(name);
    if (!e) return QPointF(-1, -1);
    return e->bounds(nullptr).center();
}

bool Headless::clickOn(const std::string& name) {
    Element* e = find(name);
    if (!e) return false;
    click(e->bounds(nullptr).center());
    return true;
}

// One jump and one process() call, however large `ms` is.
void Headless::advance(double ms) {
    double target = clock.nowMs() + ms;
    clock.set(target);
    stage->process();
}

// The extra 0.001 ms keeps rounding from leaving the clock just short of the last tick.
void Headless::ticks(int n, double fps) { advance(n * 1000.0 / fps + 0.001); }

std::vector<std::string> Headless::soundLog() const {
    std::vector<std::string> v;
    for (const auto& e : sound.log) v.push_back(e.what + " " + e.name);
    return v;
}

QImage Headless::render(int width, int height) { return renderStage(*stage, width, height); }

bool Headless::renderPng(const std::string& file, int width, int height) {
    return render(width, height).save(QString::fromStdString(file), "PNG");
}

}  // namespace stage
