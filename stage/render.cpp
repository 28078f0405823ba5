// Painting the element tree, with the outer glow, the colour tint, masks and hover light.
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "stage/number.h"
#include "stage/stage.h"

namespace stage {

namespace {

// A glow spreads at most this many device pixels.
constexpr int kMaxBlurRadius = 256;

// Four floats worked side by side; each lane's arithmetic is what it would be alone.
using Lanes = float __attribute__((vector_size(16)));
constexpr int kLanes = 4;

Lanes loadLanes(const float* f) {
    Lanes v;
    std::memcpy(&v, f, sizeof v);
    return v;
}

// Three passes of a box blur on the alpha channel approximate a gaussian. Each sum runs along its
// row or column in order, with the edge pixel standing for those beyond the edge. Rows are summed
// four at a time, and the columns a row at a time, all of them side by side.
void blurAlpha(std::vector<float>& a, int w, int h, int radius) {
    if (radius < 1) return;
    const float d = static_cast<float>(2 * radius + 1);
    const Lanes dl = {d, d, d, d};
    std::vector<float> tmp(a.size()), sums(static_cast<size_t>(w));
    auto left = [&](int x) { return std::max(x - radius, 0); };
    auto right = [&](int x) { return std::min(x + radius + 1, w - 1); };
    for (int pass = 0; pass < 3; ++pass) {
        int y = 0;
        for (; y + kLanes <= h; y += kLanes) {
            const float* row[kLanes];
            float* out[kLanes];
            for (int i = 0; i < kLanes; ++i) {
                row[i] = &a[static_cast<size_t>(y + i) * w];
                out[i] = &tmp[static_cast<size_t>(y + i) * w];
            }
            auto at = [&](int x) { return Lanes{row[0][x], row[1][x], row[2][x], row[3][x]}; };
            Lanes sum = {0, 0, 0, 0};
            for (int x = -radius; x <= radius; ++x) sum += at(std::clamp(x, 0, w - 1));
            for (int x = 0; x < w; ++x) {
                Lanes v = sum / dl;
                for (int i = 0; i < kLanes; ++i) out[i][x] = v[i];
                sum += at(right(x)) - at(left(x));
            }
        }
        for (; y < h; ++y) {
            float sum = 0;
            const float* row = &a[static_cast<size_t>(y) * w];
            float* out = &tmp[static_cast<size_t>(y) * w];
            for (int x = -radius; x <= radius; ++x) sum += row[std::clamp(x, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                out[x] = sum / d;
                sum += row[right(x)] - row[left(x)];
            }
        }
        float* s = sums.data();
        std::fill(sums.begin(), sums.end(), 0.0f);
        for (int y = -radius; y <= radius; ++y) {
            const float* in = &tmp[static_cast<size_t>(std::clamp(y, 0, h - 1)) * w];
            for (int x = 0; x < w; ++x) s[x] += in[x];
        }
        for (int y = 0; y < h; ++y) {
            float* out = &a[static_cast<size_t>(y) * w];
            const float* add = &tmp[static_cast<size_t>(std::min(y + radius + 1, h - 1)) * w];
            const float* drop = &tmp[static_cast<size_t>(std::max(y - radius, 0)) * w];
            int x = 0;
            for (; x + kLanes <= w; x += kLanes) {
                Lanes sl = loadLanes(s + x);
                Lanes v = sl / dl;
                std::memcpy(out + x, &v, sizeof v);
                sl += loadLanes(add + x) - loadLanes(drop + x);
                std::memcpy(s + x, &sl, sizeof sl);
            }
            for (; x < w; ++x) {
                out[x] = s[x] / d;
                s[x] += add[x] - drop[x];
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
    const int w = img.width();
    for (int y = 0; y < img.height(); ++y) {
        auto* px = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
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

// Which device pixels of a paint lie wholly under opaque pixels painted later, in cells of a grid:
// a cell counts as covered only when opaque pixels fill all of it, so that whatever is painted
// before under it, the cell shows the same.
class Cover {
public:
    static constexpr int kCell = 8;      // device pixels a side
    static constexpr int kMaxParts = 12;  // parts of a rectangle told apart; past this, their box

    // A grid over `area` in which only `painted` is painted; false when it would be too large.
    bool reset(QRect area, const std::vector<QRect>& painted) {
        if (area.isEmpty() || area.width() > 16384 || area.height() > 16384) return false;
        area_ = area;
        cols_ = (area.width() + kCell - 1) / kCell;
        rows_ = (area.height() + kCell - 1) / kCell;
        words_ = (cols_ + 63) / 64;
        need_.assign(static_cast<size_t>(rows_) * words_, 0);
        covered_.assign(need_.size(), 0);
        for (const QRect& r : painted) {
            QRect in = r & area_;
            if (in.isEmpty()) continue;
            int c0 = (in.left() - area_.left()) / kCell, c1 = (in.right() - area_.left()) / kCell;
            for (int row = (in.top() - area_.top()) / kCell; row <= (in.bottom() - area_.top()) / kCell; ++row)
                mark(need_, row, c0, c1);
        }
        return true;
    }
    // Opaque pixels over `r`: the cells that lie wholly inside it are covered.
    void add(QRect r) {
        r &= area_;
        if (r.isEmpty()) return;
        int x = r.left() - area_.left(), y = r.top() - area_.top();
        int c0 = (x + kCell - 1) / kCell, c1 = (x + r.width()) / kCell - 1;
        int r0 = (y + kCell - 1) / kCell, r1 = (y + r.height()) / kCell - 1;
        if (c0 > c1) return;
        for (int row = r0; row <= r1; ++row) mark(covered_, row, c0, c1);
    }
    // Appends the parts of `r` that may show (painted and not covered) to `out`; how many.
    int visible(QRect r, std::vector<QRect>& out) const {
        QRect in = r & area_;
        if (in.isEmpty()) return 0;
        int c0 = (in.left() - area_.left()) / kCell, c1 = (in.right() - area_.left()) / kCell;
        int r0 = (in.top() - area_.top()) / kCell, r1 = (in.bottom() - area_.top()) / kCell;
        size_t begin = out.size();
        // Runs of cells that show in each row; rows with the same runs make one rectangle each.
        struct Run {
            int a, b;
            bool operator==(const Run&) const = default;
        };
        constexpr int kRuns = 6;
        Run open[kRuns], now[kRuns];
        int opened = 0, from = r0;
        auto close = [&](int to) {
            for (int i = 0; i < opened; ++i) {
                QRect cells(area_.left() + open[i].a * kCell, area_.top() + from * kCell, (open[i].b - open[i].a + 1) * kCell,
                            (to - from + 1) * kCell);
                out.push_back(cells & in);
            }
        };
        for (int row = r0; row <= r1; ++row) {
            int n = 0;
            for (int w = c0 >> 6; w <= c1 >> 6; ++w) {
                size_t at = static_cast<size_t>(row) * words_ + w;
                uint64_t bits = need_[at] & ~covered_[at] & span(w, c0, c1);
                while (bits) {
                    int lo = __builtin_ctzll(bits);
                    uint64_t ones = bits >> lo;
                    int len = ~ones ? __builtin_ctzll(~ones) : 64 - lo;
                    Run run{w * 64 + lo, w * 64 + lo + len - 1};
                    if (n > 0 && now[n - 1].b == run.a - 1) now[n - 1].b = run.b;
                    else if (n < kRuns) now[n++] = run;
                    else now[n - 1].b = run.b;  // past the runs told apart: one run over the rest
                    bits = lo + len >= 64 ? 0 : bits & (~0ull << (lo + len));
                }
            }
            if (n == opened && std::equal(now, now + n, open)) continue;
            close(row - 1);
            std::copy(now, now + n, open);
            opened = n;
            from = row;
        }
        close(r1);
        if (out.size() - begin > static_cast<size_t>(kMaxParts)) {
            QRect box;
            for (size_t i = begin; i < out.size(); ++i) box |= out[i];
            out.resize(begin);
            out.push_back(box);
        }
        return static_cast<int>(out.size() - begin);
    }

private:
    // The bits of word `w` for the columns c0 to c1.
    static uint64_t span(int w, int c0, int c1) {
        int a = std::max(c0 - w * 64, 0), b = std::min(c1 - w * 64, 63);
        if (a > b) return 0;
        uint64_t upTo = b == 63 ? ~0ull : (1ull << (b + 1)) - 1;
        return upTo & (~0ull << a);
    }
    void mark(std::vector<uint64_t>& bits, int row, int c0, int c1) const {
        if (row < 0 || row >= rows_) return;
        c0 = std::max(c0, 0);
        c1 = std::min(c1, cols_ - 1);
        for (int w = c0 >> 6; w <= c1 >> 6 && c0 <= c1; ++w) bits[static_cast<size_t>(row) * words_ + w] |= span(w, c0, c1);
    }
    QRect area_;
    int cols_ = 0, rows_ = 0, words_ = 0;
    std::vector<uint64_t> need_, covered_;
};

constexpr double kFarDevice = 1 << 24;  // device pixels: far off any device

// The device pixels a box may touch.
QRect touched(const QRectF& device) {
    QRectF near = device.intersected(QRectF(-kFarDevice, -kFarDevice, 2 * kFarDevice, 2 * kFarDevice));
    return near.isEmpty() ? QRect() : near.toAlignedRect();
}

// The whole device pixels inside a box, less one more all round.
QRect inside(const QRectF& device) {
    QRectF near = device.intersected(QRectF(-kFarDevice, -kFarDevice, 2 * kFarDevice, 2 * kFarDevice));
    if (near.isEmpty()) return {};
    QPoint from(static_cast<int>(std::ceil(near.left())) + 1, static_cast<int>(std::ceil(near.top())) + 1);
    QPoint to(static_cast<int>(std::floor(near.right())) - 2, static_cast<int>(std::floor(near.bottom())) - 2);
    return QRect(from, to);
}

}  // namespace

struct Stage::PaintList {
    struct Item {
        enum class Kind : uint8_t { Image, Content, Fill, Cut, Uncut } kind = Kind::Image;
        double opacity = 1;
        QImage image;  // Image: its part `source` shown with its top left at `at`
        QRect source;
        QPoint at;
        const Element* element = nullptr;  // Content: drawn by the element through `toDevice`
        QTransform toDevice;               // Content; Fill (the stage's colour)
        QRectF cut;                        // Cut: nothing shows outside it until Uncut (stage units)
        QRect device;                      // the device pixels it may change
        QRect opaque;                      // device pixels it fills wholly with opaque colour
        uint32_t first = 0, parts = 0;     // its parts that may show, in `parts`
        bool whole = true;                 // all of it may show
        bool look = false;                 // Image: an element's look, shown whole when nothing is skipped
    };
    std::vector<Item> items;
    std::vector<QRect> parts;
    Cover cover;
    // Images of looks that are not kept, held by the items: past kHeldBytes, what is listed is
    // drawn (once no cut is open), so that a paint of art that changes on every frame holds no
    // more of them than this.
    static constexpr qint64 kHeldBytes = 1ll << 19;
    qint64 held = 0;
    int cuts = 0;  // cuts open
};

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
    if (!list_) list_ = std::make_shared<PaintList>();
    list_->items.clear();
    list_->parts.clear();
    list_->held = 0;
    list_->cuts = 0;
    // The stage's own colour under everything.
    QRectF stage(0, 0, width(), height());
    PaintList::Item fill;
    fill.kind = PaintList::Item::Kind::Fill;
    fill.opacity = p.opacity();
    fill.toDevice = base_;
    fill.device = touched(base_.mapRect(stage));
    if (fill.opacity >= 1 && base_.type() <= QTransform::TxScale) fill.opaque = inside(base_.mapRect(stage));
    list_->items.push_back(fill);
    root_->paintedBounds = stage;
    for (const auto& c : root_->children()) paintElement(p, *c, 1.0, QTransform());
    drawList(p);
}

void Stage::showContent(QPainter& p, const Element& e, const QTransform& toDevice, double op) {
    if (e.kind() == Element::Kind::Layer || e.kind() == Element::Kind::Clip || e.kind() == Element::Kind::Holder) return;
    if (offscreen_ > 0) {
        p.save();
        p.setWorldTransform(toDevice);
        p.setOpacity(op);
        e.paintContent(p);
        p.restore();
        return;
    }
    PaintList::Item it;
    it.opacity = op;
    Look l;
    if (e.look(toDevice, l)) {
        if (l.inked.isEmpty()) return;  // nothing of it shows
        it.look = true;
        if (!l.kept) list_->held += l.image.sizeInBytes();
        it.image = std::move(l.image);
        it.source = l.inked;
        it.at = l.at;
        it.device = l.inked.translated(l.at);
        if (op >= 1) it.opaque = l.opaque.translated(l.at);
    } else {
        it.kind = PaintList::Item::Kind::Content;
        it.element = &e;
        it.toDevice = toDevice;
        it.device = touched(toDevice.mapRect(e.paintReach())).adjusted(-2, -2, 2, 2);
        if (op >= 1 && toDevice.type() <= QTransform::TxScale)
            if (QRectF a = e.opaqueArea(); !a.isEmpty()) it.opaque = inside(toDevice.mapRect(a));
    }
    list_->items.push_back(std::move(it));
    if (list_->held > PaintList::kHeldBytes && list_->cuts == 0) drawList(p);
}

void Stage::showImage(QPainter& p, const QImage& img, QPoint at, QRect source, double op) {
    if (offscreen_ > 0) {
        p.save();
        p.setOpacity(op);
        blit(p, at + source.topLeft(), img, source);
        p.restore();
        return;
    }
    source &= img.rect();
    if (source.isEmpty()) return;
    PaintList::Item it;
    it.opacity = op;
    it.image = img;
    it.source = source;
    it.at = at;
    it.device = source.translated(at);
    list_->items.push_back(std::move(it));
}

void Stage::cutTo(QPainter& p, const QRectF& r) {
    if (offscreen_ > 0) {
        p.save();
        p.setWorldTransform(base_);
        p.setClipRect(r, Qt::IntersectClip);
        return;
    }
    PaintList::Item it;
    it.kind = PaintList::Item::Kind::Cut;
    it.cut = r;
    list_->items.push_back(std::move(it));
    ++list_->cuts;
}

void Stage::uncut(QPainter& p) {
    if (offscreen_ > 0) {
        p.restore();
        return;
    }
    PaintList::Item it;
    it.kind = PaintList::Item::Kind::Uncut;
    list_->items.push_back(std::move(it));
    --list_->cuts;
    if (list_->held > PaintList::kHeldBytes && list_->cuts == 0) drawList(p);
}

void Stage::drawList(QPainter& p) {
    using Kind = PaintList::Item::Kind;
    PaintList& list = *list_;
    // From the top down: what of each may show, above it the opaque pixels of what lies higher.
    // Opaque pixels that a cut may clip cover nothing.
    std::vector<QRect> painted;
    for (const QRectF& c : clip_) painted.push_back(touched(base_.mapRect(c)).adjusted(-1, -1, 1, 1));
    bool cull = skipHidden && list.cover.reset(touched(base_.mapRect(QRectF(0, 0, width(), height()))), painted);
    int cuts = 0;
    for (size_t i = list.items.size(); cull && i-- > 0;) {
        PaintList::Item& it = list.items[i];
        if (it.kind == Kind::Uncut) ++cuts;
        if (it.kind == Kind::Cut) --cuts;
        if (it.kind == Kind::Cut || it.kind == Kind::Uncut) continue;
        it.first = static_cast<uint32_t>(list.parts.size());
        it.parts = static_cast<uint32_t>(list.cover.visible(it.device, list.parts));
        // What is drawn rather than blitted is cut to its parts that show when that spares much.
        qint64 shown = 0, all = static_cast<qint64>(it.device.width()) * it.device.height();
        for (uint32_t k = 0; k < it.parts; ++k) {
            const QRect& r = list.parts[it.first + k];
            shown += static_cast<qint64>(r.width()) * r.height();
        }
        it.whole = shown * 4 > all * 3;
        if (cuts == 0 && !it.opaque.isEmpty()) list.cover.add(it.opaque);
    }
    // Then from the bottom up, each as it would be painted alone: images are blitted unscaled at
    // whole device pixels, only their parts that show.
    p.save();
    p.setWorldTransform(QTransform());
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    double opacity = p.opacity();
    std::vector<double> outer;  // the opacity outside each cut
    for (PaintList::Item& it : list.items) {
        if (it.kind == Kind::Cut) {
            outer.push_back(opacity);
            p.save();
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.setWorldTransform(base_);
            p.setClipRect(it.cut, Qt::IntersectClip);
            p.setWorldTransform(QTransform());
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            continue;
        }
        if (it.kind == Kind::Uncut) {
            p.restore();
            if (!outer.empty()) {
                opacity = outer.back();
                outer.pop_back();
            }
            continue;
        }
        if (cull && it.parts == 0) continue;
        if (it.kind == Kind::Image) {
            if (it.opacity != opacity) p.setOpacity(opacity = it.opacity);
            if (!cull) {
                // All of it, as a paint that skips nothing blits it.
                if (it.look) p.drawImage(it.at, it.image);
                else p.drawImage(it.at + it.source.topLeft(), it.image, it.source);
                continue;
            }
            for (uint32_t k = 0; k < it.parts; ++k) {
                const QRect& r = list.parts[it.first + k];
                p.drawImage(r.topLeft(), it.image, r.translated(-it.at));
            }
            continue;
        }
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (cull && !it.whole) {
            QRegion shows;
            for (uint32_t k = 0; k < it.parts; ++k) shows += list.parts[it.first + k];
            p.setClipRegion(shows, Qt::IntersectClip);
        }
        p.setWorldTransform(it.toDevice);
        p.setOpacity(it.opacity);
        if (it.kind == Kind::Fill) p.fillRect(QRectF(0, 0, width(), height()), QColor(0xFF, 0xFB, 0xF2));
        else it.element->paintContent(p);
        p.restore();
    }
    p.restore();
    list.items.clear();
    list.parts.clear();
    list.held = 0;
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
    if (m) cutTo(p, cut);
    QRectF own = e.contentBounds();
    QRectF pb = own.isEmpty() ? QRectF() : toWindow.mapRect(own);
    if (op > 0) showContent(p, e, toWindow * base_, op);
    for (const auto& c : e.children()) {
        paintElement(p, *c, op, toWindow, force);
        if (!c->paintedBounds.isNull()) pb = pb.isNull() ? c->paintedBounds : pb.united(c->paintedBounds);
    }
    if (m) {
        uncut(p);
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
        for (const QRect& r : wanted) showImage(p, img, at.topLeft(), r.translated(-at.topLeft()), op);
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
