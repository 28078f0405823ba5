/*
 * Shows the stage in a Qt window and plays its sounds through Qt Multimedia. One single-shot timer
 * drives the widget: pump() runs the stage, turns dirty rectangles into update() calls and has
 * schedule() set the timer again, and handled pointer events end in pump() too. For sound, start()
 * asks SoundDevice, which waits for a server before it lets Qt look for an output. A Letterbox
 * built from the current size at each use maps between stage and widget, so a resize leaves no old
 * mapping behind.
 */
#include "stage/window.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSoundEffect>
#include <QUrl>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace stage {

namespace {

bool socketAnswers(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
    sockaddr_un addr {};
    // The terminating zero must fit too: with Linux's 108-byte sun_path the longest path taken has
    // 107 characters.
    if (path.size() >= sizeof addr.sun_path) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    // The non-blocking connect keeps the caller from waiting. EAGAIN means the listener's queue is
    // full, so a server is there; a socket file left by a dead server gives ECONNREFUSED and
    // counts as no answer.
    bool ok = rc == 0 || errno == EINPROGRESS || errno == EAGAIN;
    ::close(fd);
    return ok;
}

}  // namespace

bool soundServerAnswers() {
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER")) return true;  // Qt's client finds it
    std::vector<std::string> sockets;
    if (!qEnvironmentVariableIsEmpty("PULSE_RUNTIME_PATH"))
        sockets.push_back(qEnvironmentVariable("PULSE_RUNTIME_PATH").toStdString() + "/native");
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        sockets.push_back(qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString() + "/pulse/native");
    else
        sockets.push_back("/run/user/" + std::to_string(::getuid()) + "/pulse/native");
    sockets.push_back("/run/pulse/native");  // a server for the whole machine
    for (const auto& s : sockets)
        if (socketAnswers(s)) return true;
    return false;
}

bool SoundDevice::available() {
    if (device_) return true;
    if (!connected_) {
        // Nothing is remembered on failure, so the next call probes again; after one success the
        // server is not probed any more.
        if (!serverAnswers_()) return false;
        connected_ = true;
    }
    device_ = hasOutput_();
    return device_;
}

void SoundDevice::outputsChanged() {
    if (connected_) device_ = hasOutput_();
}

QtSoundBackend::QtSoundBackend()
    : device_(soundServerAnswers, [] { return !QMediaDevices::defaultAudioOutput().isNull(); }) {}

QtSoundBackend::~QtSoundBackend() {
    for (auto& p : playing_) delete p.second;
}

