#include "screens/presentation/step.h"

#include <set>

namespace courseware {

namespace {

bool isFrameNumber(const std::string& where) {
    return !where.empty() && where.find_first_not_of("0123456789") == std::string::npos;
}

// Sends a clip to a frame given as a number or a label.
void go(stage::Clip& c, const std::string& where, bool play) {
    if (isFrameNumber(where)) {
        int f = stage::textToInt(where);
        play ? c.gotoAndPlay(f) : c.gotoAndStop(f);
    } else {
        play ? c.gotoAndPlay(where) : c.gotoAndStop(where);
    }
}

}  // namespace

void StepScreen::setup() {
    const std::string& file = instance().def().sourceFile;
    const stage::Node& s = data("steps");
    prefix = dataText(s, "prefix", "btn");
    count = dataInt(s, "count", 0);
    std::string wiring = dataText(s, "wiring", "grow");
    if (wiring != "grow" && wiring != "handover")
        debug(file + ": 'wiring' is grow or handover, not '" + wiring + "'");
    handover = wiring == "handover";
    if (count < 1) debug(file + ": the screen has no step buttons");

    for (const stage::Node* node : dataAll("step")) {
        int i = dataArgInt(*node, 0, -1);
        if (i < 0 || i >= count) {
            debug(file + ":" + std::to_string(node->line) + ": no step button for step " + std::to_string(i));
            continue;
        }
        Step& st = steps[i];
        st.clip = dataText(*node, "clip", "mc");
        st.playFrom = dataText(*node, "play");
        st.stopAt = dataText(*node, "stop");
        st.show = words(dataText(*node, "show"));
        if (!st.playFrom.empty() || !st.stopAt.empty()) {
            stage::Clip& c = needClip(st.clip);
            for (const std::string& w : {st.playFrom, st.stopAt})
                if (!w.empty() && !isFrameNumber(w) && c.symbol() && !c.frameOf(w))
                    debug(file + ": the clip '" + st.clip + "' has no frame labelled '" + w + "'");
        }
        for (const auto& e : st.show) need(e);
    }

    frame.wire([this] { restartF(); });
    for (const auto& [i, st] : steps)
        for (const auto& e : st.show) need(e).setVisible(false);
    for (int i = 0; i < count; ++i) need(prefix + std::to_string(i));
    wire(0);
}

void StepScreen::wire(int step) {
    if (step < 0 || step >= count || wired(step)) return;
    stage::Element& b = need(prefix + std::to_string(step));
    handlers_[step] = onClick(b, [this](stage::Element& e) { btnF(e); });
}

void StepScreen::unwire(int step) {
    auto it = handlers_.find(step);
    if (it == handlers_.end()) return;
    it->second.disconnect();
    handlers_.erase(it);
}

void StepScreen::btnF(stage::Element& button) {
    n = numberAfter(button.name(), prefix.size());
    if (handover && n + 1 < count) unwire(n);
    wire(n + 1);
    auto it = steps.find(n);
    if (it == steps.end()) return;
    const Step& st = it->second;
    if (!st.playFrom.empty()) go(needClip(st.clip), st.playFrom, true);
    if (!st.stopAt.empty()) go(needClip(st.clip), st.stopAt, false);
    for (const auto& e : st.show) need(e).setVisible(true);
}

void StepScreen::restartF() {
    if (handover) {
        wire(0);
        for (int i = 1; i < count; ++i) unwire(i);
    }
    std::set<std::string> clips;
    for (const auto& [i, st] : steps)
        if (!st.playFrom.empty() || !st.stopAt.empty()) clips.insert(st.clip);
    for (const auto& c : clips) needClip(c).gotoAndStop(1);
    for (const auto& [i, st] : steps)
        for (const auto& e : st.show) need(e).setVisible(false);
}

}  // namespace courseware
