#include "screens/play/kinds.h"

#include "screens/play/board.h"
#include "screens/play/panel.h"
#include "screens/play/penscreen.h"
#include "screens/play/rings.h"
#include "screens/play/toyboard.h"

namespace courseware {

void registerPlayKinds(stage::Registry& r) {
    r.addScreen<PenScreen>("pen");
    r.addScreen<RingScreen>("rings");
    r.addScreen("toypanel", stage::screenFactory<ToyPanelScreen>(), ToyPanelScreen::schema());
    r.addScreen("toyshelf", stage::screenFactory<ToyShelfScreen>(), ToyShelfScreen::schema());
    r.addScreen("drawingboard", stage::screenFactory<DrawingBoardScreen>(), BaseScreen::frameSchema());
    r.addScreen("toyboard", stage::screenFactory<ToyBoardScreen>(), ToyBoardScreen::schema());
}

}  // namespace courseware
