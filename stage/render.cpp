// Painting the element tree, with the outer glow, the colour tint, masks and hover light.
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "stage/number.h"
#include "stage/stage.h"

namespace stage {

namespace {

// A glow spreads at most this many device pixels.
constexpr int kMaxBlurRadius = 256;

// Three passes of a box blur on the alpha channel approximate a gaussian.
void blurAlpha(std::vector<float>& a, int w, int h, int radius) {
    if (radius < 1) return;
    std::vector<float> tmp(a.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            float sum = 0;
            const float* row = &a[static_cast<size_t>(y) * w];
            float* out = &tmp[static_cast<size_t>(y) * w];
            for (int x = -radius; x <= radius; ++x) sum += row[std::clamp(x, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                out[x] = sum / (2 * radius + 1);
                sum += row[std::min(x + radius + 1, w - 1)] - row[std::max(x - radius, 0)];
            }
        }
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int y = -radius; y <= radius; ++y) sum += tmp[static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + x];
            for (int y = 0; y < h; ++y) {
                a[static_cast<size_t>(y) * w + x] = sum / (2 * radius + 1);
                sum += tmp[static_cast<size_t>(std::min(y + radius + 1, h - 1)) * w + x] -
                       tmp[static_cast<size_t>(std::max(y - radius, 0)) * w + x];
            }
        }
    }
}

// The tint of one premultiplied pixel, worked on straight colour.
QRgb tinted(QRgb c, const Tint& t) {
    int a = qAlpha(c);
    if (!a) return c;
    double r = qRed(c) * 255.0 / a, g = qGreen(c) * 255.0 / a, b = qBlue(c) * 255.0 / a;
    double na = std::clamp(a * t.am + t.ao, 0.0, 255.0);
    r = std::clamp(r * t.rm + t.ro, 0.0, 255.0);
    g = std::clamp(g * t.gm + t.go, 0.0, 255.0);
    b = std::clamp(b * t.bm + t.bo, 0.0, 255.0);
    return qRgba(toInt(r * na / 255, 0, 255), toInt(g * na / 255, 0, 255), toInt(b * na / 255, 0, 255), toInt(na, 0, 255));
}

void applyTint(QImage& img, const Tint& t) {
    // Art is mostly flat colour: a pixel like the one before it takes the same tint.
    QRgb from = 0, to = tinted(0, t);
    for (int y = 0; y < img.height(); ++y) {
        auto* px = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (px[x] != from) {
                from = px[x];
                to = tinted(from, t);
            }
            px[x] = to;
        }
    }
}

void paintSubtreeOpaque(QPainter& p, const Element& e) {
    p.save();
    e.paintContent(p);
    for (const auto& c : e.children()) {
        if (!c->visible()) continue;
        p.save();
        p.setWorldTransform(c->localTransform() * p.worldTransform());
        paintSubtreeOpaque(p, *c);
        p.restore();
    }
    p.restore();
}

}  // namespace

void Stage::paint(QPainter& p, QRectF clip) { paint(p, clip.isEmpty() ? std::vector<QRectF>() : std::vector<QRectF>{clip}); }

bool Stage::inClip(const QRectF& r) const {
    return std::any_of(clip_.begin(), clip_.end(), [&](const QRectF& c) { return c.intersects(r); });
}

bool Stage::lineInRegion(QPointF a, QPointF b, double reach) const {
    if (offscreen_ > 0) return true;
    for (const QRectF& c : clip_) {
        // The part of the line within the rectangle grown by the reach (Liang-Barsky).
        QRectF r = c.adjusted(-reach, -reach, reach, reach);
        double t0 = 0, t1 = 1, dx = b.x() - a.x(), dy = b.y() - a.y();
        bool outside = false;
        for (auto [p, q] : {std::pair{-dx, a.x() - r.left()}, std::pair{dx, r.right() - a.x()},
                            std::pair{-dy, a.y() - r.top()}, std::pair{dy, r.bottom() - a.y()}}) {
            if (p == 0) {
                if (q < 0) outside = true;
                continue;
            }
            double t = q / p;
            if (p < 0) t0 = std::max(t0, t);
            else t1 = std::min(t1, t);
        }
        if (!outside && t0 <= t1) return true;
    }
    return false;
}

