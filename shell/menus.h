// The cover, the lesson menu and the lesson contents menus: the screens that lead to a lesson.
#pragma once

#include "screens/common/base.h"

namespace courseware {

// The cover `face`: `_menu` opens the lesson menu.
class Cover : public BaseScreen {
public:
    using BaseScreen::BaseScreen;
    void setup() override;
};

// The lesson menu `menu`: `a1`..`a24` open a lesson's contents menu, `_exit` quits.
class LessonMenu : public BaseScreen {
public:
    using BaseScreen::BaseScreen;
    void setup() override;
    // The digits of the lesson button pressed last (lessionNum).
    const std::string& pressed() const { return pressed_; }

private:
    std::string pressed_;
};

// A lesson contents menu `caidan`: items `a1`..`a4`, `_back`; its opening animation stops for
// good on the frame its data gives (`stop 61`).
struct ContentsData {
    int stopFrame{};  // 0: not given
};

class ContentsMenu : public BaseScreen {
public:
    using BaseScreen::BaseScreen;
    void setup() override;
    static const stage::Schema<ContentsData>& schema();

private:
    int pressed_ = 0;  // the item pressed last (neirongIndex)
};

}  // namespace courseware
