#include "stage/element.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPixmap>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <unordered_map>
#include <tuple>

#include "stage/files.h"
#include "stage/stage.h"

namespace stage {

void blit(QPainter& p, QPoint at, const QImage& img, QRect source) {
    p.save();
    p.resetTransform();
    // Without smooth scaling asked for, the raster engine blends an unscaled image row by row
    // itself instead of handing its rows to a pool of threads.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (source.isNull()) p.drawImage(at, img);
    else p.drawImage(at, img, source);
    p.restore();
}

// ---- Element ---------------------------------------------------------------------------------

Element::~Element() {
    for (auto& c : children_) c->parent_ = nullptr;
}

Stage* Element::stage() const { return scene_ ? &scene_->stage() : nullptr; }

void Element::changed() {
    if (scene_) scene_->stage().markDirty(this);
}

void Element::changedArea(QRectF local) {
    if (scene_) scene_->stage().markDirtyArea(this, windowTransform().mapRect(local));
}

void Element::changedPlace() {
    moved = true;
    changed();
}

void Element::attach(ElementPtr c) {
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
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<long>(index), c);
    c->changedPlace();
}

void Element::removeChild(Element* c) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == c) {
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
    if (parent_) parent_->removeChild(this);
}

int Element::indexOf(const Element* c) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == c) return static_cast<int>(i);
    return -1;
}

void Element::setChildIndex(Element* c, size_t index) {
    int i = indexOf(c);
    if (i < 0) return;
    ElementPtr keep = children_[static_cast<size_t>(i)];
    children_.erase(children_.begin() + i);
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<long>(index), keep);
    keep->changed();
}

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
    scripted = true;
    if (x == x_ && y == y_) return;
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
        if (!c->visible() || c->isMask()) continue;
        accumulate(*c, c->localTransform() * t, box, any);
    }
}
}  // namespace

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
    if (!any) return QRectF(t.map(QPointF(0, 0)), QSizeF(0, 0));
    return box;
}

Connection Element::on(PointerType t, PointerHandler h) {
    if (!handlers_) handlers_ = std::make_unique<Handlers[]>(4);
    return handlers_[static_cast<int>(t)].connect(std::move(h));
}

bool Element::hasHandlers(PointerType t) const { return handlers_ && !handlers_[static_cast<int>(t)].empty(); }