void Stage::paint(QPainter& p, const std::vector<QRectF>& clip) {
    base_ = p.worldTransform();
    clip_.clear();
    for (const QRectF& r : clip)
        if (!r.isEmpty()) clip_.push_back(r);
    if (clip_.empty()) clip_.push_back(QRectF(0, 0, width(), height()));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(QRectF(0, 0, width(), height()), QColor(0xFF, 0xFB, 0xF2));
    root_->paintedBounds = QRectF(0, 0, width(), height());
    for (const auto& c : root_->children()) paintElement(p, *c, 1.0, QTransform());
}

void Stage::paintElement(QPainter& p, Element& e, double opacity, const QTransform& parentToWindow, bool force) {
    if (!e.visible() || e.isMask()) {
        e.paintedBounds = QRectF();
        e.paintStale = false;
        e.moved = false;
        return;
    }
    // Nothing inside has changed and it lies outside the region being painted: keep it as it is.
    if (!force && !e.paintStale && !e.paintedBounds.isNull() && !inClip(e.paintedBounds)) return;
    // Once an element has moved, the boxes its children last painted in are out of date.
    force = force || e.moved;
    e.paintStale = false;
    e.moved = false;
    QTransform toWindow = e.localTransform() * parentToWindow;
    double op = opacity * e.alpha();
    bool effects = e.glow() || e.tint() || e.mask() || (e.hover() && e.hovered);
    if (effects && !e.effectsRefused && paintWithEffects(p, e, op, toWindow)) return;
    // Without effects, or shown plainly because its effects would not fit: a mask then cuts it
    // to the mask's box.
    Element* m = effects ? e.mask() : nullptr;
    QRectF cut = m ? m->bounds(nullptr) : QRectF();
    if (m) {
        p.save();
        p.setWorldTransform(base_);
        p.setClipRect(cut, Qt::IntersectClip);
    }
    QRectF own = e.contentBounds();
    QRectF pb = own.isEmpty() ? QRectF() : toWindow.mapRect(own);
    if (op > 0) {
        p.save();
        p.setWorldTransform(toWindow * base_);
        p.setOpacity(op);
        e.paintContent(p);
        p.restore();
    }
    for (const auto& c : e.children()) {
        paintElement(p, *c, op, toWindow, force);
        if (!c->paintedBounds.isNull()) pb = pb.isNull() ? c->paintedBounds : pb.united(c->paintedBounds);
    }
    if (m) {
        p.restore();
        pb &= cut.adjusted(-2, -2, 2, 2);
    }
    e.paintedBounds = pb;
}

namespace {
qint64 effectBytes = 0;                    // held by all the images kept of elements with effects
constexpr qint64 kEffectBudget = 32ll << 20;  // past this, elements with effects are shown plainly
}  // namespace

EffectImage::EffectImage(QImage img, QRect dev) : image(std::move(img)), device(dev) {
    effectBytes += image.sizeInBytes();
}

EffectImage::~EffectImage() { effectBytes -= image.sizeInBytes(); }

// The room a glow needs around what it lights, in stage units: its blur, but no more than the
// largest blur shows at `devScale` device pixels a unit (three passes of the largest radius).
double glowMargin(const Glow& g, double devScale) {
    double most = (3.0 * kMaxBlurRadius + 8) / std::max(devScale, 1e-6);
    return std::min(g.blur, most) + 2;
}

