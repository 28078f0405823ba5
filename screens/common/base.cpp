#include "screens/common/base.h"

#include <cmath>

#include "screens/common/frame.h"

namespace courseware {

stage::Element* BaseScreen::el(const std::string& path) const {
    stage::Element* e = find(path);
    if (!e) problem("the screen needs an element '" + path + "'");
    return e;
}

stage::Element& BaseScreen::need(const std::string& path) const {
    stage::Element* e = find(path);
    return e ? *e : needClip(path);
}

stage::Clip& BaseScreen::needClip(const std::string& path) const {
    stage::Element* e = el(path);
    if (e && e->kind() == stage::Element::Kind::Clip) return static_cast<stage::Clip&>(*e);
    if (e) problem("the element '" + path + "' is not a clip");
    return standIn(path);
}

// Missing elements keep their place in the result, so entry i is always the one numbered from + i:
// "a", 2, 3 gives a2, a3, a4.
std::vector<stage::Element*> BaseScreen::needAll(const std::string& prefix, int from, int count) const {
    std::vector<stage::Element*> v;
    for (int i = 0; i < count; ++i) v.push_back(&need(prefix + std::to_string(from + i)));
    return v;
}

// standIns_ shares ownership, which keeps the returned reference valid as long as the screen
// lives. The clip gets the scene but no parent. Each miss makes a new one, so two lookups of the
// same missing path give different clips.
stage::Clip& BaseScreen::standIn(const std::string& name) const {
    auto s = std::make_shared<stage::Clip>(nullptr);
    s->setName(name);
    s->setScene(&scene_);
    standIns_.push_back(s);
    return *s;
}

namespace {
// Passes on the element that was wired, not the one the event started from, so a handler on a
// parent gets the parent even when a child was hit.
stage::Connection wireOn(stage::Element& e, stage::PointerType t, std::function<void(stage::Element&)> fn) {
    return e.on(t, [fn = std::move(fn), self = &e](stage::PointerEvent&) { fn(*self); });
}
}  // namespace

stage::Connection BaseScreen::onClick(stage::Element& e, std::function<void(stage::Element&)> fn) const {
    return wireOn(e, stage::PointerType::Click, std::move(fn));
}
stage::Connection BaseScreen::onPress(stage::Element& e, std::function<void(stage::Element&)> fn) const {
    return wireOn(e, stage::PointerType::Press, std::move(fn));
}
stage::Connection BaseScreen::onRelease(stage::Element& e, std::function<void(stage::Element&)> fn) const {
    return wireOn(e, stage::PointerType::Release, std::move(fn));
}
stage::Connection BaseScreen::onMove(stage::Element& e, std::function<void(stage::Element&)> fn) const {
    return wireOn(e, stage::PointerType::Move, std::move(fn));
}

stage::Connection BaseScreen::onWindow(stage::PointerType t, std::function<void()> fn) const {
    return scene_.onWindow(t, [fn = std::move(fn)](stage::PointerEvent&) { fn(); });
}

stage::Connection BaseScreen::onScreen(stage::PointerType t, std::function<void()> fn) const {
    // Wired on the screen's root: it gets what bubbles up from any of its elements.
    return root().on(t, [fn = std::move(fn)](stage::PointerEvent&) { fn(); });
}

std::shared_ptr<stage::Layer> BaseScreen::addLayer(const std::string& name) const {
    auto l = std::make_shared<stage::Layer>();
    l->setName(name);
    l->setScene(&scene_);
    root().addChild(l);
    return l;
}

std::shared_ptr<stage::Ink> BaseScreen::addInk(const std::string& name) const {
    auto ink = std::make_shared<stage::Ink>();
    ink->setName(name);
    ink->setScene(&scene_);
    root().addChild(ink);
    return ink;
}

// Climbs from this screen's root to its slot, then asks the slot's parent for the scene it belongs
// to. The result is null at any gap on the way, and also when that scene's screen is not a
// Navigation.
Navigation* BaseScreen::nav() const {
    stage::Element* slot = root().parent();
    if (!slot || !slot->parent()) return nullptr;
    stage::SceneInstance* owner = slot->parent()->scene();
    if (!owner || !owner->screen()) return nullptr;
    return dynamic_cast<Navigation*>(owner->screen());
}

void BaseScreen::problem(int line, const std::string& what) const {
    debug(file() + ":" + std::to_string(line) + ": " + what);
}

void BaseScreen::problem(const std::string& what) const { debug(file() + ": " + what); }

void BaseScreen::refuse(int line, const std::string& what) const {
    scene_.refuse(file() + ":" + std::to_string(line) + ": " + what);
}

bool BaseScreen::refuseMissing(int line, const std::vector<std::string>& names) const {
    std::string missing;
    int n = 0;
    // n counts every missing name, but only the first five are spelled out. With seven missing,
    // the message lists five and ends with "and 2 more".
    for (const auto& name : names)
        if (!has(name) && ++n <= 5) missing += (missing.empty() ? "'" : ", '") + name + "'";
    if (n == 0) return true;
    refuse(line, "the data names " + std::string(n == 1 ? "the element " : "elements ") + missing +
                     (n > 5 ? " and " + std::to_string(n - 5) + " more" : "") + " that the scene does not have");
    return false;
}

int BaseScreen::numberAfter(const std::string& name, size_t prefix) {
    // Without this, substr would throw for a name shorter than the prefix. The 0 returned here
    // looks the same as the number in "a0".
    if (name.size() <= prefix) return 0;
    return stage::textToInt(name.substr(prefix));
}

std::vector<std::string> BaseScreen::words(const std::string& s) { return stage::splitWords(s); }

// With "index+3", from 0 and count 4 the labels are 3, 4, 5, 6. Plain text goes through words, and
// there `count` is not applied: the list may be shorter or longer than the number of items.
std::vector<std::string> BaseScreen::labelsFor(int line, const std::string& text, int from, int count) const {
    const std::string lead = "index+";
    if (text.rfind(lead, 0) != 0) return words(text);
    std::string rest = text.substr(lead.size());
    double k = 0;
    // The number must take up the whole rest, so trailing characters are rejected. The empty check
    // is needed because reading nothing from nothing would also match the size. The limit on k
    // keeps the conversion to int in range.
    if (stage::readNumber(rest, k) != rest.size() || rest.empty() || k != std::floor(k) ||
        std::abs(k) > kMaxLabelOffset) {
        problem(line, "'" + text.substr(0, 24) + "' should be index+N, N a whole number of at most " +
                          std::to_string(kMaxLabelOffset));
        return {};
    }
    std::vector<std::string> v;
    for (int i = from; i < from + count; ++i) v.push_back(std::to_string(i + stage::toInt(k)));
    return v;
}

}  // namespace courseware
