#include "screens/games/sorting.h"

#include <algorithm>
#include <set>

#include "screens/common/droptest.h"

namespace courseware {

const stage::Schema<SortingData>& SortingScreen::schema() {
    static const stage::Schema<SortingData> schema = [] {
        using K = SortingData::Key;
        auto s = CommonFrame::framed<SortingData>();
        s.lines("key", &SortingData::keys, 5)
            .arg(&K::container, value::word(), stage::required)
            .arg(&K::pieces, value::list(6), stage::required)
            .at(&K::at);
        return s;
    }();
    return schema;
}

void SortingScreen::readKeys() {
    for (const SortingData::Key& k : data_.keys) {
        const std::string& c = k.container;
        int i = c.size() == 2 && c[0] == 'c' ? numberAfter(c, 1) : 0;
        if (i < 1 || i > kContainers) {
            problem(k.at.line, "the containers are c1 to c5, not '" + c + "'");
            continue;
        }
        keys_[i] = k.pieces;
        if (!std::is_sorted(keys_[i].begin(), keys_[i].end()))
            problem(k.at.line, "the key of " + c + " lists its pieces in ascending order");
    }
    // The keys of one way together name each piece once.
    for (const Way& w : kWays) {
        std::multiset<std::string> named;
        for (int i = w.first; i <= w.last; ++i) named.insert(keys_[i].begin(), keys_[i].end());
        std::multiset<std::string> all;
        for (int p = 1; p <= kPieces; ++p) all.insert("a" + std::to_string(p));
        if (named != all)
            refuse(firstKeyLine(), "the keys of c" + std::to_string(w.first) + " to c" + std::to_string(w.last) +
                                       " must name each of the pieces a1 to a6 once");
    }
}

void SortingScreen::setup() {
    frame_.wire();  // narration, entry narration; _back and title_btn on the wiring frame (2)
    data_ = read(schema());
    for (auto& l : held_) l.clear();
    readKeys();
    if (root().totalFrames() < kWays[1].frame)
        refuse(firstKeyLine(), "the scene has " + std::to_string(root().totalFrames()) +
                                   " frame(s), and its two ways show on frames " + std::to_string(kWays[0].frame) +
                                   " and " + std::to_string(kWays[1].frame));
    std::vector<std::string> named;
    for (int i = 1; i <= kPieces; ++i) named.push_back("a" + std::to_string(i));
    refuseMissing(firstKeyLine(), named);
    for (int i = 1; i <= kPieces; ++i) pieces_.add(need("a" + std::to_string(i)));
    pieces_.wire(nullptr, [this](stage::Element& p) { onPieceReleased(p); });
    onClick(need("da"), [this](stage::Element&) { onAnswer(); });
    onClick(need("restart"), [this](stage::Element&) { onRestart(); });  // restartF
    for (const Way& w : kWays) root().onFrame(w.frame, [this, &w] { showWay(w); });
}

int SortingScreen::firstKeyLine() const { return data_.keys.empty() ? 0 : data_.keys.front().at.line; }

void SortingScreen::showWay(const Way& w) {
    for (int i = 1; i <= kContainers; ++i) c_[i].reset();
    for (int i = w.first; i <= w.last; ++i) c_[i] = handle("c" + std::to_string(i));
    if (w.frame == kWays[0].frame) {
        root().stop();
        // Wired afresh each time the frame shows, the old wiring undone first.
        for (int b = 0; b < 2; ++b)
            b_[b] = onClick(need("b" + std::to_string(b + 1)), [this](stage::Element&) { onSwitchWay(); });
    }
}

const SortingScreen::Way* SortingScreen::way() const {
    for (const Way& w : kWays)
        if (root().currentFrame() == w.frame) return &w;
    return nullptr;
}

void SortingScreen::onPieceReleased(stage::Element& piece) {
    if (const Way* w = way()) collect(*w, piece);
}

void SortingScreen::collect(const Way& w, stage::Element& piece) {
    if (!piece.visible()) return;
    for (int i = w.first; i <= w.last; ++i) {
        stage::Element* c = container(i);
        if (!c || !hits(DropRule::ItemBox, piece, *c)) continue;
        piece.setVisible(false);
        held_[i].push_back(piece.name());
        return;  // one container only, so a piece is never counted twice
    }
}

void SortingScreen::onSwitchWay() {
    // The click goes into sc: what sc held stops first and the toggle shows it is at rest, so the
    // toggle always stops what the child hears.
    stopSound(frame_.channel());
    needClip("title_btn").gotoAndStop(1);
    frame_.playIntoChannel("sond");
    root().gotoAndStop(root().currentFrame() == kWays[1].frame ? kWays[0].frame : kWays[1].frame);
    onRestart();
}

void SortingScreen::onRestart() {
    pieces_.home();
    for (size_t i = 0; i < pieces_.size(); ++i)
        if (stage::Element* p = pieces_.at(i)) p->setVisible(true);
    for (auto& l : held_) l.clear();
}

bool SortingScreen::judgeWay(const Way& w) {
    // Container by container, each sorted as it is judged; the first that does not hold its key
    // ends the walk.
    for (int i = w.first; i <= w.last; ++i) {
        if (held_[i].size() != keys_[i].size()) return false;
        std::sort(held_[i].begin(), held_[i].end());
        if (held_[i] != keys_[i]) return false;
    }
    return true;
}

void SortingScreen::onAnswer() {
    check_.judge([this] {
        const Way* w = way();
        return judgeWay(w ? *w : kWays[0]);  // pdMovie takes the verdict
    });
}

}  // namespace courseware
