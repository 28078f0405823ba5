// The looks of shapes and texts: what they draw, rendered once at device pixels and shared by
// every element that draws the same thing the same way, so that a paint over them only blits.
// Internal to the stage: shapes and text fields paint through it, pictures share its hashing.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

#include "stage/element.h"

namespace stage {

inline uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
}
inline uint64_t mixReal(uint64_t h, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return mix(h, bits);
}
inline uint64_t mixText(uint64_t h, const std::string& v) { return mix(h, static_cast<uint64_t>(std::hash<std::string>()(v))); }
inline uint64_t mixColour(uint64_t h, const std::optional<QColor>& c) { return mix(h, c ? static_cast<uint64_t>(c->rgba64()) : uint64_t{1}); }

inline bool sameStyle(const Style& a, const Style& b) { return a.fill == b.fill && a.stroke == b.stroke && a.width == b.width; }
inline bool sameStyle(const TextStyle& a, const TextStyle& b) {
    return a.size == b.size && a.color == b.color && a.font == b.font && a.bold == b.bold && a.halign == b.halign &&
           a.valign == b.valign;
}

// What a look shows: a shape's path and style, or a text with its style and box. Two sources that
// are equal draw the same pixels through the same transform.
struct LookSource {
    QPainterPath path;
    Style style;
    std::string text;
    TextStyle textStyle;
    QRectF box;
    bool operator==(const LookSource& o) const {
        return text == o.text && box == o.box && sameStyle(style, o.style) && sameStyle(textStyle, o.textStyle) &&
               path == o.path;
    }
};

// A look: what it shows, the transform from its units to the image (the linear part and the
// fraction of a pixel where it starts) and the image's size.
struct LookKey {
    uint64_t id;
    double m11, m12, m21, m22, dx, dy;
    int w, h;
    bool operator==(const LookKey&) const = default;
};
struct LookKeyHash {
    size_t operator()(const LookKey& k) const {
        uint64_t h = k.id;
        for (double v : {k.m11, k.m12, k.m21, k.m22, k.dx, k.dy}) h = mixReal(h, v);
        return static_cast<size_t>(mix(h, static_cast<uint64_t>(k.w) << 32 | static_cast<uint32_t>(k.h)));
    }
};

// Looks of shapes and texts at device pixels, shared by every element that draws the same thing
// the same way on the device (the copies of one toy at one scale and turn), so that a paint over
// them only blits. A look is kept once an element shows it again (RecentLooks): an animation that
// scales or moves its art a little more on every frame draws each of its looks once and fills no
// memory with them. The least recently used go first once the budget is reached; a look drawn
// again is the same pixels.
class Looks {
public:
    static Looks& all() {
        static Looks cache;
        return cache;
    }
    // The look at `dev` (device pixels), drawn first through `toImage` when it is new.
    template <class Draw>
    Look get(const LookSource& src, uint64_t id, QRect dev, const QTransform& toImage, RecentLooks& recent,
             Draw&& draw) {
        LookKey k{id, toImage.m11(), toImage.m12(), toImage.m21(), toImage.m22(), toImage.dx(), toImage.dy(),
                  dev.width(), dev.height()};
        auto it = map_.find(k);
        if (it != map_.end() && it->second->source == src) {
            uses_.splice(uses_.end(), uses_, it->second);
            return it->second->look.placed(dev.topLeft());
        }
        QImage img(dev.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter ip(&img);
            ip.setRenderHint(QPainter::Antialiasing);
            ip.setRenderHint(QPainter::SmoothPixmapTransform);
            ip.setWorldTransform(toImage);
            draw(ip);
        }
        // Another source with the same hash keeps its place; a look shown once is not measured.
        if (it != map_.end() || !recent.again(LookKeyHash()(k))) return Look::unmeasured(std::move(img), dev.topLeft());
        keep(kBudget - img.sizeInBytes());
        bytes_ += img.sizeInBytes();
        uses_.push_back({k, src, Look::measured(std::move(img), QPoint())});
        map_.emplace(k, std::prev(uses_.end()));
        return uses_.back().look.placed(dev.topLeft());
    }
    void keep(qint64 bytes) {
        while (!uses_.empty() && bytes_ > bytes) {
            bytes_ -= uses_.front().look.image.sizeInBytes();
            map_.erase(uses_.front().key);
            uses_.pop_front();
        }
    }
    qint64 bytes() const { return bytes_; }

private:
    static constexpr qint64 kBudget = 16ll << 20;
    struct Entry {
        LookKey key;
        LookSource source;
        Look look;  // at (0, 0)
    };
    std::list<Entry> uses_;  // least recently used first
    std::unordered_map<LookKey, std::list<Entry>::iterator, LookKeyHash> map_;
    qint64 bytes_ = 0;
};

constexpr qint64 kLookLargest = 1ll << 20;  // larger looks (backgrounds) are drawn every paint
constexpr double kFar = 1 << 24;            // device pixels: far off any device

// Where a look of `local` (the element's units) lies on the device through `t`, with a pixel
// around for antialiasing; false when it is drawn straight onto the device instead.
inline bool lookPlace(const QTransform& t, QRectF local, QRect& dev) {
    QRectF box = t.mapRect(local);
    if (t.type() == QTransform::TxProject || !(box.width() * box.height() * 4 < kLookLargest) ||
        !(std::abs(box.left()) < kFar && std::abs(box.top()) < kFar))
        return false;
    dev = box.toAlignedRect().adjusted(-1, -1, 1, 1);
    return true;
}

}  // namespace stage
