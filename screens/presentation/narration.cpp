#include "screens/presentation/narration.h"

#include "screens/presentation/storytiming.h"

namespace courseware {

void NarrationScreen::setup() {
    frame_.wire();
    timeStory();
}

// A story's pictures start with their lines as the voice at hand speaks them; without the spoken
// lengths (no voices built) they keep the timing the scene gives.
void NarrationScreen::timeStory() {
    namespace st = storytiming;
    const stage::SceneDef& def = instance().def();
    const stage::SoundDef* w = st::words(def);
    if (!w || w->file.empty()) return;
    double total = stage::wavDurationMs(w->file) / 1000;
    if (total <= 0) return;
    std::string why;
    std::vector<double> lines = st::spokenLines(*w, &why);
    if (lines.empty()) {
        problem("the story keeps its own timing: " + why);
        return;
    }
    st::Pictures p = st::pictures(def);
    auto* toggle = dynamic_cast<stage::Clip*>(find("title_btn"));
    if (!p.story || !toggle || toggle->symbolPtr() != p.toggle || lines.size() != p.order.size()) return;
    auto story = st::timedStory(p, st::lineStarts(lines, total), total, def.fps > 0 ? def.fps : 24);
    auto timed = std::make_shared<stage::SymbolDef>(*p.toggle);
    timed->children[p.storyIndex].inlineSym = story;
    toggle->retime(timed);
}

}  // namespace courseware