void Element::dispatch(PointerEvent& e) {
    if (!handlers_) return;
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

// ---- Looks -----------------------------------------------------------------------------------

namespace {

uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
}
uint64_t mixReal(uint64_t h, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return mix(h, bits);
}
uint64_t mixText(uint64_t h, const std::string& v) { return mix(h, static_cast<uint64_t>(std::hash<std::string>()(v))); }
uint64_t mixColour(uint64_t h, const std::optional<QColor>& c) { return mix(h, c ? static_cast<uint64_t>(c->rgba64()) : uint64_t{1}); }

bool sameStyle(const Style& a, const Style& b) { return a.fill == b.fill && a.stroke == b.stroke && a.width == b.width; }
bool sameStyle(const TextStyle& a, const TextStyle& b) {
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
    // Blits the look at `dev` (device pixels), drawing it first through `toImage` when it is new.
    template <class Draw>
    void paint(QPainter& p, const LookSource& src, uint64_t id, QRect dev, const QTransform& toImage,
               RecentLooks& recent, Draw&& draw) {
        LookKey k{id, toImage.m11(), toImage.m12(), toImage.m21(), toImage.m22(), toImage.dx(), toImage.dy(),
                  dev.width(), dev.height()};
        auto it = map_.find(k);
        if (it != map_.end() && it->second->source == src) {
            uses_.splice(uses_.end(), uses_, it->second);
            blit(p, dev.topLeft(), it->second->image);
            return;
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
        blit(p, dev.topLeft(), img);
        if (it != map_.end()) return;  // another source with the same hash keeps its place
        if (!recent.again(LookKeyHash()(k))) return;
        keep(kBudget - img.sizeInBytes());
        bytes_ += img.sizeInBytes();
        uses_.push_back({k, src, std::move(img)});
        map_.emplace(k, std::prev(uses_.end()));
    }
    void keep(qint64 bytes) {
        while (!uses_.empty() && bytes_ > bytes) {
            bytes_ -= uses_.front().image.sizeInBytes();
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
        QImage image;
    };
    std::list<Entry> uses_;  // least recently used first
    std::unordered_map<LookKey, std::list<Entry>::iterator, LookKeyHash> map_;
    qint64 bytes_ = 0;
};

constexpr qint64 kLookLargest = 1ll << 20;  // larger looks (backgrounds) are drawn every paint
constexpr double kFar = 1 << 24;            // device pixels: far off any device

// Where a look of `local` (the element's units) lies on the device through `t`, with a pixel
// around for antialiasing; false when it is drawn straight onto the device instead.
bool lookPlace(const QTransform& t, QRectF local, QRect& dev) {
    QRectF box = t.mapRect(local);
    if (t.type() == QTransform::TxProject || !(box.width() * box.height() * 4 < kLookLargest) ||
        !(std::abs(box.left()) < kFar && std::abs(box.top()) < kFar))
        return false;
    dev = box.toAlignedRect().adjusted(-1, -1, 1, 1);
    return true;
}

}  // namespace

qint64 keptLookBytes() { return Looks::all().bytes(); }
void keepLooks(qint64 bytes) { Looks::all().keep(bytes); }

// ---- Shape -----------------------------------------------------------------------------------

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
        // Open lines and outlines take the pointer along their stroke.
        QPainterPathStroker s;
        s.setWidth(std::max(style_.width, 4.0));
        return s.createStroke(path_).contains(local);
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

void Shape::paintContent(QPainter& p) const {
    // Drawn into an image at device pixels, at the same fraction of a pixel, and blitted: a look
    // shared by the shapes that draw the same path the same way. Shapes too large to keep
    // (backgrounds) draw their paths. Each paint of a shape lying one way looks the same whatever
    // was kept.
    const QTransform t = p.worldTransform();
    QRect dev;
    if (!lookPlace(t, contentBounds(), dev)) {
        drawShape(p, path_, style_);
        return;
    }
    LookSource src;
    src.path = path_;
    src.style = style_;
    Looks::all().paint(p, src, lookId_, dev, t * QTransform::fromTranslate(-dev.left(), -dev.top()), recent_,
                       [this](QPainter& ip) { drawShape(ip, path_, style_); });
}

// ---- Picture ---------------------------------------------------------------------------------

namespace {

struct PictureSource {
    std::unique_ptr<QSvgRenderer> svg;
    QImage image;
    QSizeF natural;
    std::string problem;  // why it cannot be shown; empty when it can
};

constexpr uint64_t kMaxPictureBytes = kMaxPictureFile;

// Why SVG text cannot be shown, or empty. Art refers to nothing outside itself: an href that is
// not a fragment of the same document ("#id") would let a picture show any file on the computer.
std::string svgProblem(const std::string& bytes) {
    QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        for (const QXmlStreamAttribute& a : xml.attributes()) {
            if (a.name() != QLatin1String("href")) continue;
            QString ref = a.value().trimmed().toString();
            if (ref.startsWith('#')) continue;
            if (ref.size() > 60) ref = ref.left(60) + "...";
            return "refers to '" + ref.toStdString() + "' (line " + std::to_string(xml.lineNumber()) +
                   "); art may refer only to its own parts";
        }
    }
    if (xml.hasError())
        return "is not well-formed SVG (line " + std::to_string(xml.lineNumber()) + ": " +
               xml.errorString().toStdString() + ")";
    return {};
}

void loadPicture(const std::string& file, PictureSource& src) {
    std::string bytes, why;
    uint64_t size = 0;
    if (!readRegularFile(file, kMaxPictureBytes + 1, bytes, size, why)) {
        src.problem = why;
        return;
    }
    if (size == 0 || bytes.empty()) {
        src.problem = "is an empty file";
        return;
    }
    if (size > kMaxPictureBytes || bytes.size() > kMaxPictureBytes) {
        src.problem = "is larger than the " + std::to_string(kMaxPictureBytes >> 20) + " MiB a picture may have";
        return;
    }
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (QString::fromStdString(file).endsWith(".svg", Qt::CaseInsensitive)) {
        src.problem = svgProblem(bytes);
        if (!src.problem.empty()) return;
        src.svg = std::make_unique<QSvgRenderer>(data);
        if (!src.svg->isValid()) {
            src.problem = "is not an SVG picture that can be shown";
            src.svg.reset();
            return;
        }
        src.natural = src.svg->viewBoxF().size();
        return;
    }
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    QImageReader r(&buf);
    r.setAllocationLimit(static_cast<int>(kMaxPictureDecoded >> 20));
    QByteArray format = r.format().toLower();
    if (format == "svg" || format == "svgz") {
        // SVG under another name would be drawn without the check above.
        src.problem = "holds SVG but is not named .svg";
        return;
    }
    // Its size from its header, before anything is decoded.
    int w = 0, h = 0;
    if (rasterHeaderSize(bytes, w, h)) {
        src.problem = rasterSizeProblem(w, h);
        if (!src.problem.empty()) return;
    }
    src.image = r.read();
    if (src.image.isNull()) {
        src.problem = "is not a picture that can be read (" + r.errorString().toStdString() + ")";
        return;
    }
    src.natural = src.image.size();
}

// Every picture file met: its natural size and its problem stay known; the decoded pixels of
// bitmaps are kept only while they fit a budget (the least recently used go first) and are
// decoded again when a new look of them is rendered, so a page of large bitmaps does not stay
// resident after it is left.
class PictureSources {
public:
    static PictureSources& all() {
        static PictureSources sources;
        return sources;
    }
    PictureSource& get(const std::string& file) {
        auto& slot = files_[file];
        if (!slot) {
            slot = std::make_unique<PictureSource>();
            loadPicture(file, *slot);
            if (!slot->image.isNull()) decoded(file, *slot);
        }
        return *slot;
    }
    // The pixels of a bitmap, decoded again if they were let go.
    const QImage& pixels(const std::string& file, PictureSource& src) {
        if (src.image.isNull() && src.problem.empty() && !src.svg) {
            PictureSource again;
            loadPicture(file, again);
            src.image = std::move(again.image);
        }
        if (!src.image.isNull()) decoded(file, src);
        return src.image;
    }
    // Lets the pixels least recently used go until at most `bytes` are kept.
    void keep(qint64 bytes) {
        while (!uses_.empty() && bytes_ > bytes) {
            PictureSource& old = *files_[uses_.front()];
            bytes_ -= old.image.sizeInBytes();
            old.image = QImage();
            uses_.pop_front();
        }
    }
    qint64 bytes() const { return bytes_; }

private:
    static constexpr qint64 kBudget = static_cast<qint64>(kMaxScreenPictures);  // a screen's bitmaps fit
    void decoded(const std::string& file, PictureSource& src) {
        auto it = std::find(uses_.begin(), uses_.end(), file);
        if (it != uses_.end()) {
            uses_.splice(uses_.end(), uses_, it);
            return;
        }
        // The newest stays, whatever its size: it is about to be rendered.
        qint64 size = src.image.sizeInBytes();
        QImage keepNewest = src.image;
        src.image = QImage();
        keep(kBudget - size);
        src.image = std::move(keepNewest);
        bytes_ += size;
        uses_.push_back(file);
    }
    std::map<std::string, std::unique_ptr<PictureSource>> files_;
    std::list<std::string> uses_;  // files whose pixels are kept, least recently used first
    qint64 bytes_ = 0;
};

PictureSource& pictureSource(const std::string& file) { return PictureSources::all().get(file); }

// Pictures rendered at device pixels, by file, box size and the linear part of their transform to
// the device (scale, and any turn), so that a frame only blits. The least recently used go first
// once the cache is over its budget.
class RenderedPictures {
public:
    static RenderedPictures& all() {
        static RenderedPictures cache;
        return cache;
    }
    QImage get(const std::string& file, QRectF box, const QTransform& linear, QRectF dev, RecentLooks& recent) {
        auto q = [](double v, double unit) { return static_cast<int>(std::lround(v * unit)); };
        // Where the box lies does not matter: the image starts where the box's device box starts.
        Key k{file, q(box.width(), 64), q(box.height(), 64), q(linear.m11(), 4096), q(linear.m12(), 4096),
              q(linear.m21(), 4096), q(linear.m22(), 4096)};
        auto it = cache_.find(k);
        if (it != cache_.end()) {
            uses_.splice(uses_.end(), uses_, it->second.use);
            return it->second.image;
        }
        // Kept once the picture shows it again, as the looks of shapes are: a picture that an
        // animation scales on every frame fills no memory with its scales. The latest looks shown
        // once stay a little while on trial, for the copies of one picture that an animation
        // scales alike (the sparkles of a feedback movie).
        size_t look = std::hash<std::string>()(file);
        for (int v : {std::get<1>(k), std::get<2>(k), std::get<3>(k), std::get<4>(k), std::get<5>(k), std::get<6>(k)})
            look = static_cast<size_t>(mix(look, static_cast<uint64_t>(static_cast<uint32_t>(v))));
        bool again = recent.again(look);
        auto tried = std::find_if(trial_.begin(), trial_.end(), [&](const Tried& t) { return t.key == k; });
        QImage img;
        if (tried != trial_.end()) {
            img = tried->image;
            trialBytes_ -= img.sizeInBytes();
            trial_.erase(tried);
        } else {
            img = render(file, box, linear, dev);
        }
        if (!again) {
            trialBytes_ += img.sizeInBytes();
            trial_.push_back({k, img});
            while (trialBytes_ > kTrial && trial_.size() > 1) {
                trialBytes_ -= trial_.front().image.sizeInBytes();
                trial_.pop_front();
            }
            return img;
        }
        keep(kBudget - img.sizeInBytes());
        bytes_ += img.sizeInBytes();
        uses_.push_back(k);
        return cache_.emplace(k, Entry{std::move(img), std::prev(uses_.end())}).first->second.image;
    }
    // Lets the least recently used go until at most `bytes` are kept.
    void keep(qint64 bytes) {
        while (!uses_.empty() && bytes_ > bytes) {
            auto old = cache_.find(uses_.front());
            bytes_ -= old->second.image.sizeInBytes();
            cache_.erase(old);
            uses_.pop_front();
        }
        if (bytes < kBudget) {
            trial_.clear();
            trialBytes_ = 0;
        }
    }
    qint64 bytes() const { return bytes_ + trialBytes_; }

private:
    static constexpr qint64 kBudget = 16ll << 20;  // any screen's pictures at 1920 x 1080 fit
    using Key = std::tuple<std::string, int, int, int, int, int, int>;
    struct Entry {
        QImage image;
        std::list<Key>::iterator use;
    };
    static QImage render(const std::string& file, QRectF box, const QTransform& linear, QRectF dev) {
        PictureSource& src = pictureSource(file);
        QSize size(toInt(std::ceil(dev.width()), 1, 4096), toInt(std::ceil(dev.height()), 1, 4096));
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setWorldTransform(linear * QTransform::fromTranslate(-dev.left(), -dev.top()));
        if (src.svg && src.svg->isValid()) src.svg->render(&p, box);
        else if (const QImage& pixels = PictureSources::all().pixels(file, src); !pixels.isNull()) p.drawImage(box, pixels);
        return img;
    }
    std::map<Key, Entry> cache_;
    std::list<Key> uses_;  // least recently used first
    qint64 bytes_ = 0;
    static constexpr qint64 kTrial = 2ll << 20;
    struct Tried {
        Key key;
        QImage image;
    };
    std::list<Tried> trial_;  // shown once, the oldest first
    qint64 trialBytes_ = 0;
};

}  // namespace

QSizeF pictureNaturalSize(const std::string& file) { return pictureSource(file).natural; }

const std::string& pictureProblem(const std::string& file) { return pictureSource(file).problem; }

void keepRenderedPictures(qint64 bytes) {
    RenderedPictures::all().keep(bytes);
    PictureSources::all().keep(0);
}

qint64 keptPictureBytes() { return RenderedPictures::all().bytes() + PictureSources::all().bytes(); }

void Picture::paintContent(QPainter& p) const {
    if (box_.width() <= 0 || box_.height() <= 0) return;
    // Rendered as it lies on the device (scaled, turned) and blitted unscaled at whole device
    // pixels, so that a paint never resamples a picture.
    const QTransform t = p.worldTransform();
    if (t.type() == QTransform::TxProject) return;
    QTransform linear(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0);
    QRectF dev = linear.mapRect(box_);
    if (dev.width() < 0.5 || dev.height() < 0.5) return;
    QImage img = RenderedPictures::all().get(file_, box_, linear, dev, recent_);
    constexpr int kFar = 1 << 24;  // device pixels: far off any device
    blit(p, QPoint(toInt(std::round(t.dx() + dev.left()), -kFar, kFar), toInt(std::round(t.dy() + dev.top()), -kFar, kFar)), img);
}
// ---- TextField -------------------------------------------------------------------------------

void TextField::setValue(const std::string& t) {
    if (t == text_) return;
    text_ = t;
    changed();
}

namespace {
QFont textFont(const TextStyle& s) {
    QFont f(QString::fromStdString(s.font));
    f.setPixelSize(toInt(std::round(s.size), 1, 4096));
    f.setBold(s.bold);
    return f;
}
int textFlags(const TextStyle& s) {
    int flags = Qt::TextWordWrap;
    flags |= s.halign < 0 ? Qt::AlignLeft : s.halign > 0 ? Qt::AlignRight : Qt::AlignHCenter;
    flags |= s.valign < 0 ? Qt::AlignTop : s.valign > 0 ? Qt::AlignBottom : Qt::AlignVCenter;
    return flags;
}
void drawText(QPainter& p, const QRectF& box, const TextStyle& s, const QString& text) {
    p.setFont(textFont(s));
    p.setPen(s.color);
    p.drawText(box, textFlags(s), text);
}
}  // namespace

void TextField::paintContent(QPainter& p) const {
    if (text_.empty()) return;
    // Kept as a look, as shapes are: large glyphs are drawn from their outlines on every paint.
    if (extent_.text != text_ || !sameStyle(extent_.style, style_) || extent_.box != box_) {
        // Where the glyphs may reach: the box, or more where the text overflows it, with room
        // for hinting and antialiasing.
        QRectF br = QFontMetricsF(textFont(style_)).boundingRect(box_, textFlags(style_), QString::fromStdString(text_));
        double pad = style_.size / 4 + 2;
        extent_ = {text_, style_, box_, box_.united(br).adjusted(-pad, -pad, pad, pad)};
    }
    const QTransform t = p.worldTransform();
    QRect dev;
    if (!lookPlace(t, extent_.reach, dev)) {
        drawText(p, box_, style_, QString::fromStdString(text_));
        return;
    }
    LookSource src;
    src.text = text_;
    src.textStyle = style_;
    src.box = box_;
    uint64_t id = mixReal(mixText(mixText(2, text_), style_.font), style_.size);
    id = mix(mix(id, static_cast<uint64_t>(style_.color.rgba64())),
             static_cast<uint64_t>(style_.bold * 16 + (style_.halign + 1) * 4 + style_.valign + 1));
    for (double v : {box_.x(), box_.y(), box_.width(), box_.height()}) id = mixReal(id, v);
    Looks::all().paint(p, src, id, dev, t * QTransform::fromTranslate(-dev.left(), -dev.top()), recent_,
                       [&](QPainter& ip) { drawText(ip, box_, style_, QString::fromStdString(text_)); });
}

// ---- Ink -------------------------------------------------------------------------------------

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

// ---- Clip ------------------------------------------------------------------------------------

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

// ---- Builder ---------------------------------------------------------------------------------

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
    c->enter();
    c->scripted = false;
    if (!it->second->cls.empty())
        if (auto* f = inst_->stage().registry().clipKind(it->second->cls)) (*f)(*c);
    return c;
}

ElementPtr Builder::element(const ElementDef& d) {
    ElementPtr e;
    switch (d.kind) {
    case ElementDef::Kind::Place: {
        auto it = scene_->symbols.find(d.symbol);
        if (it == scene_->symbols.end()) return nullptr;
        auto c = clip(it->second);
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
    e->scripted = false;
    if (d.kind == ElementDef::Kind::Place && d.text) {
        // The text of the instance's field `txt`: build the first frame to reach it.
        auto* c = static_cast<Clip*>(e.get());
        c->syncChildren();
        c->setText(*d.text);
    }
    return e;
}

}  // namespace stage
