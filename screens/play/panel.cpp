#include "screens/play/panel.h"

namespace courseware {

stage::DataSchema ToyPanelScreen::schema() {
    using V = stage::ValueSpec;
    stage::DataSchema d = frameSchema();
    ToyItems::declare(d, true);
    d.line("panel").prop("bound", V::number(-100000, 0), true).prop("onecopy", V::yesno());
    return d;
}

void ToyPanelScreen::setup() {
    frame.wire([this] { reF(); });
    root().stop();
    const stage::Node& panel = data("panel");
    bound = dataNumber(panel, "bound", 0);
    oneCopy = dataSwitch(panel, "onecopy", false);

    stage::Element& host = need("panelHost");
    panelHost_ = stage::Handle<>(&host);
    toys.setup();

    isLachu = true;
    stage::Element& menu = need("menu");
    menu_ = stage::Handle<>(&menu);
    menu.setVisible(false);
    host.setVisible(false);
    onClick(need("btnMenu"), [this](stage::Element&) { clickF(); });

    isDown = false;
    onPress(need("panelHost.bg"), [this](stage::Element&) { tddown(); });
    onWindow(stage::PointerType::Release, [this] { tdup(); });
    onWindow(stage::PointerType::Move, [this] { bgF(); });

    for (int k = 0; k < toys.count(); ++k) {
        stage::Element* item = toys.item(k);
        homes.push_back(item ? item->pos() : QPointF());
        if (oneCopy && item) onRelease(*item, [this](stage::Element&) { stage().stopDrag(); });  // jjup
    }
}

double ToyPanelScreen::offset() const {
    stage::Element* host = panelHost_.get();
    return host ? host->y() : 0;
}

void ToyPanelScreen::clickF() {
    isLachu = !isLachu;
    if (stage::Element* m = menu_.get()) m->setVisible(!isLachu);
    if (stage::Element* h = panelHost_.get()) h->setVisible(!isLachu);
}

void ToyPanelScreen::tddown() {
    isDown = true;
    oldTY = pointer().y();
}

void ToyPanelScreen::bgF() {
    stage::Element* host = panelHost_.get();
    if (!isDown || !host) return;
    double y = pointer().y();
    if (y > oldTY) {
        if (host->y() <= 0) {
            ydjuli = y - oldTY;
            host->setPos(host->x(), host->y() + ydjuli);
        }
    } else if (host->y() > bound) {
        ydjuli = oldTY - y;
        host->setPos(host->x(), host->y() - ydjuli);
    }
    oldTY = y;
}

void ToyPanelScreen::tdup() { isDown = false; }

void ToyPanelScreen::reF() {
    if (stage::Element* host = panelHost_.get()) host->setPos(host->x(), 0);
    for (int k = 0; k < toys.count(); ++k)
        if (stage::Element* item = toys.item(k)) item->setPos(homes[static_cast<size_t>(k)]);
    toys.restartF();
}

}  // namespace courseware
