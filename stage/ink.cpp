// Ink: the drawing layer of opaque round-capped segments, kept as lines while few and rastered
// into tiles at device pixels past that, hit where ink lies.
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "stage/element.h"
#include "stage/stage.h"

namespace stage {

namespace {
// The tile holding a device coordinate (NaN reads as 0). Ink further than this many tiles either
// way (16384 device pixels, past the edge of any display) is never rastered, which also bounds the
// loops over the tiles of a segment or of a painted region, and the raster a stroke can make.
constexpr int kMaxTileIndex = 128;
int tileIndex(double device) { return toInt(std::floor(device / Ink::kTile), -kMaxTileIndex, kMaxTileIndex); }
}  // namespace

Ink::Ink() : Element(Kind::Ink) {}

void Ink::lineStyle(double width, QColor colour) {
    width_ = std::clamp(width, 0.5, 200.0);
    colour_ = colour;
    colour_.setAlpha(255);  // ink is always fully opaque
}

namespace {
bool finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }
}  // namespace

// A point that is not a number draws nothing (it would spoil the inked box).
void Ink::moveTo(QPointF p) {
    if (finite(p)) pen_ = p;
}

void Ink::lineTo(QPointF p) {
    if (!finite(p)) return;
    Seg s{pen_, p, static_cast<float>(width_), colour_.rgba()};
    pen_ = p;
    double m = width_ / 2 + 1;
    QRectF box = QRectF(s.a, s.b).normalized().adjusted(-m, -m, m, m);
    inked_ = inked_.isNull() ? box : inked_.united(box);
    if (segs_.size() < 2000000) segs_.push_back(s);
    if (tileScale_ > 0) rasterise(s);
    changedArea(box);
}

void Ink::clear() {
    changed();
    segs_.clear();
    tiles_.clear();
    tileScale_ = 0;
    inked_ = QRectF();
}

void Ink::letThrough(Element& e) { through_.push_back(e.weak_from_this()); }

size_t Ink::rasterBytes() const {
    size_t b = 0;
    for (const auto& t : tiles_) b += static_cast<size_t>(t.second.sizeInBytes());
    return b;
}

