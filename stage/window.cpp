#include "stage/window.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QMouseEvent>
#include <QPainter>
#include <QSoundEffect>
#include <QUrl>
#include <cmath>

namespace stage {

QtSoundBackend::QtSoundBackend() { device_ = !QMediaDevices::defaultAudioOutput().isNull(); }

QtSoundBackend::~QtSoundBackend() {
    for (auto& p : playing_) delete p.second;
}

void QtSoundBackend::start(ChannelId id, const SoundDef& s, double) {
    if (!device_ || s.file.empty()) return;
    auto* fx = new QSoundEffect();
    fx->setSource(QUrl::fromLocalFile(QString::fromStdString(s.file)));
    fx->setVolume(s.isNarration() ? 1.0f : 0.6f);
    QObject::connect(fx, &QSoundEffect::playingChanged, fx, [this, fx, id] {
        if (!fx->isPlaying() && fx->status() == QSoundEffect::Ready) {
            auto it = playing_.find(id);
            if (it != playing_.end() && it->second == fx) playing_.erase(it);
            fx->deleteLater();
        }
    });
    playing_[id] = fx;
    fx->play();
}

void QtSoundBackend::stop(ChannelId id) {
    auto it = playing_.find(id);
    if (it == playing_.end()) return;
    QSoundEffect* fx = it->second;
    playing_.erase(it);
    fx->stop();
    fx->deleteLater();
}

StageWidget::StageWidget(Stage& s) : stage_(s) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(640, 360);
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { pump(); });
    stage_.maxCatchUpMs = 250;
    schedule();
}

void StageWidget::schedule() {
    double wait = stage_.nextDue() - stage_.now();
    int ms = toInt(std::ceil(wait), 0, 1000);
    timer_.start(ms);
}

void StageWidget::pump() {
    stage_.process();
    if (stage_.needsPaint()) {
        QRectF r = stage_.takeDirtyRect();
        if (!r.isEmpty()) {
            QRectF dev(ox_ + r.x() * scale_, oy_ + r.y() * scale_, r.width() * scale_, r.height() * scale_);
            update(dev.toAlignedRect().adjusted(-1, -1, 1, 1));
        }
    }
    setCursor(stage_.handUnderPointer() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    schedule();
}

void StageWidget::resizeEvent(QResizeEvent*) {
    scale_ = std::min(width() / stage_.width(), height() / stage_.height());
    ox_ = (width() - stage_.width() * scale_) / 2;
    oy_ = (height() - stage_.height() * scale_) / 2;
    stage_.markAllDirty();
    update();
}

void StageWidget::paintEvent(QPaintEvent* ev) {
    QPainter p(this);
    p.setClipRegion(ev->region());
    p.fillRect(rect(), Qt::black);
    p.translate(ox_, oy_);
    p.scale(scale_, scale_);
    p.setClipRect(QRectF(0, 0, stage_.width(), stage_.height()), Qt::IntersectClip);
    QRectF r = ev->rect();
    QRectF logical((r.x() - ox_) / scale_, (r.y() - oy_) / scale_, r.width() / scale_, r.height() / scale_);
    stage_.paint(p, logical.adjusted(-2, -2, 2, 2));
}

QPointF StageWidget::toStage(QPointF p) const { return QPointF((p.x() - ox_) / scale_, (p.y() - oy_) / scale_); }

void StageWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    stage_.pointerPress(toStage(e->position()));
    pump();
}

void StageWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    stage_.pointerRelease(toStage(e->position()));
    pump();
}

void StageWidget::mouseMoveEvent(QMouseEvent* e) {
    stage_.pointerMove(toStage(e->position()));
    pump();
}

}  // namespace stage
