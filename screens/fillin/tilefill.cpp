/*
 * Builds a tile screen from its data and judges it on request. setup() reads the parameters and
 * rules, wires the restart and answer buttons, then lets TileFill find its tiles and cells; each
 * judgement works on the cells' texts at that moment.
 */
#include "screens/fillin/tilefill.h"

namespace courseware {

const stage::Schema<TileFillScreen::NoOwnLines>& TileFillScreen::schema() {
    static const stage::Schema<NoOwnLines> schema = [] {
        stage::Schema<NoOwnLines> d = CommonFrame::framed<NoOwnLines>();
        d.with(TileFillData::schema()).with(TileFillData::rulesSchema());
        return d;
    }();
    return schema;
}

TileFillScreen::TileFillScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this), check_(*this) {}

void TileFillScreen::setup() {
    fill_ = std::make_unique<TileFill>(*this, TileFillData::params(*this));
    rules_ = TileFillData::readRules(*this, *fill_);
    bool open = false;
    // A single open cell in any group is enough to give the answer button its second condition.
    for (const auto& r : rules_)
        for (const auto& k : r.key)
            if (k == "*") open = true;
    frame_.wire([this] { restart(); },
                open ? std::function<void()>([this] { check_.judge([this] { return judgeCells(); },
                                                                     [this] { return openCellsFilled(); }); })
                     : std::function<void()>([this] { check_.judge([this] { return judgeCells(); }); }));
    fill_->setup();
    TileFillData::refuseUnmeetable(*this, *fill_, rules_);
}

// With the key entries * and 3, an empty first cell gives false, while the second is left to
// judgeCells(). Indexing by group needs a rule for every group.
bool TileFillScreen::openCellsFilled() const {
    for (int g = 0; g < fill_->groups(); ++g) {
        const TileFillData::Rule& rule = rules_[static_cast<size_t>(g)];
        for (size_t n = 0; n < rule.key.size(); ++n)
            if (rule.key[n] == "*" && fill_->cellText(g, static_cast<int>(n)) == CellPile::kEmpty) return false;
    }
    return true;
}

}  // namespace courseware
