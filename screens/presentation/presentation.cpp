#include "screens/presentation/presentation.h"

#include "screens/presentation/dragsnap.h"
#include "screens/presentation/frameselect.h"
#include "screens/presentation/highlight.h"
#include "screens/presentation/reveal.h"
#include "screens/presentation/step.h"

namespace courseware {

void registerPresentationKinds(stage::Registry& r) {
    r.addScreen("frameselect", stage::screenFactory<FrameSelectScreen>());
    r.addScreen("reveal", stage::screenFactory<RevealScreen>());
    r.addScreen("step", stage::screenFactory<StepScreen>());
    r.addScreen("dragsnap", stage::screenFactory<DragSnapScreen>());
    r.addScreen("highlight", stage::screenFactory<HighlightScreen>());
    r.addClipKind("highlight", [](stage::Clip& c) { attachHighlight(c); });
}

}  // namespace courseware