bool Stage::paintWithEffects(QPainter& p, Element& e, double op, const QTransform& toWindow) {
    QRectF wb = e.bounds(nullptr);
    double devScale = std::sqrt(std::abs(base_.determinant()));
    double margin = e.glow() ? glowMargin(*e.glow(), devScale) : 2;
    QRectF padded = wb.adjusted(-margin, -margin, margin, margin);
    // Nothing shows outside the mask: a long masked column paints only the window it shows through.
    Element* m = e.mask();
    if (m) padded &= m->bounds(nullptr).adjusted(-margin, -margin, margin, margin);
    e.paintedBounds = padded;
    const QTransform toDevice = toWindow * base_;
    const QTransform maskToDevice = m ? m->windowTransform() * base_ : QTransform();
    EffectImage* kept = e.effectImage.get();
    bool same = kept && kept->toDevice == toDevice && kept->maskToDevice == maskToDevice;
    bool stale = !same || e.changeSerial > kept->serial || (m && m->changeSerial > kept->serial);
    if (op <= 0) {
        if (stale) e.effectImage.reset();
        return true;
    }
    // Everything it shows on the stage, with the glow's reach around it (so that the blur there
    // is the same as in a paint of the whole), and the part in the region being painted.
    int reachPx = toInt(std::ceil(margin * devScale), 0, 4096);
    QRect view = base_.mapRect(QRectF(0, 0, width(), height())).toAlignedRect().adjusted(-reachPx, -reachPx, reachPx, reachPx);
    // Cut to the device area in floating point first: a box far off would not fit an int.
    QRect whole = base_.mapRect(padded).intersected(QRectF(view)).toAlignedRect();
    // The parts of it in the region being painted.
    QRegion wanted;
    for (const QRectF& c : clip_) wanted += base_.mapRect(c).toAlignedRect().adjusted(-1, -1, 1, 1).intersected(whole);
    QRect want = wanted.boundingRect();
    if (want.isEmpty()) return true;
    auto show = [&](const QImage& img, QRect at) {
        p.save();
        p.setOpacity(op);
        for (const QRect& r : wanted) blit(p, r.topLeft(), img, r.translated(-at.topLeft()));
        p.restore();
    };
    if (same && !stale && kept->device == whole) {
        show(kept->image, kept->device);
        return true;
    }
    // A part made offscreen with the glow's reach around it.
    auto partOf = [&](QRect r) { return r.adjusted(-reachPx, -reachPx, reachPx, reachPx).intersected(whole); };
    qint64 bytes = whole.width() * static_cast<qint64>(whole.height()) * 4;
    qint64 held = kept ? kept->image.sizeInBytes() : 0;
    if (offscreen_ > 0) {
        // Inside another element's effects: that one keeps the image.
        e.effectImage.reset();
        QRect part = partOf(want);
        show(renderEffects(e, toWindow, part), part);
        return true;
    }
    if (effectBytes - held + bytes > kEffectBudget) {
        // Its image would not fit what the screen's effects may hold: rather than render it again
        // on every paint, it is shown plainly from now on.
        e.effectImage.reset();
        e.effectsRefused = true;
        std::string what = "the effects of " + (e.name().empty() ? std::string("an element") : "'" + e.name() + "'") +
                           " need more than the " + std::to_string(kEffectBudget >> 20) +
                           " MiB that a screen's effects may hold: it is shown without them";
        if (SceneInstance* s = e.scene()) s->debugOnce(s->def().sourceFile + ": " + what);
        else debug(what);
        return false;
    }
    if (!same) {
        e.effectImage = std::make_unique<EffectImage>(renderEffects(e, toWindow, whole), whole);
    } else {
        // Made again: what changed (it lies in the region being painted) and what the image did
        // not hold yet (ink under a mask grows its box as it is drawn).
        QRegion redo;
        if (stale) redo = wanted;
        if (kept->device != whole) {
            QImage grown(whole.size(), QImage::Format_ARGB32_Premultiplied);
            grown.fill(Qt::transparent);
            QPainter gp(&grown);
            gp.setCompositionMode(QPainter::CompositionMode_Source);
            gp.drawImage(kept->device.topLeft() - whole.topLeft(), kept->image);
            gp.end();
            redo += QRegion(whole) - QRegion(kept->device);
            e.effectImage = std::make_unique<EffectImage>(std::move(grown), whole);
        }
        QPainter kp(&e.effectImage->image);
        kp.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : redo) {
            QRect part = partOf(r);
            kp.drawImage(r.topLeft() - whole.topLeft(), renderEffects(e, toWindow, part), r.translated(-part.topLeft()));
        }
    }
    EffectImage& now = *e.effectImage;
    now.toDevice = toDevice;
    now.maskToDevice = maskToDevice;
    now.serial = serial_;
    show(now.image, whole);
    return true;
}

