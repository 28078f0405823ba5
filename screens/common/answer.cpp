/*
 * Turns a yes-or-no check into a feedback movie and keeps `da` disabled until that movie is over.
 * Control runs from judge through decide to playMovie and then waits on events: the holder's
 * completion hands over the movie's clip, a frame handler watches for its last frame, and end
 * undoes it all. busy_ holds from playMovie to end, and judge ignores calls in that time.
 */
#include "screens/common/answer.h"

#include <algorithm>
#include <cmath>

namespace courseware {

const char* const AnswerCheck::kRightMovies[4] = {"menu/dui1", "menu/dui2", "menu/dui3", "menu/dui4"};
const char* const AnswerCheck::kWrongMovies[2] = {"menu/cuo1", "menu/cuo2"};

AnswerCheck::AnswerCheck(BaseScreen& s) : screen_(s) {}

// For u from 0 to 1, rounding gives the end indices half the share of the inner ones: with right,
// u below 1/6 gives 0 and u from 5/6 gives 3. A u of 0.5 makes 1.5, and 2.0 after adding the half,
// so index 2.
int AnswerCheck::pick(double u, bool right) {
    double v = u * (right ? 3 : 1);
    return stage::toInt(std::floor(v + 0.5), 0, right ? 3 : 1);
}

void AnswerCheck::disable() { screen_.need("da").setEnabled(false); }

void AnswerCheck::judge(const std::function<bool()>& routine) {
    if (busy_) return;  // da is disabled while a check runs
    disable();
    decide(routine());  // flag
}

void AnswerCheck::judge(const std::function<bool()>& routine, const std::function<bool()>& extra) {
    if (busy_) return;
    disable();
    const bool right = routine();
    // `extra` runs only when the routine returned true.
    decide(right && extra());
}

void AnswerCheck::decide(bool right) {
    // Set before beforeMovie runs, so that the callback can already read the new verdict.
    verdict_ = right ? "dui" : "cuo";
    if (beforeMovie) beforeMovie(right);
    playMovie(right);
}

void AnswerCheck::playMovie(bool right) {
    busy_ = true;
    disable();
    screen_.debug(right ? "dui" : "cuo");
    int i = pick(screen_.stage().random().next(), right);
    moviePath_ = right ? kRightMovies[i] : kWrongMovies[i];
    movieHolder_ = std::make_shared<stage::Holder>(screen_.stage());
    movieHolder_->setName("feedback");
    movieHolder_->setScene(&screen_.instance());
    movieHolder_->load(moviePath_);
    screen_.root().addChild(movieHolder_);
    movieHolder_->setCompletion([this] { onMovieLoaded(); });
    // A movie that cannot be loaded still ends the check.
    std::weak_ptr<stage::Element> h = movieHolder_;
    screen_.after(0, [this, h] {
        // The load runs as posted events; by now it has either built the movie or failed.
        auto held = h.lock();
        // A holder from an earlier check must not end the one now running.
        if (!held || held != movieHolder_) return;
        if (!movieHolder_->loading() && !movieHolder_->holdsScene()) {
            screen_.debug("the feedback movie '" + moviePath_ + "' could not be shown");
            end();
        }
    });
}

void AnswerCheck::onMovieLoaded() {
    if (!movieHolder_) return;
    movieHolder_->clearCompletion();
    movie_ = movieHolder_->contentRoot();
    if (!tick_.connected()) tick_ = screen_.onEnterFrame([this] { watchMovie(); });
}

void AnswerCheck::watchMovie() {
    if (!movie_ || !movieHolder_ || movie_->currentFrame() != movie_->totalFrames()) return;
    end();
}

void AnswerCheck::end() {
    tick_.disconnect();
    if (movieHolder_) {
        movieHolder_->unload();
        movieHolder_->removeFromParent();
        movieHolder_.reset();
    }
    // Points into the content just unloaded, so it must not outlive the holder.
    movie_ = nullptr;
    busy_ = false;
    screen_.need("da").setEnabled(true);
}

}  // namespace courseware
