// The builder: live elements made from their definitions, as a scene or a clip's frame shows them.
#include <algorithm>

#include "stage/element.h"
#include "stage/stage.h"

namespace stage {

// The clip comes back bare: no children are built and no actions run until enter() is called on
// it.
std::shared_ptr<Clip> Builder::clip(std::shared_ptr<const SymbolDef> def) {
    auto c = std::make_shared<Clip>(std::move(def));
    c->setScene(inst_);
    return c;
}

std::shared_ptr<Clip> Builder::symbol(const std::string& name) {
    auto it = scene_->symbols.find(name);
    if (it == scene_->symbols.end()) return nullptr;
    auto c = clip(it->second);
    c->setName(name);
    // Entered here, unlike a clip returned by element(), which leaves that step to its caller.
    c->enter();
    c->scripted = false;
    // The kind's code runs after enter(), so it finds the children of the current frame in place.
    if (!it->second->cls.empty())
        if (auto* f = inst_->stage().registry().clipKind(it->second->cls)) (*f)(*c);
    return c;
}

ElementPtr Builder::element(const ElementDef& d) {
    ElementPtr e;
    switch (d.kind) {
    case ElementDef::Kind::Place: {
        auto it = scene_->symbols.find(d.symbol);
        // Null tells the caller to leave the element out; Clip::syncChildren skips it and goes on
        // with the rest.
        if (it == scene_->symbols.end()) return nullptr;
        auto c = clip(it->second);
        // Set directly rather than by a goto, so no action runs before the clip is entered. A
        // start frame past the end becomes the last frame.
        c->frame_ = std::clamp(d.startFrame, 1, c->totalFrames());
        if (d.startStopped) c->playing_ = false;
        e = c;
        break;
    }
    case ElementDef::Kind::Clip:
        e = clip(d.inlineSym);
        break;
    case ElementDef::Kind::Layer: {
        auto l = std::make_shared<Layer>();
        l->setScene(inst_);
        // All children of a layer are built at once, whatever their frame spans. Clips among them
        // are entered on the spot, because Clip::syncChildren enters only the elements it added
        // itself.
        for (const ElementDef& cd : d.inlineSym->children)
            if (auto ce = element(cd)) {
                ce->def = &cd;
                if (ce->kind() == Element::Kind::Clip) static_cast<Clip*>(ce.get())->enter();
                l->addChild(ce);
            }
        e = l;
        break;
    }
    case ElementDef::Kind::Shape:
        e = std::make_shared<Shape>(d.path, d.style);
        break;
    case ElementDef::Kind::Image: {
        const std::string& problem = pictureProblem(d.file);
        if (!problem.empty() && inst_)
            inst_->debugOnce(d.sourceFile + ":" + std::to_string(d.line) + ": the picture '" +
                             inst_->stage().library().contentName(d.file) + "' " + problem);
        QRectF box = d.box;
        if (d.naturalSize) box.setSize(pictureNaturalSize(d.file));
        e = std::make_shared<Picture>(d.file, box);
        break;
    }
    case ElementDef::Kind::Text: {
        auto t = std::make_shared<TextField>(d.box, d.textStyle);
        t->setValue(d.text.value_or(""));
        e = t;
        break;
    }
    case ElementDef::Kind::Ink:
        e = std::make_shared<Ink>();
        break;
    }
    e->setScene(inst_);
    e->setName(d.name);
    e->def = &d;
    e->setPos(d.x, d.y);
    e->setScale(d.sx, d.sy);
    e->setRotation(d.rot);
    e->setAlpha(d.alpha);
    e->setVisible(d.visible);
    e->setEnabled(d.enabled);
    if (d.hover) e->setHover(true);
    if (d.hand) e->setHand(true);
    if (d.glow) e->setGlow(d.glow);
    if (d.tint) e->setTint(d.tint);
    // Cleared after the setters above, because Clip::applyKeys passes over an element marked as
    // scripted and its keys would then not move it.
    e->scripted = false;
    if (d.kind == ElementDef::Kind::Place && d.text) {
        // The text of the instance's field `txt`: build the first frame to reach it.
        auto* c = static_cast<Clip*>(e.get());
        // Builds the children without running the frame's actions; those wait for enter().
        c->syncChildren();
        c->setText(*d.text);
    }
    return e;
}

}  // namespace stage
