/*
 * Ties the free-play screens to their kind names; the drawing board adds no data of its own, so it
 * is given a factory and the common frame's schema.
 */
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
    r.addScreen<ToyPanelScreen>("toypanel");
    r.addScreen<ToyShelfScreen>("toyshelf");
    r.addScreen("drawingboard", stage::screenFactory<DrawingBoardScreen>(), CommonFrame::schema());
    r.addScreen<ToyBoardScreen>("toyboard");
}

}  // namespace courseware
