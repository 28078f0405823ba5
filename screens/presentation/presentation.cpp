#include "screens/presentation/presentation.h"

#include "screens/presentation/dragsnap.h"
#include "screens/presentation/frameselect.h"
#include "screens/presentation/highlight.h"
#include "screens/presentation/reveal.h"
#include "screens/presentation/step.h"

namespace courseware {

namespace {
template <class T>
stage::ScreenFactory make() {
    return [](stage::SceneInstance& s) { return std::make_unique<T>(s); };
}
}  // namespace

void registerPresentationKinds(stage::Registry& r) {
    r.addScreen("frameselect", make<FrameSelectScreen>());
    r.addScreen("reveal", make<RevealScreen>());
    r.addScreen("step", make<StepScreen>());
    r.addScreen("dragsnap", make<DragSnapScreen>());
    r.addScreen("highlight", make<HighlightScreen>());
    r.addClipKind("highlight", [](stage::Clip& c) { attachHighlight(c); });
}

}  // namespace courseware
