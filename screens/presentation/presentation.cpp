#include "screens/presentation/presentation.h"

#include "screens/presentation/dragsnap.h"
#include "screens/presentation/frameselect.h"
#include "screens/presentation/highlight.h"
#include "screens/presentation/narration.h"
#include "screens/presentation/reveal.h"
#include "screens/presentation/step.h"

namespace courseware {

namespace {

using V = stage::ValueSpec;

// `NAME prefix=btn count=N`: a run of numbered elements.
void numberedLine(stage::DataSchema& d, const std::string& kind) {
    d.line(kind).prop("prefix", V::word()).prop("count", V::integer(0, 200));
}

stage::DataSchema frameSelectData() {
    stage::DataSchema d = BaseScreen::frameSchema();
    numberedLine(d, "choices");
    d.line("choices").prop("from", V::integer(0, 200));
    d.line("show").prop("offset", V::integer(-1000, 1000)).prop("frame", V::integer(0, 10000)).prop("hidden", V::yesno());
    d.line("click").prop("sound", V::word()).prop("stopfirst", V::yesno());
    d.line("restart").prop("button", V::yesno()).prop("stopfirst", V::yesno());
    d.line("speakers").prop("sounds", V::list(50)).prop("count", V::integer(0, 50));
    return d;
}

stage::DataSchema revealData() {
    stage::DataSchema d = BaseScreen::frameSchema();
    d.line("buttons").prop("prefix", V::word());
    d.line("reveal")
        .many()
        .arg(V::integer(0, 200))
        .requireArgs(1)
        .prop("clip", V::word(), true)
        .prop("by", V::choice({"visible", "frame"}))
        .prop("to", V::word())
        .prop("replay", V::integer(0, 10000));
    return d;
}

stage::DataSchema stepData() {
    stage::DataSchema d = BaseScreen::frameSchema();
    numberedLine(d, "steps");
    d.line("steps").prop("wiring", V::choice({"grow", "handover"}));
    d.line("step")
        .many()
        .arg(V::integer(0, 200))
        .requireArgs(1)
        .prop("clip", V::word())
        .prop("play", V::word())
        .prop("stop", V::word())
        .prop("show", V::list(200));
    return d;
}

stage::DataSchema dragSnapData() {
    stage::DataSchema d = BaseScreen::frameSchema();
    numberedLine(d, "pieces");
    d.line("target").prop("name", V::word(), true);
    return d;
}

stage::DataSchema highlightData() {
    stage::DataSchema d = BaseScreen::frameSchema();
    numberedLine(d, "tiles");
    numberedLine(d, "players");
    d.line("players").prop("clips", V::word());
    return d;
}

}  // namespace

void registerPresentationKinds(stage::Registry& r) {
    r.addScreen("narration", stage::screenFactory<NarrationScreen>(), BaseScreen::frameSchema());
    r.addScreen("frameselect", stage::screenFactory<FrameSelectScreen>(), frameSelectData());
    r.addScreen("reveal", stage::screenFactory<RevealScreen>(), revealData());
    r.addScreen("step", stage::screenFactory<StepScreen>(), stepData());
    r.addScreen("dragsnap", stage::screenFactory<DragSnapScreen>(), dragSnapData());
    r.addScreen("highlight", stage::screenFactory<HighlightScreen>(), highlightData());
    r.addClipKind("highlight", [](stage::Clip& c) { attachHighlight(c); });
}

}  // namespace courseware
