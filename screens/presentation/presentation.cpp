/*
 * Adds six screen kinds and one clip kind to the registry under the names given here.
 */
#include "screens/presentation/presentation.h"

#include "screens/presentation/dragsnap.h"
#include "screens/presentation/frameselect.h"
#include "screens/presentation/highlight.h"
#include "screens/presentation/narration.h"
#include "screens/presentation/reveal.h"
#include "screens/presentation/step.h"

namespace courseware {

void registerPresentationKinds(stage::Registry& r) {
    // NarrationScreen declares no schema of its own, so its factory is registered together with
    // the common frame's.
    r.addScreen("narration", stage::screenFactory<NarrationScreen>(), CommonFrame::schema());
    r.addScreen<FrameSelectScreen>("frameselect");
    r.addScreen<RevealScreen>("reveal");
    r.addScreen<StepScreen>("step");
    r.addScreen<DragSnapScreen>("dragsnap");
    r.addScreen<HighlightScreen>("highlight");
    r.addClipKind("highlight", [](stage::Clip& c) { HighlightClip::attach(c); }, HighlightClip::schema());
}

}  // namespace courseware
