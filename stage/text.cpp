// Text fields: a text in its font, size, colour and alignment within a box, drawn through the
// looks shapes use.
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "stage/element.h"
#include "stage/looks.h"

namespace stage {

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

QRectF TextField::paintReach() const {
    if (extent_.text != text_ || !sameStyle(extent_.style, style_) || extent_.box != box_) {
        // Where the glyphs may reach: the box, or more where the text overflows it, with room
        // for hinting and antialiasing.
        QRectF br = QFontMetricsF(textFont(style_)).boundingRect(box_, textFlags(style_), QString::fromStdString(text_));
        double pad = style_.size / 4 + 2;
        extent_ = {text_, style_, box_, box_.united(br).adjusted(-pad, -pad, pad, pad)};
    }
    return extent_.reach;
}

bool TextField::look(const QTransform& t, Look& out) const {
    if (text_.empty()) return false;
    // Kept as a look, as shapes are: large glyphs are drawn from their outlines on every paint.
    QRect dev;
    if (!lookPlace(t, paintReach(), dev)) return false;
    LookSource src;
    src.text = text_;
    src.textStyle = style_;
    src.box = box_;
    uint64_t id = mixReal(mixText(mixText(2, text_), style_.font), style_.size);
    id = mix(mix(id, static_cast<uint64_t>(style_.color.rgba64())),
             static_cast<uint64_t>(style_.bold * 16 + (style_.halign + 1) * 4 + style_.valign + 1));
    for (double v : {box_.x(), box_.y(), box_.width(), box_.height()}) id = mixReal(id, v);
    out = Looks::all().get(src, id, dev, t * QTransform::fromTranslate(-dev.left(), -dev.top()), recent_,
                           [&](QPainter& ip) { drawText(ip, box_, style_, QString::fromStdString(text_)); });
    return true;
}

void TextField::paintContent(QPainter& p) const {
    if (text_.empty()) return;
    Look l;
    if (look(p.worldTransform(), l)) blit(p, l.at, l.image);
    else drawText(p, box_, style_, QString::fromStdString(text_));
}

}  // namespace stage
