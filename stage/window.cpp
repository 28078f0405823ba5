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
    stage_.shareTicks = true;
    schedule();
}

// The window sleeps until the next event that can change the picture; while nothing plays,
// follows or waits it does not wake at all (a pointer event wakes it).
void StageWidget::schedule() {
    double due = stage_.nextDue();
    if (due >= Stage::kNever) {
        timer_.stop();
        return;
    }
    timer_.start(toInt(std::ceil(due - stage_.now()), 0, 24 * 3600 * 1000));
}

void StageWidget::pump() {
    stage_.process();
    if (stage_.needsPaint()) {
        QRectF r = stage_.takeDirtyRect();
        if (!r.isEmpty()) update(Letterbox(stage_, size()).toDevice(r));
    }
    // Changing the cursor is a request to the window system: made only when the hand comes or goes.
    if (stage_.handUnderPointer() != hand_) {
        hand_ = !hand_;
        setCursor(hand_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    schedule();
}

void StageWidget::resizeEvent(QResizeEvent*) {
    stage_.markAllDirty();
    update();
}

void StageWidget::paintEvent(QPaintEvent* ev) {
    QPainter p(this);
    Letterbox(stage_, size()).paint(stage_, p, ev->region());
}

QPointF StageWidget::toStage(QPointF p) const {
    Letterbox box(stage_, size());
    return QPointF((p.x() - box.ox) / box.scale, (p.y() - box.oy) / box.scale);
}

void StageWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    stage_.process();  // what fell due while the window slept comes before the pointer
    stage_.pointerPress(toStage(e->position()));
    pump();
}

void StageWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    stage_.process();  // what fell due while the window slept comes before the pointer
    stage_.pointerRelease(toStage(e->position()));
    pump();
}

void StageWidget::mouseMoveEvent(QMouseEvent* e) {
    stage_.process();
    stage_.pointerMove(toStage(e->position()));
    pump();
}

}  // namespace stage
