/*
 * Keeps the child's answer in the rings themselves: a click with the pen in hand sets a ring's
 * alpha to 1, restart sets it back to 0, and the check compares the alphas with a key built once
 * at set-up. Ring numbers run from 1 in the data and the element names, while the key and the
 * handles are indexed from 0, so each access shifts by one.
 */
#include "screens/play/rings.h"

#include <algorithm>

namespace courseware {

const stage::Schema<RingScreen::Data>& RingScreen::schema() {
    static const stage::Schema<Data> schema = [] {
        auto s = CommonFrame::framed<Data>();
        s.line("rings")
            .arg(&Data::count, value::integer(1, 20), stage::required)
            .prop("circled", &Data::circled, value::numberList(20, 1, 20), stage::required)
            .at(&Data::at);
        return s;
    }();
    return schema;
}

void RingScreen::setup() {
    frame_.wire([this] { onRestart(); }, [this] { check_.judge([this] { return judgeRings(); }); });
    pens_.add(need("mcPen1"), 1);
    pens_.wire([this](int n) { pens_.pick(n); });  // penChoose
    const Data d = read(schema());
    key_.assign(static_cast<size_t>(d.count), false);
    for (int r : d.circled) {
        // The schema lets numbers up to 20 through whatever the count is. With 4 rings, a 5 must
        // not reach the key, which has only the indexes 0 to 3.
        if (r <= d.count) key_[static_cast<size_t>(r - 1)] = true;
        else refuse(d.at.line, "there is no ring " + std::to_string(r) + " to circle (the rings are 1 to " +
                                   std::to_string(d.count) + ")");
    }
    if (std::find(key_.begin(), key_.end(), true) == key_.end())
        refuse(d.at.line, "'circled' names no ring: the screen would be right with nothing circled");
    std::vector<std::string> named;
    for (int i = 1; i <= d.count; ++i) named.push_back("quan" + std::to_string(i));
    refuseMissing(d.at.line, named);
    for (stage::Element* ring : needAll("quan", 1, d.count)) {
        ring->setAlpha(0);
        rings_.emplace_back(ring);
        onClick(*ring, [this](stage::Element& e) { onRingClicked(e); });
    }
}

void RingScreen::onRingClicked(stage::Element& ring) {
    if (!pens_.inHand()) return;
    debug("aa");
    ring.setAlpha(1);
}

// A number outside the rings, or a ring that is gone, reads as not circled.
bool RingScreen::circled(int ring) const {
    stage::Element* e = ring >= 1 && ring <= static_cast<int>(rings_.size()) ? rings_[static_cast<size_t>(ring - 1)].get()
                                                                            : nullptr;
    return e && e->alpha() >= 1;
}

// For `rings 4 circled="4"` the key is false, false, false, true: circling 3 and 4 fails at ring
// 3, circling 4 alone passes.
bool RingScreen::judgeRings() const {
    bool right = true;  // flag
    for (size_t i = 0; i < key_.size(); ++i)
        if (circled(static_cast<int>(i) + 1) != key_[i]) right = false;
    return right;
}

void RingScreen::onRestart() {
    for (auto& r : rings_)
        if (stage::Element* e = r.get()) e->setAlpha(0);
}

}  // namespace courseware
