#include "screens/common/base.h"

namespace courseware {

stage::Element* BaseScreen::el(const std::string& name) const {
    stage::Element* e = root().child(name);
    if (!e) debug(scene_.def().sourceFile + ": the screen needs an element '" + name + "'");
    return e;
}

stage::Element& BaseScreen::need(const std::string& name) const {
    stage::Element* e = root().child(name);
    return e ? *e : needClip(name);
}

stage::Clip& BaseScreen::needClip(const std::string& name) const {
    stage::Element* e = el(name);
    if (e && e->kind() == stage::Element::Kind::Clip) return static_cast<stage::Clip&>(*e);
    if (e) debug(scene_.def().sourceFile + ": the element '" + name + "' is not a clip");
    return standIn(name);
}

stage::Clip& BaseScreen::standIn(const std::string& name) const {
    auto s = std::make_shared<stage::Clip>(nullptr);
    s->setName(name);
    s->setScene(&scene_);
    standIns_.push_back(s);
    return *s;
}

void BaseScreen::onClick(stage::Element& e, std::function<void(stage::Element&)> fn) const {
    e.on(stage::PointerType::Click, [fn](stage::PointerEvent& ev) { fn(*ev.current); });
}

void BaseScreen::onPress(stage::Element& e, std::function<void(stage::Element&)> fn) const {
    e.on(stage::PointerType::Press, [fn](stage::PointerEvent& ev) { fn(*ev.current); });
}

void BaseScreen::onRelease(stage::Element& e, std::function<void(stage::Element&)> fn) const {
    e.on(stage::PointerType::Release, [fn](stage::PointerEvent& ev) { fn(*ev.current); });
}

Navigation* BaseScreen::nav() const {
    stage::Element* slot = root().parent();
    if (!slot || !slot->parent()) return nullptr;
    stage::SceneInstance* owner = slot->parent()->scene();
    if (!owner || !owner->screen()) return nullptr;
    return dynamic_cast<Navigation*>(owner->screen());
}

const stage::Node& BaseScreen::data(const std::string& kind) const {
    static const stage::Node empty;
    for (const auto& n : scene_.def().data.children)
        if (n.kind == kind) return n;
    return empty;
}

std::vector<const stage::Node*> BaseScreen::dataAll(const std::string& kind) const {
    std::vector<const stage::Node*> v;
    for (const auto& n : scene_.def().data.children)
        if (n.kind == kind) v.push_back(&n);
    return v;
}

std::string BaseScreen::dataText(const stage::Node& n, const std::string& key, const std::string& dflt) const {
    const stage::Value* v = n.prop(key);
    return v ? v->text : dflt;
}

double BaseScreen::dataNumber(const stage::Node& n, const std::string& key, double dflt) const {
    const stage::Value* v = n.prop(key);
    if (!v) return dflt;
    if (!v->isNumber()) {
        debug(scene_.def().sourceFile + ":" + std::to_string(v->line) + ": '" + key + "' should be a number");
        return dflt;
    }
    return v->number;
}

double BaseScreen::dataArg(const stage::Node& n, size_t i, double dflt) const {
    if (i >= n.args.size()) return dflt;
    if (!n.args[i].isNumber()) {
        debug(scene_.def().sourceFile + ":" + std::to_string(n.line) + ": '" + n.kind + "' takes a number");
        return dflt;
    }
    return n.args[i].number;
}

int BaseScreen::numberAfter(const std::string& name, size_t prefix) {
    if (name.size() <= prefix) return 0;
    return stage::textToInt(name.substr(prefix));
}

std::vector<std::string> BaseScreen::words(const std::string& s) { return stage::splitWords(s); }

}  // namespace courseware
