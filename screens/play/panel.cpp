/*
 * Shows toys on a panel that a menu button opens and closes and a drag on its background scrolls.
 * A press on the background starts the scroll, each pointer move shifts the host by the step since
 * the last one, and a release ends it. Restart puts the panel and toys back in place but leaves
 * the panel open or closed.
 */
#include "screens/play/panel.h"

namespace courseware {

const stage::Schema<ToyPanelScreen::Data>& ToyPanelScreen::schema() {
    static const stage::Schema<Data> schema = [] {
        auto s = CommonFrame::framed<Data>();
        s.with(ToyItems::schema()).with(CopyTable::schema());
        s.line("rotate").at(&Data::rotate);
        s.line("panel")
            .prop("bound", &Data::bound, value::number(-100000, 0), 0, stage::required)
            .prop("onecopy", &Data::oneCopy, value::yesno(), false);
        return s;
    }();
    return schema;
}

void ToyPanelScreen::setup() {
    frame_.wire([this] { onRestart(); });
    root().stop();
    data_ = read(schema());

    stage::Element& host = need("panelHost");
    panelHost_ = stage::Handle<>(&host);
    toys_.setup(bool(data_.rotate));

    panelClosed_ = true;
    stage::Element& menu = need("menu");
    menu_ = stage::Handle<>(&menu);
    menu.setVisible(false);
    host.setVisible(false);
    onClick(need("btnMenu"), [this](stage::Element&) { onMenuClicked(); });

    scrolling_ = false;
    onPress(need("panelHost.bg"), [this](stage::Element&) { onSurfacePressed(); });
    // Release and move are heard on the window, so a scroll goes on and ends even when the pointer
    // has left the background.
    onWindow(stage::PointerType::Release, [this] { onReleased(); });
    onWindow(stage::PointerType::Move, [this] { onPointerMoved(); });

    for (int k = 0; k < toys_.count(); ++k) {
        stage::Element* item = toys_.item(k);
        // A missing item still gets an entry, so that homes_[k] belongs to toy k in onRestart().
        homes_.push_back(item ? item->pos() : QPointF());
        if (data_.oneCopy && item) onRelease(*item, [this](stage::Element&) { stage().stopDrag(); });  // jjup
    }
}

double ToyPanelScreen::offset() const {
    stage::Element* host = panelHost_.get();
    return host ? host->y() : 0;
}

void ToyPanelScreen::onMenuClicked() {
    panelClosed_ = !panelClosed_;
    if (stage::Element* m = menu_.get()) m->setVisible(!panelClosed_);
    if (stage::Element* h = panelHost_.get()) h->setVisible(!panelClosed_);
}

void ToyPanelScreen::onSurfacePressed() {
    scrolling_ = true;
    lastY_ = pointer().y();
}

void ToyPanelScreen::onPointerMoved() {
    stage::Element* host = panelHost_.get();
    if (!scrolling_ || !host) return;
    double y = pointer().y();
    // The limit is tested before the step, so one step may pass it: with bound -300, a host at
    // -290 and a move up by 40 end at -330.
    if (y > lastY_) {
        if (host->y() <= 0) host->setPos(host->x(), host->y() + (y - lastY_));  // ydjuli
    } else if (host->y() > data_.bound) {
        host->setPos(host->x(), host->y() - (lastY_ - y));
    }
    // Updated even when the host did not move, so that turning back at a limit scrolls at once.
    lastY_ = y;
}

void ToyPanelScreen::onReleased() { scrolling_ = false; }

void ToyPanelScreen::onRestart() {
    if (stage::Element* host = panelHost_.get()) host->setPos(host->x(), 0);
    for (int k = 0; k < toys_.count(); ++k)
        if (stage::Element* item = toys_.item(k)) item->setPos(homes_[static_cast<size_t>(k)]);
    toys_.restart();
}

}  // namespace courseware
