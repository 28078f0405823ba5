#include "tests/support.h"

namespace testing_support {

std::string fixtureDir() { return COURSEWARE_FIXTURE_DIR; }

std::string chainedSymbols(const std::string& sceneLine, int n, int each, const std::string& name) {
    std::string s = sceneLine + "\n";
    for (int i = 0; i < n; ++i) {
        s += "symbol s" + std::to_string(i) + " {\n";
        for (int k = 0; k < each && i + 1 < n; ++k) s += " place s" + std::to_string(i + 1) + "\n";
        s += " rect 0 0 1 1\n}\n";
    }
    return s + "place s0 name=" + name + "\n";
}

courseware::Shell& Courseware::startShell() { return *testing_support::startShell(*this); }

courseware::Shell* Courseware::shell() const {
    stage::Holder* h = top();
    if (!h || !h->content()) return nullptr;
    return dynamic_cast<courseware::Shell*>(h->content()->screen());
}

void Courseware::openPath(int lesson, const std::string& page) {
    courseware::Shell* s = shell();
    ASSERT_NE(s, nullptr);
    openPage(*s, lesson, page);
    advance(100);
}

stage::Clip* Courseware::screenRoot() const {
    courseware::Shell* s = shell();
    return s ? shownScreen(*s) : nullptr;
}

stage::Element* Courseware::el(const std::string& name) const {
    stage::Clip* r = screenRoot();
    return r ? r->find(name) : nullptr;
}

namespace {
// The window box of what an element shows that takes the pointer: its shown, enabled parts (a
// story's narration toggle also holds pictures that take no pointer).
void pointerBox(const stage::Element& e, QRectF& box) {
    if (!e.visible() || !e.enabled() || e.isMask()) return;
    QRectF own = e.contentBounds();
    if (own.width() > 0 && own.height() > 0) box = box.united(e.windowTransform().mapRect(own));
    for (const auto& c : e.children()) pointerBox(*c, box);
}
}  // namespace

QPointF Courseware::at(const std::string& name) const {
    stage::Element* e = el(name);
    if (!e) return QPointF(-1, -1);
    QRectF box;
    pointerBox(*e, box);
    return box.isEmpty() ? e->bounds(nullptr).center() : box.center();
}

void Courseware::clickEl(const std::string& name) {
    ASSERT_NE(el(name), nullptr) << name;
    click(at(name));
}

bool Courseware::hasLine(const std::string& line) const { return countLines(line) > 0; }

int Courseware::countLines(const std::string& line) const {
    int n = 0;
    for (const auto& l : debugLines())
        if (l == line) ++n;
    return n;
}

}  // namespace testing_support
