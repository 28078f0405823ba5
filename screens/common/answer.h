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

    // Plain form: `routine` is the check routine (jisuan) and returns flag.
    void panduan(const std::function<bool()>& routine);
    // Extra condition: right only if the routine's flag is true and `extra` holds.
    void panduan(const std::function<bool()>& routine, const std::function<bool()>& extra);
    // Disables `da` (the first step of every form; some routines do it themselves).
    void disable();
    // Plays the movie for a verdict, the completion wired inside (duiFun, cuoFun).
    void duiFun() { playMovie(true); }
    void cuoFun() { playMovie(false); }
    void playMovie(bool right);

    bool flag = false;
    std::string R_W;
    // Run by panduan with the verdict (true: "dui") after the check routine, before the movie
    // starts (a screen whose cells answer the verdict with animations of their own).
    std::function<void(bool right)> beforeMovie;
    bool checking() const { return busy_; }
    stage::Holder* holder() const { return ld_.get(); }

    static const char* const dui[4];
    static const char* const cuo[2];
    // The movie a uniform number picks: u * 3 (right) or u * 1 (wrong), halves rounding up.
    static int pick(double u, bool right);

private:
    void com();
    void enterF();
    void end();
    BaseScreen& screen_;
    std::shared_ptr<stage::Holder> ld_;
    std::string url_;
    stage::Clip* mc_ = nullptr;
    stage::ScopedConnection tick_;
    bool busy_ = false;
};

}  // namespace courseware
