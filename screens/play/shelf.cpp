/*
 * Shows and hides the toy items as one group from a single closed flag, which set-up and restart
 * both put back to closed. The screen sets up the toys before the shelf, since the shelf walks the
 * items by index and would find a count of 0 without them.
 */
#include "screens/play/shelf.h"

namespace courseware {

void ToyShelf::setup(bool hasMenu) {
    hasMenu_ = hasMenu;
    closed_ = true;
    if (hasMenu_) {
        stage::Element& menu = s_.need("menu");
        menu_ = stage::Handle<>(&menu);
        menu.setVisible(false);
    }
    showItems(!hasMenu_);  // initToy
    if (hasMenu_) s_.onClick(s_.need("btnMenu"), [this](stage::Element&) { onMenuClicked(); });
}

void ToyShelf::showItems(bool shown) {
    for (int k = 0; k < toys_.count(); ++k)
        if (stage::Element* item = toys_.item(k)) item->setVisible(shown && !toys_.spent(k));
}

void ToyShelf::onMenuClicked() {
    closed_ = !closed_;
    if (stage::Element* m = menu_.get()) m->setVisible(!closed_);
    showItems(!closed_);
}

// The toys restart first because that shows every item and empties the copy lists. The call to
// showItems then has the last word: it hides the items again on a screen with a menu button.
void ToyShelf::restart() {
    toys_.restart();
    if (stage::Element* m = menu_.get()) m->setVisible(false);
    closed_ = true;
    showItems(!hasMenu_);
}

const stage::Schema<ToyShelfScreen::Data>& ToyShelfScreen::schema() {
    static const stage::Schema<Data> schema = [] {
        auto s = CommonFrame::framed<Data>();
        s.with(ToyItems::schema()).with(CopyTable::schema());
        s.line("rotate").at(&Data::rotate);
        s.line("shelf").prop("menu", &Data::menu, value::yesno(), true);
        // A switch: yes or no (true, false), as every switch is written.
        s.line("restart").prop("aa", &Data::trace,
                               value::choice<Trace>({{"yes", Trace::End}, {"no", Trace::None}, {"true", Trace::End},
                                                     {"false", Trace::None}}),
                               Trace::None);
        return s;
    }();
    return schema;
}

void ToyShelfScreen::setup() { setupShelf(read(schema())); }

void ToyShelfScreen::setupShelf(const Data& d) {
    frame_.wire([this] { onRestart(); });
    trace_ = d.trace;
    toys_.setup(bool(d.rotate));
    shelf_.setup(d.menu);
}

void ToyShelfScreen::onRestart() {
    shelf_.restart();
    // This screen's schema yields only End or None, so any trace other than None means writing at
    // the end.
    if (trace_ != Trace::None) debug("aa");
}

}  // namespace courseware