QImage Stage::renderEffects(Element& e, const QTransform& toWindow, QRect dev) {
    QImage img(dev.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QTransform toImg = base_ * QTransform::fromTranslate(-dev.left(), -dev.top());
    {
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.setRenderHint(QPainter::SmoothPixmapTransform);
        ip.setClipRect(QRect(QPoint(0, 0), dev.size()));
        QTransform saved = base_;
        base_ = toImg;
        ++offscreen_;
        ip.setWorldTransform(toWindow * base_);
        e.paintContent(ip);
        for (const auto& c : e.children()) paintElement(ip, *c, 1.0, toWindow, true);
        --offscreen_;
        base_ = saved;
    }
    if (Element* m = e.mask()) {
        QImage mi(dev.size(), QImage::Format_ARGB32_Premultiplied);
        mi.fill(Qt::transparent);
        {
            QPainter mp(&mi);
            mp.setRenderHint(QPainter::Antialiasing);
            mp.setWorldTransform(m->windowTransform() * toImg);
            paintSubtreeOpaque(mp, *m);
        }
        QPainter cp(&img);
        cp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        cp.drawImage(0, 0, mi);
    }
    Tint tint = e.tint().value_or(Tint{});
    if (e.hover() && e.hovered) {
        tint.ro += 28;
        tint.go += 28;
        tint.bo += 28;
    }
    if (e.tint() || (e.hover() && e.hovered)) applyTint(img, tint);
    if (e.glow()) {
        const Glow& g = *e.glow();
        int w = img.width(), h = img.height();
        std::vector<float> a(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            const auto* px = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < w; ++x) a[static_cast<size_t>(y) * w + x] = qAlpha(px[x]) / 255.0f;
        }
        double devScale = std::sqrt(std::abs(base_.determinant()));
        blurAlpha(a, w, h, toInt(g.blur * devScale / 4, 1, kMaxBlurRadius));
        QImage glow(img.size(), QImage::Format_ARGB32_Premultiplied);
        // The glow's colour at each of its 256 strengths, converted once.
        QRgb shade[256];
        for (int al = 0; al < 256; ++al)
            shade[al] = qRgba(g.color.red() * al / 255, g.color.green() * al / 255, g.color.blue() * al / 255, al);
        for (int y = 0; y < h; ++y) {
            auto* px = reinterpret_cast<QRgb*>(glow.scanLine(y));
            const float* row = &a[static_cast<size_t>(y) * w];
            for (int x = 0; x < w; ++x) {
                double v = std::clamp(row[x] * g.strength * g.alpha, 0.0, 1.0);
                px[x] = shade[v > 0 ? static_cast<int>(v * 255) : 0];  // NaN reads as 0
            }
        }
        QPainter gp(&glow);
        gp.drawImage(0, 0, img);
        gp.end();
        img = std::move(glow);
    }
    return img;
}

Letterbox::Letterbox(const Stage& s, QSize device) : device_(device) {
    scale = std::min(device.width() / s.width(), device.height() / s.height());
    ox = (device.width() - s.width() * scale) / 2;
    oy = (device.height() - s.height() * scale) / 2;
}

QRect Letterbox::toDevice(QRectF r) const {
    QRectF dev(ox + r.x() * scale, oy + r.y() * scale, r.width() * scale, r.height() * scale);
    return dev.toAlignedRect().adjusted(-1, -1, 1, 1);
}

void Letterbox::paint(Stage& s, QPainter& p, const QRegion& region) const {
    QRect all(QPoint(0, 0), device_);
    if (!region.isEmpty()) p.setClipRegion(region);
    // Black where the stage does not cover whole pixels: the bars, and the pixels its edges
    // only partly cover.
    QRectF stage(ox, oy, s.width() * scale, s.height() * scale);
    QPoint from(toInt(std::ceil(stage.left())), toInt(std::ceil(stage.top())));
    QPoint to(toInt(std::floor(stage.right())), toInt(std::floor(stage.bottom())));
    for (const QRect& r : QRegion(all) - QRegion(QRect(from, to - QPoint(1, 1)))) p.fillRect(r, Qt::black);
    p.translate(ox, oy);
    p.scale(scale, scale);
    p.setClipRect(QRectF(0, 0, s.width(), s.height()), Qt::IntersectClip);
    // The region's rectangles in stage units (a region the window system cut into many bands
    // is painted by its box).
    std::vector<QRectF> logical;
    auto add = [&](QRectF r) {
        logical.push_back(QRectF((r.x() - ox) / scale, (r.y() - oy) / scale, r.width() / scale, r.height() / scale)
                              .adjusted(-2, -2, 2, 2));
    };
    if (region.isEmpty()) add(all);
    else if (region.rectCount() > 4 * static_cast<int>(Stage::kDirtyRects)) add(region.boundingRect());
    else
        for (const QRect& r : region) add(r);
    s.paint(p, logical);
}

}  // namespace stage
