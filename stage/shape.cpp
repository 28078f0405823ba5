// Shapes: paths filled and stroked in their style, drawn through the looks they share, and the
// pointer taken on what they cover.
#include <QPainterPathStroker>
#include <algorithm>

#include "stage/element.h"
#include "stage/looks.h"

namespace stage {

Shape::Shape(QPainterPath path, Style style) : Element(Kind::Shape), path_(std::move(path)), style_(style) {
    uint64_t h = mixReal(mixColour(mixColour(1, style_.fill), style_.stroke), style_.width);
    h = mix(h, static_cast<uint64_t>(path_.fillRule()));
    for (int i = 0; i < path_.elementCount(); ++i) {
        QPainterPath::Element e = path_.elementAt(i);
        h = mixReal(mixReal(mix(h, static_cast<uint64_t>(e.type)), e.x), e.y);
    }
    lookId_ = h;
}

QRectF Shape::contentBounds() const {
    QRectF r = path_.boundingRect();
    if (style_.stroke) {
        double w = style_.width / 2;
        r.adjust(-w, -w, w, w);
    }
    return r;
}

bool Shape::hitsContent(QPointF local) const {
    // Nothing lies outside the path's control points and, for a stroke, its caps and joins.
    double reach = (style_.stroke || !style_.fill) ? std::max(style_.width, 4.0) * 2 + 1 : 0;
    if (!path_.controlPointRect().adjusted(-reach, -reach, reach, reach).contains(local)) return false;
    if (path_.contains(local)) return true;
    if (style_.stroke || !style_.fill) {
        // Open lines and outlines take the pointer along their stroke, made once: a shape's path
        // and style never change.
        if (!outline_) {
            QPainterPathStroker s;
            s.setWidth(std::max(style_.width, 4.0));
            outline_ = s.createStroke(path_);
        }
        return outline_->contains(local);
    }
    return false;
}

namespace {
void drawShape(QPainter& p, const QPainterPath& path, const Style& style) {
    p.setBrush(style.fill ? QBrush(*style.fill) : Qt::NoBrush);
    if (style.stroke) {
        QPen pen(*style.stroke, style.width);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
    } else {
        p.setPen(Qt::NoPen);
    }
    p.drawPath(path);
}
}  // namespace

bool Shape::look(const QTransform& t, Look& out) const {
    // Drawn into an image at device pixels, at the same fraction of a pixel, and blitted: a look
    // shared by the shapes that draw the same path the same way. Shapes too large to keep
    // (backgrounds) draw their paths. Each paint of a shape lying one way looks the same whatever
    // was kept.
    QRect dev;
    if (!lookPlace(t, contentBounds(), dev)) return false;
    LookSource src;
    src.path = path_;
    src.style = style_;
    out = Looks::all().get(src, lookId_, dev, t * QTransform::fromTranslate(-dev.left(), -dev.top()), recent_,
                           [this](QPainter& ip) { drawShape(ip, path_, style_); });
    return true;
}

void Shape::paintContent(QPainter& p) const {
    Look l;
    if (look(p.worldTransform(), l)) blit(p, l.at, l.image);
    else drawShape(p, path_, style_);
}

QRectF Shape::opaqueArea() const {
    // The largest box about the middle of its box that lies wholly inside the path (found by
    // halving), when its fill is opaque: the fill covers everything inside it, and a stroke over
    // an opaque fill leaves it opaque.
    if (opaque_) return *opaque_;
    opaque_ = QRectF();
    QRectF b = path_.boundingRect();
    if (!style_.fill || style_.fill->alpha() != 255 || b.isEmpty() || path_.elementCount() > 64) return *opaque_;
    auto inset = [&](double d) { return b.adjusted(d, d, -d, -d); };
    double fails = 0, holds = std::min(b.width(), b.height()) * 0.45;
    if (!path_.contains(inset(holds))) return *opaque_;
    for (int i = 0; i < 12 && holds - fails > 0.25; ++i) {
        double mid = (fails + holds) / 2;
        (path_.contains(inset(mid)) ? holds : fails) = mid;
    }
    opaque_ = inset(holds);
    return *opaque_;
}

}  // namespace stage
