// The program's window: the stage scaled to fit and letterboxed, real time and real sound.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>

#include "stage/stage.h"

class QSoundEffect;

namespace stage {

class RealClock : public Clock {
public:
    RealClock() { t_.start(); }
    double nowMs() const override { return static_cast<double>(t_.nsecsElapsed()) / 1e6; }

private:
    QElapsedTimer t_;
};

// Plays sounds through Qt Multimedia; without an audio device it stays silent.
class QtSoundBackend : public SoundBackend {
public:
    QtSoundBackend();
    ~QtSoundBackend() override;
    void start(ChannelId id, const SoundDef& s, double durationMs) override;
    void stop(ChannelId id) override;

private:
    bool device_ = false;
    std::map<ChannelId, QSoundEffect*> playing_;
};

class StageWidget : public QWidget {
public:
    explicit StageWidget(Stage& s);
    // Sets the timer for the next event that can change the picture (none: the window sleeps).
    void schedule();
    // The window's wake-up: runs what is due, asks for the paint of what changed and sets the
    // timer again (a driver on a clock of its own calls it after moving the clock).
    void pump();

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
    bool hand_ = false;  // the cursor shows the hand
};

}  // namespace stage