QImage& Ink::tile(int tx, int ty) const {
    auto& img = tiles_[{tx, ty}];
    if (img.isNull()) {
        img = QImage(kTile, kTile, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
    }
    return img;
}

void Ink::rasterise(const Seg& s) const {
    double m = s.width / 2 + 1;
    QRectF box = QRectF(s.a, s.b).normalized().adjusted(-m, -m, m, m);
    int x0 = tileIndex(box.left() * tileScale_), x1 = tileIndex(box.right() * tileScale_);
    int y0 = tileIndex(box.top() * tileScale_), y1 = tileIndex(box.bottom() * tileScale_);
    QPen pen(QColor::fromRgba(s.colour), s.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (int ty = y0; ty <= y1; ++ty)
        for (int tx = x0; tx <= x1; ++tx) {
            // A long diagonal passes by some tiles of its box: make only those it touches.
            QRectF tileBox(tx * kTile / tileScale_ - m, ty * kTile / tileScale_ - m, kTile / tileScale_ + 2 * m,
                           kTile / tileScale_ + 2 * m);
            QLineF l(s.a, s.b);
            if (!QRectF(tileBox).contains(s.a) && !QRectF(tileBox).contains(s.b)) {
                QPointF corners[4] = {tileBox.topLeft(), tileBox.topRight(), tileBox.bottomRight(), tileBox.bottomLeft()};
                bool crosses = false;
                for (int k = 0; k < 4 && !crosses; ++k)
                    crosses = l.intersects(QLineF(corners[k], corners[(k + 1) % 4]), nullptr) == QLineF::BoundedIntersection;
                if (!crosses) continue;
            }
            QImage& img = tile(tx, ty);
            QPainter rp(&img);
            rp.setRenderHint(QPainter::Antialiasing);
            rp.translate(-tx * kTile, -ty * kTile);
            rp.scale(tileScale_, tileScale_);
            rp.setPen(pen);
            rp.drawLine(s.a, s.b);
        }
}

bool Ink::ensureTiles(double scale) const {
    if (segs_.size() <= kVectorSegments) return false;
    scale = std::clamp(scale, 0.25, 4.0);
    if (tileScale_ == scale) return true;
    tiles_.clear();
    tileScale_ = scale;
    for (const Seg& s : segs_) rasterise(s);
    return true;
}

bool Ink::hitsSegments(QPointF local) const {
    for (const Seg& s : segs_) {
        QPointF d = s.b - s.a;
        double len2 = d.x() * d.x() + d.y() * d.y();
        double t = len2 > 0 ? std::clamp(QPointF::dotProduct(local - s.a, d) / len2, 0.0, 1.0) : 0.0;
        QPointF q = s.a + d * t - local;
        if (q.x() * q.x() + q.y() * q.y() <= (s.width / 2.0) * (s.width / 2.0)) return true;
    }
    return false;
}

bool Ink::hitsContent(QPointF local) const {
    if (segs_.empty() || !inked_.contains(local)) return false;
    if (!through_.empty()) {
        QPointF w = mapToWindow(local);
        for (const auto& t : through_)
            if (auto e = t.lock(); e && e->visible() && e->onStage() && e->bounds(nullptr).contains(w)) return false;
    }
    if (!ensureTiles(tileScale_ > 0 ? tileScale_ : 1)) return hitsSegments(local);
    QPointF d = local * tileScale_;
    int tx = tileIndex(d.x()), ty = tileIndex(d.y());
    auto it = tiles_.find({tx, ty});
    if (it == tiles_.end()) return false;
    // The pixel within the tile; a point beyond the last tile lies outside it.
    double x = std::floor(d.x() - tx * kTile), y = std::floor(d.y() - ty * kTile);
    if (!(x >= 0 && y >= 0 && x < kTile && y < kTile)) return false;
    return qAlpha(it->second.pixel(toInt(x), toInt(y))) > 0;
}

void Ink::paintContent(QPainter& p) const {
    if (segs_.empty()) return;
    const QTransform t = p.worldTransform();
    bool plain = t.type() <= QTransform::TxScale && std::abs(t.m11() - t.m22()) < 1e-9 && t.m11() > 0;
    if (!plain || !ensureTiles(t.m11())) {
        // A line that passes by the region being painted is not stroked at all.
        const Stage* st = stage();
        const QTransform toWindow = st ? windowTransform() : QTransform();
        double scale = std::sqrt(std::abs(toWindow.determinant()));
        for (const Seg& s : segs_) {
            if (st && toWindow.type() <= QTransform::TxScale &&
                !st->lineInRegion(toWindow.map(s.a), toWindow.map(s.b), s.width * scale / 2 + 2))
                continue;
            p.setPen(QPen(QColor::fromRgba(s.colour), s.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(s.a, s.b);
        }
        return;
    }
    // Blit the tiles that lie in the region being painted, unscaled, at whole device pixels.
    QRectF vis = p.hasClipping() ? p.clipBoundingRect().intersected(inked_) : inked_;
    if (vis.isEmpty()) return;
    int x0 = tileIndex(vis.left() * tileScale_), x1 = tileIndex(vis.right() * tileScale_);
    int y0 = tileIndex(vis.top() * tileScale_), y1 = tileIndex(vis.bottom() * tileScale_);
    QPoint origin(toInt(std::round(t.dx()), -(1 << 24), 1 << 24), toInt(std::round(t.dy()), -(1 << 24), 1 << 24));
    for (int ty = y0; ty <= y1; ++ty)
        for (int tx = x0; tx <= x1; ++tx) {
            auto it = tiles_.find({tx, ty});
            if (it != tiles_.end()) blit(p, origin + QPoint(tx * kTile, ty * kTile), it->second);
        }
}

}  // namespace stage
