// The answer check: a click on `da` disables it, takes the screen's verdict, plays a right- or
// wrong-answer feedback movie over the screen, and enables `da` again at the movie's last frame.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "screens/common/base.h"

namespace courseware {

class AnswerCheck {
public:
    explicit AnswerCheck(BaseScreen& s);

    // Judges the screen (panduan): `routine` is the screen's check routine (its jisuan), whose
    // result is the verdict; then the movie for it plays.
    void judge(const std::function<bool()>& routine);
    // The same with an extra condition: right only if the routine says so and `extra` holds.
    void judge(const std::function<bool()>& routine, const std::function<bool()>& extra);
    // Disables `da` (the first step of every form; some routines do it themselves).
    void disable();
    // Plays the movie for a verdict, the completion wired inside (duiFun: true, cuoFun: false).
    void playMovie(bool right);

    // Run by judge with the verdict (true: "dui") after the check routine, before the movie
    // starts (a screen whose cells answer the verdict with animations of their own).
    std::function<void(bool right)> beforeMovie;

    // The latest verdict, "dui" or "cuo" (R_W); empty before the first check.
    const std::string& verdict() const { return verdict_; }
    bool checking() const { return busy_; }
    stage::Holder* holder() const { return movieHolder_.get(); }

    // The feedback movies (dui, cuo).
    static const char* const kRightMovies[4];
    static const char* const kWrongMovies[2];
    // The movie a uniform number picks: u * 3 (right) or u * 1 (wrong), halves rounding up.
    static int pick(double u, bool right);

private:
    void decide(bool right);
    void onMovieLoaded();  // com
    void watchMovie();     // enterF
    void end();
    BaseScreen& screen_;
    std::string verdict_;
    std::shared_ptr<stage::Holder> movieHolder_;  // ld
    std::string moviePath_;
    stage::Clip* movie_ = nullptr;  // mc
    stage::ScopedConnection tick_;
    bool busy_ = false;
};

}  // namespace courseware
