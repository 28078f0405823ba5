#include "screens/presentation/frameselect.h"

#include "screens/presentation/controls.h"

namespace courseware {



void FrameSelectScreen::setup() {
    const stage::Node& c = data("choices");
    prefix = dataText(c, "prefix", "btn");
    from = dataInt(c, "from", 0);
    choices = presentation::numbered(prefix, from, dataInt(c, "count", 0));
    if (choices.empty()) debug(instance().def().sourceFile + ": the screen has no choice buttons");

    const stage::Node& show = data("show");
    offset = dataInt(show, "offset", 0);
    fixedFrame = dataInt(show, "frame", 0);
    startsHidden = dataSwitch(show, "hidden", false);

    const stage::Node& click = data("click");
    yinxiao = dataText(click, "sound");
    clickStopsFirst = dataSwitch(click, "stopfirst", false);

    const stage::Node& re = data("restart");
    restartButton = dataSwitch(re, "button", true);
    restartStopsFirst = dataSwitch(re, "stopfirst", false);

    const stage::Node& sp = data("speakers");
    speeches = words(dataText(sp, "sounds"));
    int speakers = dataInt(sp, "count", static_cast<int>(speeches.size()));
    if (speakers != static_cast<int>(speeches.size()))
        debug(instance().def().sourceFile + ": 'speakers' names " + std::to_string(speeches.size()) +
              " sounds for " + std::to_string(speakers) + " speakers");

    if (!yinxiao.empty() && !instance().hasSound(yinxiao))
        debug(instance().def().sourceFile + ": the click sound '" + yinxiao + "' is not in the scene");
    for (const auto& s : speeches)
        if (!instance().hasSound(s)) debug(instance().def().sourceFile + ": the speech '" + s + "' is not in the scene");

    if (restartButton) frame.wire([this] { restartF(); });
    else frame.wire();

    if (!speeches.empty()) showSpeakerAlone(1, false);
    else if (startsHidden) needClip("mc").setVisible(false);
    for (const auto& name : choices) onClick(need(name), [this](stage::Element& b) { btnF(b); });
}

void FrameSelectScreen::showSpeakerAlone(int speaker, bool withWords) {
    for (size_t i = 1; i <= speeches.size(); ++i) {
        bool on = static_cast<int>(i) == speaker;
        need("ren" + std::to_string(i)).setVisible(on);
        need("words" + std::to_string(i)).setVisible(on && withWords);
    }
}

void FrameSelectScreen::btnF(stage::Element& button) {
    n = numberAfter(button.name(), prefix.size());
    if (!speeches.empty()) {
        int speaker = n - from + 1;
        if (speaker < 1 || speaker > static_cast<int>(speeches.size())) return;
        stopSound(frame.sc);
        showSpeakerAlone(speaker, true);
        frame.playIntoChannel(speeches[static_cast<size_t>(speaker - 1)]);
        return;
    }
    stage::Clip& mc = needClip("mc");
    if (startsHidden) mc.setVisible(true);
    mc.gotoAndStop(fixedFrame > 0 ? fixedFrame : n + offset);
    if (!yinxiao.empty()) {
        if (clickStopsFirst) stopSound(frame.sc);
        frame.playIntoChannel(yinxiao);
    }
}

void FrameSelectScreen::restartF() {
    if (restartStopsFirst) stopSound(frame.sc);
    if (!speeches.empty()) {
        showSpeakerAlone(1, false);
        return;
    }
    stage::Clip& mc = needClip("mc");
    mc.gotoAndStop(1);
    if (startsHidden) mc.setVisible(false);
}

}  // namespace courseware
