/*
 * Turns clicks on the menu screens into navigation requests. Where a button stands for a choice,
 * the handler stores its number with setField and then calls a loader, because the loader builds
 * its path from the stored field.
 */
#include "shell/menus.h"

namespace courseware {

void Cover::setup() {
    onClick(need("_menu"), [this](stage::Element&) {  // aFun
        if (auto* n = nav()) n->menuLoader();
    });
}

void LessonMenu::setup() {
    onClick(need("_exit"), [this](stage::Element&) {  // exitF
        if (stage().windowRequest) stage().windowRequest(2);
    });
    for (int i = 1; i <= 24; ++i) {
        onClick(need("a" + std::to_string(i)), [this](stage::Element& b) {  // aFun
            // Drops the leading `a`: the button `a12` gives "12", which becomes lesson 12 below.
            pressed_ = b.name().substr(1);
            if (auto* n = nav()) {
                n->setField(Field::lessionNum, stage::textToInt(pressed_));
                n->caidanLoader();
            }
        });
    }
}

void ContentsMenu::setup() {
    onClick(need("_back"), [this](stage::Element&) {  // backF
        if (auto* n = nav()) n->menuLoader();
    });
    for (int i = 1; i <= 4; ++i) {
        onClick(need("a" + std::to_string(i)), [this](stage::Element& b) {  // aFun
            pressed_ = numberAfter(b.name(), 1);
            if (auto* n = nav()) {
                n->setField(Field::neirongIndex, pressed_);
                n->neirongLoader();
            }
        });
    }
    int stopFrame = read(schema()).stopFrame;
    // The buttons are already wired by now, so returning here leaves out only the stop.
    if (stopFrame < 1) {
        problem("a contents menu needs its stop frame in its data (stop 61)");
        return;
    }
    root().onFrame(stopFrame, [this] { root().stop(); });
}

const stage::Schema<ContentsData>& ContentsMenu::schema() {
    // Built on the first call; registration and setup share this one object.
    static const stage::Schema<ContentsData> schema = [] {
        stage::Schema<ContentsData> s;
        s.line("stop").arg(&ContentsData::stopFrame, value::integer(1, 100000), stage::required);
        return s;
    }();
    return schema;
}

}  // namespace courseware
