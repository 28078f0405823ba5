#include "screens/fillin/tilefill.h"

namespace courseware {

stage::DataSchema TileFillScreen::schema() {
    stage::DataSchema d = frameSchema();
    TileFillData::declare(d);
    TileFillData::declareRules(d);
    return d;
}

TileFillScreen::TileFillScreen(stage::SceneInstance& s) : BaseScreen(s), frame(*this), check(*this) {}

void TileFillScreen::setup() {
    fill = std::make_unique<TileFill>(*this, TileFillData::params(*this));
    rules = TileFillData::readRules(*this, *fill);
    bool open = false;
    for (const auto& r : rules)
        for (const auto& k : r.key)
            if (k == "*") open = true;
    frame.wire([this] { restartF(); },
               open ? std::function<void()>([this] { check.judge([this] { return jisuan(); },
                                                                    [this] { return openCellsFilled(); }); })
                    : std::function<void()>([this] { check.judge([this] { return jisuan(); }); }));
    fill->setup();
    TileFillData::refuseUnmeetable(*this, *fill, rules);
}

bool TileFillScreen::jisuan() { return flag = TileFillData::judge(*fill, rules); }

bool TileFillScreen::openCellsFilled() const {
    for (int g = 0; g < fill->groups(); ++g) {
        const TileFillData::Rule& rule = rules[static_cast<size_t>(g)];
        for (size_t n = 0; n < rule.key.size(); ++n)
            if (rule.key[n] == "*" && fill->cellText(g, static_cast<int>(n)) == "99") return false;
    }
    return true;
}

}  // namespace courseware
