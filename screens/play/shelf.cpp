#include "screens/play/shelf.h"

namespace courseware {

void ToyShelf::declare(stage::DataSchema& d) { d.line("shelf").prop("menu", stage::ValueSpec::yesno()); }

void ToyShelf::setup() {
    hasMenu = s_.dataSwitch(s_.data("shelf"), "menu", true);
    isToyHide = true;
    if (hasMenu) {
        stage::Element& menu = s_.need("menu");
        menu_ = stage::Handle<>(&menu);
        menu.setVisible(false);
    }
    showItems(!hasMenu);  // initToy
    if (hasMenu) s_.onClick(s_.need("btnMenu"), [this](stage::Element&) { toyHide(); });
}

void ToyShelf::showItems(bool shown) {
    for (int k = 0; k < toys_.count(); ++k)
        if (stage::Element* item = toys_.item(k)) item->setVisible(shown && !toys_.spent(k));
}

void ToyShelf::toyHide() {
    isToyHide = !isToyHide;
    if (stage::Element* m = menu_.get()) m->setVisible(!isToyHide);
    showItems(!isToyHide);
}

void ToyShelf::restartF() {
    toys_.restartF();
    if (stage::Element* m = menu_.get()) m->setVisible(false);
    isToyHide = true;
    showItems(!hasMenu);
}

stage::DataSchema ToyShelfScreen::schema() {
    stage::DataSchema d = frameSchema();
    ToyItems::declare(d, true);
    ToyShelf::declare(d);
    d.line("restart").prop("aa", stage::ValueSpec::yesno());
    return d;
}

void ToyShelfScreen::setup() {
    frame.wire([this] { restartF(); });
    std::string aa = dataText(data("restart"), "aa", "no");
    trace = aa == "beforeink" ? Trace::BeforeInk : aa == "yes" || aa == "true" ? Trace::End : Trace::None;
    toys.setup();
    shelf.setup();
}

void ToyShelfScreen::restartF() {
    shelf.restartF();
    if (trace != Trace::None) debug("aa");
}

}  // namespace courseware
