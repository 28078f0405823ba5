// The element tree: children and their stacking order, place, scale, turn and visibility, the
// coordinates between elements and the window, pointer handlers, effects, and the changes each of
// these tells the stage.
#include "stage/element.h"

#include <algorithm>

#include "stage/stage.h"

namespace stage {

// Children are held by shared pointers and point back to their parent with a raw pointer, so the
// attaching and removing code keeps both sides in step. Setters store the new value and report to
// the stage through the scene, and an element without a scene changes silently. Coordinates go
// through the window: each element's local transform is combined with those of its parents, and
// mapping back inverts the result.
Element::~Element() {
    // A child may outlive its parent when someone else holds it, so its back pointer must not
    // dangle.
    for (auto& c : children_) c->parent_ = nullptr;
}

Stage* Element::stage() const { return scene_ ? &scene_->stage() : nullptr; }

void Element::changed() {
    if (scene_) scene_->stage().markDirty(this);
}

void Element::changedArea(QRectF local) {
    if (scene_) scene_->stage().markDirtyArea(this, windowTransform().mapRect(local));
}

// Setting `moved` is what sets this apart from changed(); alpha and visibility changes go through
// here too.
void Element::changedPlace() {
    moved = true;
    changed();
}

void Element::attach(ElementPtr c) {
    // Leaving the old parent comes first, so an element is never listed twice. The shared pointer
    // `c` keeps it alive meanwhile.
    if (c->parent_) c->parent_->removeChild(c.get());
    c->parent_ = this;
    if (!c->scene_) c->scene_ = scene_;
}

void Element::addChild(ElementPtr c) {
    if (!c || c.get() == this) return;
    attach(c);
    children_.push_back(std::move(c));
    children_.back()->changedPlace();
}

void Element::addChildAt(ElementPtr c, size_t index) {
    if (!c || c.get() == this) return;
    attach(c);
    // The index counts after attach() has taken c out of its old place. With A, B, C here, adding
    // A at 2 gives B, C, A.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<long>(index), c);
    c->changedPlace();
}

void Element::removeChild(Element* c) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == c) {
            // Reported while the parent link still stands, since the window transform is computed
            // through it.
            c->changed();
            c->parent_ = nullptr;
            ElementPtr keep = *it;  // the caller may hold the last reference
            children_.erase(it);
            return;
        }
    }
}

void Element::removeAllChildren() {
    auto old = std::move(children_);
    children_.clear();
    for (auto& c : old) {
        c->changed();
        c->parent_ = nullptr;
    }
}

void Element::removeFromParent() {
    // This may destroy the element, so nothing may touch it afterwards.
    if (parent_) parent_->removeChild(this);
}

int Element::indexOf(const Element* c) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == c) return static_cast<int>(i);
    return -1;
}

// The index counts with c already taken out, and one past the end means the top: in A, B, C,
// moving A to 1 gives B, A, C.
void Element::setChildIndex(Element* c, size_t index) {
    int i = indexOf(c);
    if (i < 0) return;
    ElementPtr keep = children_[static_cast<size_t>(i)];
    children_.erase(children_.begin() + i);
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<long>(index), keep);
    keep->changed();
}

// The index is read before c is taken out, so the result depends on direction. In A, B, C, moving
// A to C gives B, C, A, but moving C to A gives C, A, B.
void Element::moveToIndexOf(Element* c, Element* other) {
    int j = indexOf(other);
    if (j < 0) return;
    setChildIndex(c, static_cast<size_t>(j));
}

void Element::raiseToTop(Element* c) { setChildIndex(c, children_.size()); }

