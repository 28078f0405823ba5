#include "screens/games/dotpath.h"

#include <algorithm>

#include "screens/common/glow.h"
#include "screens/games/linelayer.h"

namespace courseware {

namespace {
constexpr double kLineWidth = 3;
}  // namespace

stage::DataSchema DotPathScreen::schema() {
    stage::DataSchema d = frameSchema();
    d.line("key").arg(stage::ValueSpec::numberList(9, 1, 9)).requireArgs(1);
    return d;
}

void DotPathScreen::readKey() {
    const stage::Node& key = data("key");
    duiArr.clear();
    if (key.args.empty()) {
        problem(key.line, "the dot path needs its key: 'key \"N N N N N\"'");
        return;
    }
    for (const auto& w : words(key.args[0].text)) {
        int n = stage::textToInt(w);
        if (n < 1 || n > kDots || std::to_string(n) != w) {
            problem(key.line, "the key names the dots 1 to 9, not '" + w + "'");
            continue;
        }
        if (std::find(duiArr.begin(), duiArr.end(), n) != duiArr.end())
            problem(key.line, "the key names the dot " + w + " twice");
        duiArr.push_back(n);
    }
    if (duiArr.size() != kKeyLength)
        problem(key.line, "the key names " + std::to_string(duiArr.size()) + " dots, not five");
}

void DotPathScreen::setup() {
    frame.wire([this] { restartF(); }, [this] { check.judge([this] { return jisuan(); }); });
    readKey();
    jieguoArr.clear();
    for (int k = 1; k <= kDots; ++k) {
        layers_.push_back(addLineLayer(*this, "sp" + std::to_string(k)));
        stage::Element& a = need("a" + std::to_string(k));
        dots_.push_back(&a);
        onClick(a, [this, k](stage::Element&) { aFun(k); });
    }
}

void DotPathScreen::aFun(int n) {
    stage::Element& a = dot(n);
    layer(n).lineStyle(kLineWidth, kLineRed);
    for (stage::Element* d : dots_) takeGlowOff(*d);
    putGlowMark(a);
    QPointF here = lineEnd(a, layer(n));
    if (kaishi) layer(aID).lineTo(here);
    aID = n;
    layer(n).moveTo(here);
    kaishi = true;
    jieguoArr.push_back(n);
    a.setEnabled(false);
}

bool DotPathScreen::jisuan() {
    flag = jieguoArr.size() == kKeyLength && jieguoArr == duiArr;
    return flag;
}

void DotPathScreen::restartF() {
    for (int k = 1; k <= kDots; ++k) {
        takeGlowOff(dot(k));
        layer(k).clear();
        dot(k).setEnabled(true);
    }
    jieguoArr.clear();
    kaishi = false;
}

}  // namespace courseware
