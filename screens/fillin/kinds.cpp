/*
 * Registers four screen names on two classes; three share TileFillScreen, whose differences lie in
 * the scene's data.
 */
#include "screens/fillin/kinds.h"

#include "screens/fillin/penfill.h"
#include "screens/fillin/tilefill.h"

namespace courseware {

void registerFillinKinds(stage::Registry& r) {
    r.addScreen<TileFillScreen>("singlerow");
    r.addScreen<TileFillScreen>("grid");
    r.addScreen<TileFillScreen>("listfill");
    r.addScreen<PenFillScreen>("penfill");
}

}  // namespace courseware
