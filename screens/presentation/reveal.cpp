/*
 * Shows clips or moves them to a frame at a button click, and takes this back on restart. setup
 * checks the clips and hides those revealed by visibility; after that each click and each restart
 * walks the whole list of reveal lines. No record is kept of what has been revealed, so a repeated
 * click simply applies its lines again.
 */
#include "screens/presentation/reveal.h"

#include <set>

namespace courseware {

const stage::Schema<RevealData>& RevealScreen::schema() {
    static const stage::Schema<RevealData> schema = [] {
        using R = RevealData::Reveal;
        auto s = CommonFrame::framed<RevealData>();
        s.line("buttons").prop("prefix", &RevealData::prefix, value::word(), "btn");
        s.lines("reveal", &RevealData::reveals)
            .arg(&R::button, value::integer(0, 200), stage::required)
            .prop("clip", &R::clip, value::word(), stage::required)
            .prop("by", &R::byFrame, value::choice<bool>({{"visible", false}, {"frame", true}}), false)
            .prop("to", &R::to, value::frame(), stage::FrameRef{2, {}})
            .prop("replay", &R::replay, value::integer(0, 10000), 0);
        return s;
    }();
    return schema;
}

void RevealScreen::setup() {
    data_ = read(schema());
    for (const auto& r : data_.reveals) {
        stage::Clip& c = needClip(r.clip);
        if (!r.to.label.empty() && c.symbol() && !c.frameOf(r.to.label))
            problem("the clip '" + r.clip + "' has no frame labelled '" + r.to.label + "'");
    }
    if (data_.reveals.empty()) problem("the screen reveals nothing");

    frame_.wire([this] { onRestart(); });
    for (const auto& r : data_.reveals)
        if (!r.byFrame) needClip(r.clip).setVisible(false);
    // onReveal runs all the lines of a button, so a button named on two lines must get one
    // handler; a second would run both lines twice.
    std::set<int> wired;
    for (const auto& r : data_.reveals)
        if (wired.insert(r.button).second)
            onClick(need(data_.prefix + std::to_string(r.button)), [this](stage::Element& b) { onReveal(b); });
}

void RevealScreen::onReveal(stage::Element& button) {
    const int n = numberAfter(button.name(), data_.prefix.size());
    for (const auto& r : data_.reveals) {
        if (r.button != n) continue;
        stage::Clip& c = needClip(r.clip);
        if (!r.byFrame) c.setVisible(true);
        else if (!r.to.label.empty()) c.gotoAndStop(r.to.label);
        else c.gotoAndStop(r.to.number);
    }
}

void RevealScreen::onRestart() {
    for (const auto& r : data_.reveals) {
        stage::Clip& c = needClip(r.clip);
        // Visibility is tested first, so replay has no effect on a by=visible line.
        if (!r.byFrame) c.setVisible(false);
        else if (r.replay > 0) c.gotoAndPlay(r.replay);
        else c.gotoAndStop(1);
    }
}

}  // namespace courseware
