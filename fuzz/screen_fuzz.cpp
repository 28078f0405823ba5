// Fuzzes what a child meets: any bytes, taken as a scene, are parsed and built into a screen with
// the courseware's kinds over the real content (its libraries and art), then played, pressed,
// clicked and dragged, and painted at 1920 x 1080. Nothing may crash or hang.
#include <QGuiApplication>
#include <cstdint>
#include <string>
#include <vector>

#include "app/kinds.h"
#include "stage/headless.h"

namespace {

// What takes the pointer, at any depth, in stacking order.
void pointerTargets(stage::Element& e, std::vector<stage::Element*>& out) {
    for (const auto& c : e.children()) {
        if (out.size() >= 48) return;
        if (!c->visible() || !c->enabled()) continue;
        if (c->hasHandlers(stage::PointerType::Click) || c->hasHandlers(stage::PointerType::Press))
            out.push_back(c.get());
        pointerTargets(*c, out);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stage::Headless h(courseware::registerKinds);
    std::string err;
    if (!h.library->addScene("fuzz", std::string(reinterpret_cast<const char*>(data), size), err)) return 0;
    h.load("fuzz");
    h.advance(100);
    h.render(1920, 1080);
    std::vector<stage::Element*> targets;
    pointerTargets(h.stage->root(), targets);
    std::vector<QPointF> points;
    for (stage::Element* e : targets) points.push_back(e->bounds(nullptr).center());
    // Pointer handlers may remove elements: press by position, not by element.
    for (QPointF p : points) {
        h.click(p);
        h.advance(40);
    }
    for (size_t i = 0; i + 1 < points.size() && i < 8; ++i) h.drag(points[i], points[i + 1], 3);
    for (int y = 60; y < 720; y += 150)
        for (int x = 80; x < 1280; x += 200) h.click(QPointF(x, y));
    h.drag(QPointF(640, 360), QPointF(100, 100), 3);
    h.render(1920, 1080);
    h.advance(1500);
    h.render(1920, 1080);
    return 0;
}