void QtSoundBackend::start(ChannelId id, const SoundDef& s, double) {
    if (s.file.empty()) return;
    bool heard = device_.available();
    // Must follow available(), which is what sets connected(). The watcher is made even when no
    // output was found, since its signal can turn the device on later.
    if (!devices_ && device_.connected()) {
        // Outputs that come and go later (a headset plugged in, the server's sink changed).
        devices_ = std::make_unique<QMediaDevices>();
        QObject::connect(devices_.get(), &QMediaDevices::audioOutputsChanged, devices_.get(),
                         [this] { device_.outputsChanged(); });
    }
    if (!heard) return;
    auto* fx = new QSoundEffect();
    fx->setSource(QUrl::fromLocalFile(QString::fromStdString(s.file)));
    fx->setVolume(s.isNarration() ? 1.0f : 0.6f);
    QObject::connect(fx, &QSoundEffect::playingChanged, fx, [this, fx, id] {
        // The signal comes at the start of playing as well as at its end; only the end cleans up.
        if (!fx->isPlaying() && fx->status() == QSoundEffect::Ready) {
            auto it = playing_.find(id);
            // The channel may have been started again meanwhile: if B replaced A under the same
            // id, A's end must leave B's entry alone.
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
    // Erased before stop(), whose playingChanged runs the handler above: it then finds no entry,
    // and this iterator is not used after being invalidated.
    playing_.erase(it);
    fx->stop();
    fx->deleteLater();
}

QRect normalGeometry(const QRect& available, const QRect& was) {
    constexpr int kTitleBar = 40;  // room above a window for its frame's title bar
    QRect room = available.adjusted(0, kTitleBar, 0, 0);
    // The size test also keeps each clamp's lower bound from exceeding its upper one, which
    // std::clamp requires.
    if (was.isValid() && was.width() <= room.width() && was.height() <= room.height()) {
        QRect g = was;
        // QRect::right() is left + width - 1, hence the + 1: in a room 1920 wide from 0, a window
        // 800 wide may start at 1919 + 1 - 800 = 1120 at most.
        g.moveLeft(std::clamp(g.left(), room.left(), room.right() + 1 - g.width()));
        g.moveTop(std::clamp(g.top(), room.top(), room.bottom() + 1 - g.height()));
        return g;
    }
    int w = available.width() * 2 / 3, h = w * 9 / 16;
    // For a free area of 1920x1040 the width gives 1280x720, but the height limit is 693, so the
    // window becomes 1232x693.
    if (h > available.height() * 2 / 3) {
        h = available.height() * 2 / 3;
        w = h * 16 / 9;
    }
    w = std::max(w, 640), h = std::max(h, 360);
    QRect g(0, 0, w, h);
    g.moveCenter(available.center());
    return g;
}

StageWidget::StageWidget(Stage& s) : stage_(s) {
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to cover the whole exposed region
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(640, 360);
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { pump(); });
    stage_.maxCatchUpMs = 250;
    stage_.shareTicks = true;
    schedule();
}

void StageWidget::showFull() {
    // Read before the state changes, and skipped when already full screen, so that a repeated call
    // does not overwrite the remembered window with the screen's size.
    if (windowed_ && !isFullScreen()) was_ = geometry();
    windowed_ = false;
    // Without a window manager full screen is only a request: cover the screen ourselves.
    if (QScreen* s = screen()) setGeometry(s->geometry());
    showFullScreen();
}

void StageWidget::showWindowed() {
    QRect available = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 720);
    showNormal();
    setGeometry(stage::normalGeometry(available, was_));
    windowed_ = true;
}

// The window sleeps until the next event that can change the picture; while nothing plays,
// follows or waits it does not wake at all (a pointer event wakes it).
void StageWidget::schedule() {
    double due = stage_.nextDue();
    if (due >= Stage::kNever) {
        timer_.stop();
        return;
    }
    // Rounded up so the timer does not fire before the event: 10.4 ms left waits 11. An overdue
    // event gives 0, and a wait cut at one day just wakes, finds nothing due and sleeps again.
    timer_.start(toInt(std::ceil(due - stage_.now()), 0, 24 * 3600 * 1000));
}

void StageWidget::pump() {
    stage_.process();
    if (stage_.needsPaint()) {
        Letterbox box(stage_, size());
        for (const QRectF& r : stage_.takeDirtyRegion()) update(box.toDevice(r));
    }
    // Changing the cursor is a request to the window system: made only when the hand comes or goes.
    if (stage_.handUnderPointer() != hand_) {
        hand_ = !hand_;
        setCursor(hand_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    schedule();
}

void StageWidget::resizeEvent(QResizeEvent*) {
    // A new size changes the scale, so no part of the old picture can be kept.
    stage_.markAllDirty();
    update();
}

void StageWidget::paintEvent(QPaintEvent* ev) {
    QPainter p(this);
    Letterbox(stage_, size()).paint(stage_, p, ev->region());
}

QPointF StageWidget::toStage(QPointF p) const { return Letterbox(stage_, size()).toStage(p); }

void StageWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    stage_.process();  // what fell due while the window slept comes before the pointer
    stage_.pointerPress(toStage(e->position()));
    // The press may have made something due sooner than the timer was set for.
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
