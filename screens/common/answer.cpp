#include "screens/common/answer.h"

#include <algorithm>
#include <cmath>

namespace courseware {

const char* const AnswerCheck::dui[4] = {"menu/dui1", "menu/dui2", "menu/dui3", "menu/dui4"};
const char* const AnswerCheck::cuo[2] = {"menu/cuo1", "menu/cuo2"};

AnswerCheck::AnswerCheck(BaseScreen& s) : screen_(s) {}

int AnswerCheck::pick(double u, bool right) {
    double v = u * (right ? 3 : 1);
    return stage::toInt(std::floor(v + 0.5), 0, right ? 3 : 1);
}

void AnswerCheck::disable() { screen_.need("da").setEnabled(false); }

void AnswerCheck::panduan(const std::function<bool()>& routine) {
    if (busy_) return;  // da is disabled while a check runs
    disable();
    flag = routine();
    R_W = flag ? "dui" : "cuo";
    if (beforeMovie) beforeMovie(R_W == "dui");
    playMovie(R_W == "dui");
}

void AnswerCheck::panduan(const std::function<bool()>& routine, const std::function<bool()>& extra) {
    if (busy_) return;
    disable();
    flag = routine();
    R_W = flag && extra() ? "dui" : "cuo";
    if (beforeMovie) beforeMovie(R_W == "dui");
    playMovie(R_W == "dui");
}

void AnswerCheck::playMovie(bool right) {
    busy_ = true;
    disable();
    screen_.debug(right ? "dui" : "cuo");
    int i = pick(screen_.stage().random().next(), right);
    url_ = right ? dui[i] : cuo[i];
    ld_ = std::make_shared<stage::Holder>(screen_.stage());
    ld_->setName("feedback");
    ld_->setScene(&screen_.instance());
    ld_->load(url_);
    screen_.root().addChild(ld_);
    ld_->setCompletion([this] { com(); });
    // A movie that cannot be loaded still ends the check.
    std::weak_ptr<stage::Element> h = ld_;
    screen_.after(0, [this, h] {
        // The load runs as posted events; by now it has either built the movie or failed.
        auto held = h.lock();
        if (!held || held != ld_) return;
        if (!ld_->loading() && !ld_->holdsScene()) {
            screen_.debug("the feedback movie '" + url_ + "' could not be shown");
            end();
        }
    });
}

void AnswerCheck::com() {
    if (!ld_) return;
    ld_->clearCompletion();
    mc_ = ld_->contentRoot();
    if (!tick_.connected()) tick_ = screen_.onEnterFrame([this] { enterF(); });
}

void AnswerCheck::enterF() {
    if (!mc_ || !ld_ || mc_->currentFrame() != mc_->totalFrames()) return;
    end();
}

void AnswerCheck::end() {
    tick_.disconnect();
    if (ld_) {
        ld_->unload();
        ld_->removeFromParent();
        ld_.reset();
    }
    mc_ = nullptr;
    busy_ = false;
    screen_.need("da").setEnabled(true);
}

}  // namespace courseware
