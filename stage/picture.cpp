// Pictures: SVG and bitmap files read safely (an SVG that refers to other files is refused),
// their decoded pixels kept within a budget, and rendered at device pixels to be blitted.
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <tuple>

#include "stage/element.h"
#include "stage/files.h"
#include "stage/looks.h"

namespace stage {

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
    Look get(const std::string& file, QRectF box, const QTransform& linear, QRectF dev, RecentLooks& recent) {
        auto q = [](double v, double unit) { return static_cast<int>(std::lround(v * unit)); };
        // Where the box lies does not matter: the image starts where the box's device box starts.
        Key k{file, q(box.width(), 64), q(box.height(), 64), q(linear.m11(), 4096), q(linear.m12(), 4096),
              q(linear.m21(), 4096), q(linear.m22(), 4096)};
        auto it = cache_.find(k);
        if (it != cache_.end()) {
            uses_.splice(uses_.end(), uses_, it->second.use);
            return it->second.look;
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
            return Look::unmeasured(std::move(img), QPoint());
        }
        keep(kBudget - img.sizeInBytes());
        bytes_ += img.sizeInBytes();
        uses_.push_back(k);
        return cache_.emplace(k, Entry{Look::measured(std::move(img), QPoint()), std::prev(uses_.end())}).first->second.look;
    }
    // Lets the least recently used go until at most `bytes` are kept.
    void keep(qint64 bytes) {
        while (!uses_.empty() && bytes_ > bytes) {
            auto old = cache_.find(uses_.front());
            bytes_ -= old->second.look.image.sizeInBytes();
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
        Look look;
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

bool Picture::look(const QTransform& t, Look& out) const {
    if (box_.width() <= 0 || box_.height() <= 0) return false;
    // Rendered as it lies on the device (scaled, turned) and blitted unscaled at whole device
    // pixels, so that a paint never resamples a picture.
    if (t.type() == QTransform::TxProject) return false;
    QTransform linear(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0);
    QRectF dev = linear.mapRect(box_);
    if (dev.width() < 0.5 || dev.height() < 0.5) return false;
    constexpr int kFar = 1 << 24;  // device pixels: far off any device
    out = RenderedPictures::all().get(file_, box_, linear, dev, recent_)
              .placed(QPoint(toInt(std::round(t.dx() + dev.left()), -kFar, kFar),
                             toInt(std::round(t.dy() + dev.top()), -kFar, kFar)));
    return true;
}

void Picture::paintContent(QPainter& p) const {
    Look l;
    if (look(p.worldTransform(), l)) blit(p, l.at, l.image);
}

}  // namespace stage
