#include "screens/fillin/kinds.h"

#include "screens/fillin/penfill.h"
#include "screens/fillin/tilefill.h"

namespace courseware {

void registerFillinKinds(stage::Registry& r) {
    r.addScreen("singlerow", stage::screenFactory<TileFillScreen>(), TileFillScreen::schema());
    r.addScreen("grid", stage::screenFactory<TileFillScreen>(), TileFillScreen::schema());
    r.addScreen("listfill", stage::screenFactory<TileFillScreen>(), TileFillScreen::schema());
    r.addScreen("penfill", stage::screenFactory<PenFillScreen>(), PenFillScreen::schema());
}

}  // namespace courseware
