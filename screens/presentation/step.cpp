/*
 * Leads through numbered buttons in order, each click driving a clip, showing elements, or both.
 * steps_ keeps one entry per step, and handlers_ holds the live click connections: a step is wired
 * exactly while it has an entry there. onStep wires the next button before it looks for its own
 * data, so a step with no line still passes the turn on.
 */
#include "screens/presentation/step.h"

#include <set>

#include "screens/presentation/controls.h"

namespace courseware {

namespace {

// Only digits make a number: "12" does, while "f1" and "-1" do not and are used as labels.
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

const stage::Schema<StepData>& StepScreen::schema() {
    static const stage::Schema<StepData> schema = [] {
        using S = StepData::Step;
        auto s = CommonFrame::framed<StepData>();
        presentation::numberedLine(s.line("steps"), "btn")
            .prop("wiring", &StepData::handover, value::choice<bool>({{"grow", false}, {"handover", true}}), false);
        s.lines("step", &StepData::steps)
            .arg(&S::index, value::integer(0, 200), stage::required)
            .prop("clip", &S::clip, value::word(), "mc")
            .prop("play", &S::playFrom, value::word(), "")
            .prop("stop", &S::stopAt, value::word(), "")
            .prop("show", &S::show, value::list(200), {})
            .at(&S::at);
        return s;
    }();
    return schema;
}

void StepScreen::setup() {
    data_ = read(schema());
    const int count = data_.count;
    if (count < 1) problem("the screen has no step buttons");

    for (const Step& line : data_.steps) {
        if (line.index >= count) {
            problem(line.at.line, "no step button for step " + std::to_string(line.index));
            continue;
        }
        // A later line for the same step replaces the earlier one whole; their settings are not
        // merged.
        const Step& st = steps_[line.index] = line;
        if (!st.playFrom.empty() || !st.stopAt.empty()) {
            stage::Clip& c = needClip(st.clip);
            for (const std::string& w : {st.playFrom, st.stopAt})
                if (!w.empty() && !isFrameNumber(w) && c.symbol() && !c.frameOf(w))
                    problem("the clip '" + st.clip + "' has no frame labelled '" + w + "'");
        }
        for (const auto& e : st.show) need(e);
    }

    frame_.wire([this] { onRestart(); });
    for (const auto& [i, st] : steps_)
        for (const auto& e : st.show) need(e).setVisible(false);
    // Later buttons are wired only when the steps reach them, so all are looked up here, at entry.
    for (int i = 0; i < count; ++i) need(data_.prefix + std::to_string(i));
    wire(0);
}

void StepScreen::wire(int step) {
    // A step past the end is ignored, so onStep can ask for n + 1 unchecked: with count=4, step 3
    // asks for 4 and nothing happens. In grow mode a button can be clicked again, and the wired
    // test keeps its successor from getting a second handler.
    if (step < 0 || step >= data_.count || wired(step)) return;
    stage::Element& b = need(data_.prefix + std::to_string(step));
    handlers_[step] = onClick(b, [this](stage::Element& e) { onStep(e); });
}

void StepScreen::unwire(int step) {
    auto it = handlers_.find(step);
    if (it == handlers_.end()) return;
    it->second.disconnect();
    // wire skips a step that has an entry, so the entry must go before the button can be wired
    // again.
    handlers_.erase(it);
}

void StepScreen::onStep(stage::Element& button) {
    const int n = numberAfter(button.name(), data_.prefix.size());
    if (data_.handover && n + 1 < data_.count) unwire(n);
    wire(n + 1);
    auto it = steps_.find(n);
    if (it == steps_.end()) return;
    const Step& st = it->second;
    if (!st.playFrom.empty()) go(needClip(st.clip), st.playFrom, true);
    // Comes after the play call, so a step with both ends stopped at stopAt.
    if (!st.stopAt.empty()) go(needClip(st.clip), st.stopAt, false);
    for (const auto& e : st.show) need(e).setVisible(true);
}

void StepScreen::onRestart() {
    if (data_.handover) {
        wire(0);
        for (int i = 1; i < data_.count; ++i) unwire(i);
    }
    std::set<std::string> clips;
    // A step that only shows elements is left out, as its clip may be no more than the default
    // "mc".
    for (const auto& [i, st] : steps_)
        if (!st.playFrom.empty() || !st.stopAt.empty()) clips.insert(st.clip);
    for (const auto& c : clips) needClip(c).gotoAndStop(1);
    for (const auto& [i, st] : steps_)
        for (const auto& e : st.show) need(e).setVisible(false);
}

}  // namespace courseware
