// Drawing images unscaled at whole device pixels, what of a look shows, and the budget of the
// looks kept there.
#include "stage/looks.h"

#include <algorithm>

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

namespace {

// The box of the pixels that are not wholly transparent (null when none is).
QRect inkedBox(const QImage& img) {
    int left = img.width(), right = -1, top = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* px = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int first = 0, last = img.width() - 1;
        while (first <= last && !px[first]) ++first;
        if (first > last) continue;
        while (!px[last]) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0) top = y;
        bottom = y;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// A box of wholly opaque pixels about the middle of `in`: grown from the middle pixel a row or a
// column at a time, on each side while the new row or column is all opaque (empty when the
// middle pixel is not).
QRect opaqueBox(const QImage& img, QRect in) {
    auto opaque = [&](int x, int y) { return qAlpha(reinterpret_cast<const QRgb*>(img.constScanLine(y))[x]) == 255; };
    QPoint mid = in.center();
    if (in.isEmpty() || !opaque(mid.x(), mid.y())) return {};
    int l = mid.x(), r = mid.x(), t = mid.y(), b = mid.y();
    auto column = [&](int x) {
        for (int y = t; y <= b; ++y)
            if (!opaque(x, y)) return false;
        return true;
    };
    auto row = [&](int y) {
        const auto* px = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = l; x <= r; ++x)
            if (qAlpha(px[x]) != 255) return false;
        return true;
    };
    bool left = true, right = true, up = true, down = true;
    while (left || right || up || down) {
        if (left && (left = l > in.left() && column(l - 1))) --l;
        if (right && (right = r < in.right() && column(r + 1))) ++r;
        if (up && (up = t > in.top() && row(t - 1))) --t;
        if (down && (down = b < in.bottom() && row(b + 1))) ++b;
    }
    return QRect(QPoint(l, t), QPoint(r, b));
}

}  // namespace

Look Look::measured(QImage image, QPoint at) {
    QRect inked = inkedBox(image);
    QRect opaque = opaqueBox(image, inked);
    return {std::move(image), at, inked, opaque, true};
}

qint64 keptLookBytes() { return Looks::all().bytes(); }
void keepLooks(qint64 bytes) { Looks::all().keep(bytes); }

}  // namespace stage