Element* Element::child(const std::string& name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

// Walks one name per level: "a.b" takes child "a", then its child "b". A missing name ends the
// walk with null, and an empty part looks for a child with an empty name.
Element* Element::find(const std::string& path) const {
    const Element* e = this;
    size_t i = 0;
    while (e && i <= path.size()) {
        size_t j = path.find('.', i);
        if (j == std::string::npos) j = path.size();
        e = e->child(path.substr(i, j - i));
        i = j + 1;
    }
    return const_cast<Element*>(e);
}

void Element::setPos(double x, double y) {
    // Set even when the position turns out to be the same.
    scripted = true;
    if (x == x_ && y == y_) return;
    // Reported once with the old position still in force, and again after the new one is stored.
    changed();
    x_ = x;
    y_ = y;
    changedPlace();
}

void Element::setScale(double sx, double sy) {
    scripted = true;
    if (sx == sx_ && sy == sy_) return;
    changed();
    sx_ = sx;
    sy_ = sy;
    changedPlace();
}

void Element::setRotation(double d) {
    scripted = true;
    if (d == rot_) return;
    changed();
    rot_ = d;
    changedPlace();
}

void Element::setAlpha(double a) {
    scripted = true;
    a = std::clamp(a, 0.0, 1.0);
    if (a == alpha_) return;
    alpha_ = a;
    changedPlace();
}

void Element::setVisible(bool v) {
    if (v == visible_) return;
    changed();
    visible_ = v;
    changedPlace();
}

// Qt applies the last call first: scale, then turn, then move. With scale 2, turn 90 and position
// (10, 5), the point (1, 0) becomes (2, 0), (0, 2) and finally (10, 7).
QTransform Element::localTransform() const {
    QTransform t;
    t.translate(x_, y_);
    if (rot_ != 0) t.rotate(rot_);
    if (sx_ != 1 || sy_ != 1) t.scale(sx_, sy_);
    return t;
}

QTransform Element::windowTransform() const {
    QTransform t = localTransform();
    for (const Element* p = parent_; p; p = p->parent_) t = t * p->localTransform();
    return t;
}

QPointF Element::mapFromWindow(QPointF p) const {
    bool ok = true;
    QTransform inv = windowTransform().inverted(&ok);
    // A scale of zero has no inverse, and the answer is then (0, 0).
    return ok ? inv.map(p) : QPointF();
}

QPointF Element::mapTo(const Element* other, QPointF p) const {
    QPointF w = mapToWindow(p);
    return other ? other->mapFromWindow(w) : w;
}

namespace {
void accumulate(const Element& e, const QTransform& t, QRectF& box, bool& any) {
    QRectF own = e.contentBounds();
    if (!own.isNull() || own.width() > 0 || own.height() > 0) {
        QRectF m = t.mapRect(own);
        box = any ? box.united(m) : m;
        any = true;
    }
    for (const auto& c : e.children()) {
        // Skipping a hidden child or a mask leaves out its whole subtree.
        if (!c->visible() || c->isMask()) continue;
        accumulate(*c, c->localTransform() * t, box, any);
    }
}
}  // namespace

// Without `space` the box is in window coordinates. The element's own visibility is not checked,
// only that of its descendants.
QRectF Element::bounds(const Element* space) const {
    QTransform t = windowTransform();
    if (space) {
        bool ok = true;
        QTransform inv = space->windowTransform().inverted(&ok);
        if (ok) t = t * inv;
    }
    QRectF box;
    bool any = false;
    QRectF own = contentBounds();
    if (own.width() > 0 || own.height() > 0) {
        box = t.mapRect(own);
        any = true;
    }
    for (const auto& c : children_) {
        if (!c->visible() || c->isMask()) continue;
        accumulate(*c, c->localTransform() * t, box, any);
    }
    // With nothing to measure, the result is an empty box at the element's origin, not at (0, 0).
    if (!any) return QRectF(t.map(QPointF(0, 0)), QSizeF(0, 0));
    return box;
}

Connection Element::on(PointerType t, PointerHandler h) {
    // The four lists, indexed by pointer type, are made on first use, so elements without handlers
    // carry none.
    if (!handlers_) handlers_ = std::make_unique<Handlers[]>(4);
    return handlers_[static_cast<int>(t)].connect(std::move(h));
}

bool Element::hasHandlers(PointerType t) const { return handlers_ && !handlers_[static_cast<int>(t)].empty(); }

void Element::dispatch(PointerEvent& e) {
    if (!handlers_) return;
    // A handler may drop the last other reference to this element while its list is still running.
    ElementPtr keep = shared_from_this();
    e.current = this;
    handlers_[static_cast<int>(e.type)].dispatch(e);
}

bool Element::onStage() const {
    const Element* e = this;
    while (e->parent_) e = e->parent_;
    return e->stageRoot_;
}

void Element::setGlow(std::optional<Glow> g) {
    glow_ = g;
    // A refusal of earlier effects does not carry over to the new setting.
    effectsRefused = false;
    changed();
}

void Element::setTint(std::optional<Tint> t) {
    tint_ = t;
    effectsRefused = false;
    changed();
}

void Element::setMask(Element* m) {
    effectsRefused = false;
    // The mask is held weakly, so it may already be gone. Releasing the old one before taking the
    // new keeps the count right when both are the same: 1, 0, 1.
    if (auto old = mask_.lock()) {
        old->maskUsers_--;
        old->changed();
    }
    mask_.reset();
    if (m && m != this) {
        mask_ = m->shared_from_this();
        m->maskUsers_++;
        m->changed();
    }
    changed();
}

TextField* Element::textField() {
    // The kind check is what makes the cast valid.
    if (kind_ == Kind::Text) return static_cast<TextField*>(this);
    Element* t = child("txt");
    if (t && t->kind_ == Kind::Text) return static_cast<TextField*>(t);
    return nullptr;
}

std::string Element::text() {
    TextField* t = textField();
    return t ? t->value() : std::string();
}

void Element::setText(const std::string& s) {
    if (TextField* t = textField()) t->setValue(s);
}

}  // namespace stage
