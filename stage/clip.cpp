// Clips: a timeline of numbered, labelled frames; each frame builds the children it shows, moves
// them by their keys and runs its actions.
#include <algorithm>
#include <climits>

#include "stage/element.h"
#include "stage/stage.h"

namespace stage {

Clip::Clip(std::shared_ptr<const SymbolDef> def) : Element(Kind::Clip), def_(std::move(def)) {
    total_ = std::max(1, def_ ? def_->frames : 1);
    if (def_) {
        setHover(def_->hover);
        setHand(def_->hand);
    }
}

bool Clip::retime(std::shared_ptr<const SymbolDef> def) {
    if (!def || !def_ || def->children.size() != def_->children.size()) return false;
    def_ = std::move(def);
    total_ = std::max(1, def_->frames);
    frame_ = std::min(frame_, total_);
    syncChildren();
    return true;
}

void Clip::play() { playing_ = true; }
void Clip::stop() { playing_ = false; }

int Clip::frameOf(const std::string& label) const {
    if (!def_) return 0;
    auto it = def_->labels.find(label);
    return it == def_->labels.end() ? 0 : it->second;
}

void Clip::gotoAndStop(int f) {
    playing_ = false;
    showFrame(std::clamp(f, 1, total_), true);
}

void Clip::gotoAndPlay(int f) {
    playing_ = true;
    showFrame(std::clamp(f, 1, total_), true);
}

bool Clip::gotoAndStop(const std::string& label) {
    int f = frameOf(label);
    if (!f) return false;
    gotoAndStop(f);
    return true;
}

bool Clip::gotoAndPlay(const std::string& label) {
    int f = frameOf(label);
    if (!f) return false;
    gotoAndPlay(f);
    return true;
}

Connection Clip::onFrame(int frame, std::function<void()> fn) { return frameFns_[frame].connect(std::move(fn)); }

void Clip::tick() {
    if (!playing_ || total_ <= 1) return;
    showFrame(frame_ >= total_ ? 1 : frame_ + 1, true);
}

void Clip::enter() { showFrame(frame_, true); }

void Clip::showFrame(int f, bool runActions) {
    // What the frame shows differently tells the stage itself: the children that move, come or go.
    frame_ = f;
    syncChildren();
    if (!runActions || !def_) return;
    if (gotoDepth_ > 8) return;  // a chain of gotos that never settles
    ++gotoDepth_;
    ElementPtr keep = shared_from_this();
    auto range = def_->actions.equal_range(f);
    for (auto it = range.first; it != range.second; ++it) {
        const Action& a = it->second;
        if (frame_ != f) break;  // an earlier action went elsewhere
        switch (a.kind) {
        case Action::Kind::Stop: playing_ = false; break;
        case Action::Kind::Play: playing_ = true; break;
        case Action::Kind::Sound:
            if (scene()) scene()->playSound(a.label);
            break;
        case Action::Kind::GotoPlay:
        case Action::Kind::GotoStop: {
            int target = a.label.empty() ? a.frame : frameOf(a.label);
            playing_ = a.kind == Action::Kind::GotoPlay;
            showFrame(std::clamp(target, 1, total_), true);
            break;
        }
        }
    }
    if (frame_ == f) {
        auto it = frameFns_.find(f);
        if (it != frameFns_.end()) it->second.dispatchWhile([this, f] { return frame_ == f; });
    }
    --gotoDepth_;
}

namespace {
double ease(double t, Ease e) {
    switch (e) {
    case Ease::Linear: return t;
    case Ease::In: return t * t;
    case Ease::Out: return 1 - (1 - t) * (1 - t);
    case Ease::InOut: return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    }
    return t;
}
}  // namespace

void Clip::applyKeys(Element& e, const ElementDef& d) const {
    if (d.keys.empty() || e.scripted) return;
    int f = frame_;
    auto value = [&](std::optional<double> Key::*m, double dflt) {
        // The last key at or before the frame that sets the property, and the next one after it.
        const Key* pa = nullptr;
        const Key* pb = nullptr;
        for (const Key& k : d.keys) {
            if (!(k.*m)) continue;
            if (k.frame <= f) pa = &k;
            else if (!pb) pb = &k;
        }
        if (!pa && !pb) return dflt;
        if (!pa) return *(pb->*m);
        if (!pb) return *(pa->*m);
        double t = static_cast<double>(f - pa->frame) / static_cast<double>(pb->frame - pa->frame);
        t = ease(t, pb->ease);
        return *(pa->*m) + (*(pb->*m) - *(pa->*m)) * t;
    };
    e.setPos(value(&Key::x, d.x), value(&Key::y, d.y));
    e.setScale(value(&Key::sx, d.sx), value(&Key::sy, d.sy));
    e.setRotation(value(&Key::rot, d.rot));
    e.setAlpha(value(&Key::alpha, d.alpha));
    e.scripted = false;
}

namespace {
bool showsOn(const ElementDef& d, int frame) { return frame >= d.from && frame <= d.to; }
}  // namespace

void Clip::syncChildren() {
    if (!def_ || !scene()) return;
    const auto& defs = def_->children;
    // What the timeline placed and still shows, by its place in the symbol: one pass, so a frame
    // with many elements costs time in proportion to them.
    std::vector<Element*> existing(defs.size(), nullptr);
    for (const auto& c : children_)
        if (c->placement >= 0 && static_cast<size_t>(c->placement) < defs.size()) existing[static_cast<size_t>(c->placement)] = c.get();
    std::vector<ElementPtr> added;
    bool removing = false;
    for (size_t i = 0; i < defs.size(); ++i) {
        const ElementDef& d = defs[i];
        bool active = showsOn(d, frame_);
        if (active && !existing[i]) {
            Builder b(scene()->defPtr(), scene());
            ElementPtr e = b.element(d);
            if (!e) continue;
            e->placement = static_cast<int>(i);
            added.push_back(std::move(e));
        } else if (!active && existing[i]) {
            removing = true;
        } else if (active) {
            applyKeys(*existing[i], d);
        }
    }
    if (!removing && added.empty()) return;
    // One pass rebuilds the stacking order: elements that left go, and each new element goes
    // just above the last timeline element below it in the symbol, under elements added by code.
    std::vector<ElementPtr> old = std::move(children_);
    children_.clear();
    children_.reserve(old.size() + added.size());
    std::vector<ElementPtr> byCode;  // code-added children not yet placed
    std::vector<ElementPtr> gone;    // kept alive until the order is rebuilt
    auto flushCode = [&] {
        for (auto& c : byCode) children_.push_back(std::move(c));
        byCode.clear();
    };
    size_t next = 0;
    auto insertUpTo = [&](int placement) {
        // New elements that belong below `placement`.
        for (; next < added.size() && added[next]->placement < placement; ++next) {
            attach(added[next]);
            children_.push_back(added[next]);
        }
    };
    for (auto& c : old) {
        int pl = c->placement;
        if (pl >= 0) {
            if (removing && static_cast<size_t>(pl) < defs.size() && !showsOn(defs[static_cast<size_t>(pl)], frame_)) {
                c->changed();
                c->parent_ = nullptr;
                gone.push_back(std::move(c));
                continue;
            }
            insertUpTo(pl);
            flushCode();
            children_.push_back(std::move(c));
        } else if (pl == Element::kUnderTimeline) {
            flushCode();
            children_.push_back(std::move(c));
        } else {
            byCode.push_back(std::move(c));
        }
    }
    insertUpTo(INT_MAX);
    flushCode();
    for (auto& e : added) e->changedPlace();
    gone.clear();
    for (auto& e : added) {
        if (e->parent() != this) continue;  // code run by an earlier one took it away
        applyKeys(*e, *e->def);
        if (e->kind() == Kind::Clip) {
            auto* c = static_cast<Clip*>(e.get());
            c->enter();
            if (!c->symbol()->cls.empty()) {
                if (auto* f = scene()->stage().registry().clipKind(c->symbol()->cls)) (*f)(*c);
                else scene()->debug("the clip kind '" + c->symbol()->cls + "' of the symbol '" +
                                    c->symbol()->name + "' is not known");
            }
        }
    }
    if (!added.empty()) {
        for (const auto& c : children_) {
            if (!c->def || c->def->mask.empty() || c->mask()) continue;
            if (Element* m = child(c->def->mask)) c->setMask(m);
        }
    }
}

}  // namespace stage
