#include "screens/presentation/reveal.h"

#include <set>

namespace courseware {

void RevealScreen::setup() {
    const std::string& file = instance().def().sourceFile;
    prefix = dataText(data("buttons"), "prefix", "btn");
    for (const stage::Node* node : dataAll("reveal")) {
        Reveal r;
        r.button = dataArgInt(*node, 0, 0);
        r.clip = dataText(*node, "clip");
        std::string by = dataText(*node, "by", "visible");
        if (by != "visible" && by != "frame")
            debug(file + ":" + std::to_string(node->line) + ": a reveal goes by=visible or by=frame, not '" + by + "'");
        r.byFrame = by == "frame";
        if (const stage::Value* to = node->prop("to")) {
            if (to->isNumber()) r.toFrame = stage::toInt(to->number);
            else r.toLabel = to->text;
        }
        r.replay = dataInt(*node, "replay", 0);
        if (r.clip.empty()) {
            debug(file + ":" + std::to_string(node->line) + ": a reveal needs clip=NAME");
            continue;
        }
        stage::Clip& c = needClip(r.clip);
        if (!r.toLabel.empty() && c.symbol() && !c.frameOf(r.toLabel))
            debug(file + ": the clip '" + r.clip + "' has no frame labelled '" + r.toLabel + "'");
        reveals.push_back(r);
    }
    if (reveals.empty()) debug(file + ": the screen reveals nothing");

    frame.wire([this] { restartF(); });
    for (const Reveal& r : reveals)
        if (!r.byFrame) needClip(r.clip).setVisible(false);
    std::set<int> wired;
    for (const Reveal& r : reveals)
        if (wired.insert(r.button).second)
            onClick(need(prefix + std::to_string(r.button)), [this](stage::Element& b) { btnF(b); });
}

void RevealScreen::btnF(stage::Element& button) {
    n = numberAfter(button.name(), prefix.size());
    for (const Reveal& r : reveals) {
        if (r.button != n) continue;
        stage::Clip& c = needClip(r.clip);
        if (!r.byFrame) c.setVisible(true);
        else if (!r.toLabel.empty()) c.gotoAndStop(r.toLabel);
        else c.gotoAndStop(r.toFrame);
    }
}

void RevealScreen::restartF() {
    for (const Reveal& r : reveals) {
        stage::Clip& c = needClip(r.clip);
        if (!r.byFrame) c.setVisible(false);
        else if (r.replay > 0) c.gotoAndPlay(r.replay);
        else c.gotoAndStop(1);
    }
}

}  // namespace courseware
