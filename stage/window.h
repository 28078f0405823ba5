// The program's window: the stage scaled to fit and letterboxed, real time and real sound.
#pragma once

#include <QElapsedTimer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "stage/stage.h"

class QMediaDevices;
class QSoundEffect;

namespace stage {

class RealClock : public Clock {
public:
    RealClock() { t_.start(); }
    double nowMs() const override { return static_cast<double>(t_.nsecsElapsed()) / 1e6; }

private:
    QElapsedTimer t_;
};

// Whether a sound server (PulseAudio, or PipeWire's PulseAudio service) answers now: one named in
// PULSE_SERVER, or a socket that takes a connection at $PULSE_RUNTIME_PATH/native,
// $XDG_RUNTIME_DIR/pulse/native (or /run/user/UID/pulse/native) or /run/pulse/native.
bool soundServerAnswers();

// Whether sounds can be heard now. It is asked when a sound is to play, and looks again each time
// while there is no device, so that a sound server started after the program (a classroom PC that
// starts it at login) is heard from the next sound on. Qt's audio connects to the server once and
// never again, so it is not asked (`hasOutput`) before a server answers (`serverAnswers`).
class SoundDevice {
public:
    SoundDevice(std::function<bool()> serverAnswers, std::function<bool()> hasOutput)
        : serverAnswers_(std::move(serverAnswers)), hasOutput_(std::move(hasOutput)) {}
    bool available();
    // Qt reports that the outputs changed (one came or went).
    void outputsChanged();
    // Qt's audio has been asked: from now on it tells of outputs that come and go.
    bool connected() const { return connected_; }

private:
    std::function<bool()> serverAnswers_, hasOutput_;
    bool connected_ = false, device_ = false;
};

// Plays sounds through Qt Multimedia; while there is no sound device it stays silent (the stage
// times each sound all the same).
class QtSoundBackend : public SoundBackend {
public:
    QtSoundBackend();
    ~QtSoundBackend() override;
    void start(ChannelId id, const SoundDef& s, double durationMs) override;
    void stop(ChannelId id) override;

private:
    SoundDevice device_;
    std::unique_ptr<QMediaDevices> devices_;  // made once Qt's audio is asked
    std::map<ChannelId, QSoundEffect*> playing_;
};

// Where a normal window goes on a screen whose free area is `available`: where it was as one
// (`was`; invalid the first time), moved so that it lies on the area with room for its title bar
// above it, when it fits there; else a 16:9 window of two thirds of the area, centred on it.
QRect normalGeometry(const QRect& available, const QRect& was);

class StageWidget : public QWidget {
public:
    explicit StageWidget(Stage& s);
    // Sets the timer for the next event that can change the picture (none: the window sleeps).
    void schedule();
    // The window's wake-up: runs what is due, asks for the paint of what changed and sets the
    // timer again (a driver on a clock of its own calls it after moving the clock).
    void pump();
    // The window's two states: full screen, and a normal window (normalGeometry) on the screen it
    // is on.
    void showFull();
    void showWindowed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QPointF toStage(QPointF p) const;
    Stage& stage_;
    QTimer timer_;
    bool hand_ = false;      // the cursor shows the hand
    bool windowed_ = false;  // shown as a normal window
    QRect was_;              // where it lay as a normal window last
};

}  // namespace stage
