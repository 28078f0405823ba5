// Drawing images unscaled at whole device pixels, and the budget of the looks kept there.
#include "stage/looks.h"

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

qint64 keptLookBytes() { return Looks::all().bytes(); }
void keepLooks(qint64 bytes) { Looks::all().keep(bytes); }

}  // namespace stage
