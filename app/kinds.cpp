#include "app/kinds.h"

#include "screens/common/wrong.h"
#include "screens/fillin/kinds.h"
#include "screens/games/kinds.h"
#include "screens/pens/kinds.h"
#include "screens/play/kinds.h"
#include "screens/presentation/presentation.h"
#include "shell/kinds.h"

namespace courseware {

void registerKinds(stage::Registry& r) {
    registerShellKinds(r);
    registerPresentationKinds(r);
    registerFillinKinds(r);
    registerPensKinds(r);
    registerGamesKinds(r);
    registerPlayKinds(r);
    // The toolkit's clip kind: a clip that takes itself out of its scene when it has played.
    r.addClipKind("wrong", [](stage::Clip& c) { attachSelfRemoving(c); });
}

}  // namespace courseware
