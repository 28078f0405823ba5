#include "screens/presentation/presentation.h"

#include "screens/presentation/dragsnap.h"
#include "screens/presentation/frameselect.h"
#include "screens/presentation/highlight.h"
#include "screens/presentation/narration.h"
#include "screens/presentation/reveal.h"
#include "screens/presentation/step.h"

namespace courseware {

void registerPresentationKinds(stage::Registry& r) {
    r.addScreen("narration", stage::screenFactory<NarrationScreen>(), CommonFrame::schema());
    r.addScreen("frameselect", stage::screenFactory<FrameSelectScreen>(), FrameSelectScreen::schema());
    r.addScreen("reveal", stage::screenFactory<RevealScreen>(), RevealScreen::schema());
    r.addScreen("step", stage::screenFactory<StepScreen>(), StepScreen::schema());
    r.addScreen("dragsnap", stage::screenFactory<DragSnapScreen>(), DragSnapScreen::schema());
    r.addScreen("highlight", stage::screenFactory<HighlightScreen>(), HighlightScreen::schema());
    r.addClipKind("highlight", [](stage::Clip& c) { attachHighlight(c); }, HighlightClip::schema());
}

}  // namespace courseware
