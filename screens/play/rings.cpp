#include "screens/play/rings.h"

#include <algorithm>

namespace courseware {

stage::DataSchema RingScreen::schema() {
    using V = stage::ValueSpec;
    stage::DataSchema d = frameSchema();
    d.line("rings").arg(V::integer(1, 20)).requireArgs(1).prop("circled", V::numberList(20, 1, 20), true);
    return d;
}

void RingScreen::setup() {
    frame.wire([this] { restartF(); }, [this] { check.judge([this] { return jisuan(); }); });
    pens.add(need("mcPen1"), 1);
    pens.wire([this](int n) { pens.pick(n); });  // penChoose
    const stage::Node& n = data("rings");
    int count = dataArgInt(n, 0, 0);
    key_.assign(static_cast<size_t>(count), false);
    for (const auto& w : words(dataText(n, "circled"))) {
        int r = stage::textToInt(w);
        if (r >= 1 && r <= count) key_[static_cast<size_t>(r - 1)] = true;
        else refuse(n.line, "there is no ring " + w + " to circle (the rings are 1 to " + std::to_string(count) + ")");
    }
    if (std::find(key_.begin(), key_.end(), true) == key_.end())
        refuse(n.line, "'circled' names no ring: the screen would be right with nothing circled");
    std::vector<std::string> named;
    for (int i = 1; i <= count; ++i) named.push_back("quan" + std::to_string(i));
    refuseMissing(n.line, named);
    for (stage::Element* ring : needAll("quan", 1, count)) {
        ring->setAlpha(0);
        rings_.emplace_back(ring);
        onClick(*ring, [this](stage::Element& e) { quanFun(e); });
    }
}

void RingScreen::quanFun(stage::Element& ring) {
    if (!pens.isPen) return;
    debug("aa");
    ring.setAlpha(1);
}

bool RingScreen::circled(int ring) const {
    stage::Element* e = ring >= 1 && ring <= static_cast<int>(rings_.size()) ? rings_[static_cast<size_t>(ring - 1)].get()
                                                                            : nullptr;
    return e && e->alpha() >= 1;
}

bool RingScreen::jisuan() {
    flag = true;
    for (size_t i = 0; i < key_.size(); ++i)
        if (circled(static_cast<int>(i) + 1) != key_[i]) flag = false;
    return flag;
}

void RingScreen::restartF() {
    for (auto& r : rings_)
        if (stage::Element* e = r.get()) e->setAlpha(0);
}

}  // namespace courseware
