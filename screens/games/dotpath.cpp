/*
 * Records the dots clicked, draws the path between them and compares it with the key. Setup reads
 * the key and gives each dot a line layer and a click handler; each click extends the path, and
 * restart empties it while the key stays.
 */
#include "screens/games/dotpath.h"

#include <algorithm>

#include "screens/common/glow.h"
#include "screens/games/dataline.h"
#include "screens/games/linelayer.h"

namespace courseware {

namespace {
constexpr double kLineWidth = 3;
}  // namespace

const stage::Schema<DotPathData>& DotPathScreen::schema() {
    static const stage::Schema<DotPathData> schema = [] {
        auto s = CommonFrame::framed<DotPathData>();
        s.line("key").arg(&DotPathData::key, value::numberList(9, 1, 9), stage::required);
        return s;
    }();
    return schema;
}

void DotPathScreen::readKey() {
    const DotPathData d = read(schema());
    const stage::Given<std::vector<int>>& key = d.key;
    key_.clear();
    if (!key.at) {
        problem(lineOf(*this, key.at), "the dot path needs its key: 'key \"N N N N N\"'");
        return;
    }
    // The schema holds the dots to 1 to 9; a key entry is written as the plain number.
    const std::vector<std::string> written = words(key.text);
    // An entry must be written plainly: "05" reads as 5 but is reported and left out, so the count
    // below comes up short as well. A repeated dot is reported yet kept.
    for (size_t i = 0; i < written.size() && i < key.value.size(); ++i) {
        const std::string& w = written[i];
        int n = key.value[i];
        if (std::to_string(n) != w) {
            problem(key.at.line, "the key names the dots 1 to 9, not '" + w + "'");
            continue;
        }
        if (std::find(key_.begin(), key_.end(), n) != key_.end()) problem(key.at.line, "the key names the dot " + w + " twice");
        key_.push_back(n);
    }
    if (key_.size() != kKeyLength) problem(key.at.line, "the key names " + std::to_string(key_.size()) + " dots, not five");
}

void DotPathScreen::setup() {
    frame_.wire([this] { onRestart(); }, [this] { check_.judge([this] { return judgePath(); }); });
    readKey();
    path_.clear();
    // Dot k and its layer are stored at index k - 1 in both lists, which dot() and layer() rely
    // on.
    for (int k = 1; k <= kDots; ++k) {
        layers_.push_back(addLineLayer(*this, "sp" + std::to_string(k)));
        stage::Element& a = need("a" + std::to_string(k));
        dots_.push_back(&a);
        onClick(a, [this, k](stage::Element&) { onDotClicked(k); });
    }
}

void DotPathScreen::onDotClicked(int n) {
    stage::Element& a = dot(n);
    layer(n).lineStyle(kLineWidth, kLineRed);
    for (stage::Element* d : dots_) takeGlowOff(*d);
    putGlowMark(a);
    QPointF here = lineEnd(a, layer(n));
    // Must run before lastDot_ changes. After clicks on 2 and then 4, the segment goes into layer
    // 2, while layer 4 gets its starting point for the next one.
    if (started_) layer(lastDot_).lineTo(here);
    lastDot_ = n;
    layer(n).moveTo(here);
    started_ = true;
    path_.push_back(n);
    a.setEnabled(false);
}

// The length test also keeps a key of the wrong length from being matched, such as an empty key by
// an empty path.
bool DotPathScreen::judgePath() const { return path_.size() == kKeyLength && path_ == key_; }

void DotPathScreen::onRestart() {
    for (int k = 1; k <= kDots; ++k) {
        takeGlowOff(dot(k));
        layer(k).clear();
        dot(k).setEnabled(true);
    }
    path_.clear();
    // lastDot_ keeps its old value, and this flag stops the next click from drawing a segment from
    // there.
    started_ = false;
}

}  // namespace courseware
