/*
 * Works in one of two modes, chosen by whether the data lists speeches. With speeches, a choice
 * button shows one speaker with its words and plays that speaker's sound; without them, it sends
 * the clip `mc` to a frame and may play a click sound. Set-up, choice and restart each test for
 * speeches first, so `mc` is used only in the second mode. The data is kept in the screen because
 * the handlers read it after set-up.
 */
#include "screens/presentation/frameselect.h"

#include "screens/presentation/controls.h"

namespace courseware {

const stage::Schema<FrameSelectData>& FrameSelectScreen::schema() {
    static const stage::Schema<FrameSelectData> schema = [] {
        using D = FrameSelectData;
        auto s = CommonFrame::framed<D>();
        presentation::numberedLine(s.line("choices", &D::choices), "btn")
            .prop("from", &D::Choices::from, value::integer(0, presentation::kMostNumbered), 0);
        s.line("show")
            .prop("offset", &D::offset, value::integer(-1000, 1000), 0)
            .prop("frame", &D::fixedFrame, value::integer(0, 10000), 0)
            .prop("hidden", &D::startsHidden, value::yesno(), false);
        s.line("click").prop("sound", &D::clickSound, value::word(), "").prop("stopfirst", &D::clickStopsFirst, value::yesno(), false);
        s.line("restart")
            .prop("button", &D::restartButton, value::yesno(), true)
            .prop("stopfirst", &D::restartStopsFirst, value::yesno(), false);
        s.line("speakers").prop("sounds", &D::speeches, value::list(50), {}).prop("count", &D::speakers, value::integer(0, 50));
        return s;
    }();
    return schema;
}

void FrameSelectScreen::setup() {
    data_ = read(schema());
    const FrameSelectData& d = data_;
    choices_ = presentation::numbered(d.choices.prefix, d.choices.from, d.choices.count);
    if (choices_.empty()) problem("the screen has no choice buttons");
    // The speaker count serves only as a cross-check on the list of sounds; left out, it takes the
    // length of the list and the test passes.
    int speakers = d.speakers.value_or(static_cast<int>(d.speeches.size()));
    if (speakers != static_cast<int>(d.speeches.size()))
        problem("'speakers' names " + std::to_string(d.speeches.size()) + " sounds for " +
              std::to_string(speakers) + " speakers");

    if (!d.clickSound.empty() && !instance().hasSound(d.clickSound))
        problem("the click sound '" + d.clickSound + "' is not in the scene");
    for (const auto& s : d.speeches)
        if (!instance().hasSound(s)) problem("the speech '" + s + "' is not in the scene");

    if (d.restartButton) frame_.wire([this] { onRestart(); });
    else frame_.wire();

    // Speaker 1 stands alone and without words until the first choice. The `hidden` setting has no
    // effect when there are speeches.
    if (!d.speeches.empty()) showSpeakerAlone(1, false);
    else if (d.startsHidden) needClip("mc").setVisible(false);
    for (const auto& name : choices_) onClick(need(name), [this](stage::Element& b) { onChoice(b); });
}

// Goes through every speaker in one pass, so the one shown before is hidden as the new one
// appears. The numbers run from 1, in step with the names ren1 and words1.
void FrameSelectScreen::showSpeakerAlone(int speaker, bool withWords) {
    for (size_t i = 1; i <= data_.speeches.size(); ++i) {
        bool on = static_cast<int>(i) == speaker;
        need("ren" + std::to_string(i)).setVisible(on);
        need("words" + std::to_string(i)).setVisible(on && withWords);
    }
}

void FrameSelectScreen::onChoice(stage::Element& button) {
    const int n = numberAfter(button.name(), data_.choices.prefix.size());
    if (!data_.speeches.empty()) {
        // Buttons may start at any number: with from=5, btn7 gives 7 - 5 + 1 = speaker 3. A button
        // beyond the last speech returns before the sound is stopped, so whatever is playing goes
        // on.
        int speaker = n - data_.choices.from + 1;
        if (speaker < 1 || speaker > static_cast<int>(data_.speeches.size())) return;
        stopSound(frame_.channel());
        showSpeakerAlone(speaker, true);
        frame_.playIntoChannel(data_.speeches[static_cast<size_t>(speaker - 1)]);
        return;
    }
    stage::Clip& mc = needClip("mc");
    if (data_.startsHidden) mc.setVisible(true);
    // A `frame` above 0 wins for every button; 0 means the frame follows the button, so btn2 with
    // offset=1 goes to frame 3.
    mc.gotoAndStop(data_.fixedFrame > 0 ? data_.fixedFrame : n + data_.offset);
    if (!data_.clickSound.empty()) {
        if (data_.clickStopsFirst) stopSound(frame_.channel());
        frame_.playIntoChannel(data_.clickSound);
    }
}

void FrameSelectScreen::onRestart() {
    // This comes before the test for speeches, so the setting holds in both modes.
    if (data_.restartStopsFirst) stopSound(frame_.channel());
    if (!data_.speeches.empty()) {
        showSpeakerAlone(1, false);
        return;
    }
    stage::Clip& mc = needClip("mc");
    mc.gotoAndStop(1);
    if (data_.startsHidden) mc.setVisible(false);
}

}  // namespace courseware
