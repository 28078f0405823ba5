#include "screens/games/sorting.h"

#include <algorithm>
#include <set>

#include "screens/common/droptest.h"

namespace courseware {

stage::DataSchema SortingScreen::schema() {
    using V = stage::ValueSpec;
    stage::DataSchema d = frameSchema();
    d.line("key").many(5).arg(V::word()).arg(V::list(6)).requireArgs(2);
    return d;
}

void SortingScreen::readKeys() {
    for (const stage::Node* k : dataAll("key")) {
        const std::string& c = k->args[0].text;
        int i = c.size() == 2 && c[0] == 'c' ? numberAfter(c, 1) : 0;
        if (i < 1 || i > kContainers) {
            problem(k->line, "the containers are c1 to c5, not '" + c + "'");
            continue;
        }
        duiArr[i] = words(k->args[1].text);
        if (!std::is_sorted(duiArr[i].begin(), duiArr[i].end()))
            problem(k->line, "the key of " + c + " lists its pieces in ascending order");
    }
    // The keys of one way together name each piece once.
    for (const Way& w : kWays) {
        std::multiset<std::string> named;
        for (int i = w.first; i <= w.last; ++i) named.insert(duiArr[i].begin(), duiArr[i].end());
        std::multiset<std::string> all;
        for (int p = 1; p <= kPieces; ++p) all.insert("a" + std::to_string(p));
        if (named != all)
            refuse(data("key").line, "the keys of c" + std::to_string(w.first) + " to c" + std::to_string(w.last) +
                                          " must name each of the pieces a1 to a6 once");
    }
}

void SortingScreen::setup() {
    frame.wire();  // narration, entry narration; _back and title_btn on the wiring frame (2)
    for (auto& l : cArr) l.clear();
    readKeys();
    if (root().totalFrames() < kWays[1].frame)
        refuse(data("key").line, "the scene has " + std::to_string(root().totalFrames()) +
                                     " frame(s), and its two ways show on frames " + std::to_string(kWays[0].frame) +
                                     " and " + std::to_string(kWays[1].frame));
    std::vector<std::string> named;
    for (int i = 1; i <= kPieces; ++i) named.push_back("a" + std::to_string(i));
    refuseMissing(data("key").line, named);
    for (int i = 1; i <= kPieces; ++i) pieces.add(need("a" + std::to_string(i)));
    pieces.wire([this](stage::Element& p) { n = numberAfter(p.name(), 1); },  // downF
                [this](stage::Element& p) { upF(p); });
    onClick(need("da"), [this](stage::Element&) { daF(); });
    flag = true;
    std::fill(std::begin(flags), std::end(flags), false);
    onClick(need("restart"), [this](stage::Element&) { chongzhi(); });  // restartF
    for (const Way& w : kWays) root().onFrame(w.frame, [this, &w] { showWay(w); });
}

void SortingScreen::showWay(const Way& w) {
    for (int i = 1; i <= kContainers; ++i) c_[i].reset();
    for (int i = w.first; i <= w.last; ++i) c_[i] = handle("c" + std::to_string(i));
    if (w.frame == kWays[0].frame) {
        root().stop();
        // Wired afresh each time the frame shows, the old wiring undone first.
        for (int b = 0; b < 2; ++b)
            b_[b] = onClick(need("b" + std::to_string(b + 1)), [this](stage::Element&) { bFun(); });
    } else {
        flag = true;
    }
}

const SortingScreen::Way* SortingScreen::way() const {
    for (const Way& w : kWays)
        if (root().currentFrame() == w.frame) return &w;
    return nullptr;
}

void SortingScreen::upF(stage::Element& piece) {
    if (const Way* w = way()) shouji(*w, piece);
}

void SortingScreen::shouji(const Way& w, stage::Element& piece) {
    if (!piece.visible()) return;
    for (int i = w.first; i <= w.last; ++i) {
        stage::Element* c = container(i);
        if (!c || !hits(DropRule::ItemBox, piece, *c)) continue;
        piece.setVisible(false);
        cArr[i].push_back(piece.name());
        return;  // one container only, so a piece is never counted twice
    }
}

void SortingScreen::bFun() {
    // The click goes into sc: what sc held stops first and the toggle shows it is at rest, so the
    // toggle always stops what the child hears.
    stopSound(frame.channel());
    needClip("title_btn").gotoAndStop(1);
    frame.playIntoChannel("sond");
    root().gotoAndStop(root().currentFrame() == kWays[1].frame ? kWays[0].frame : kWays[1].frame);
    chongzhi();
}

void SortingScreen::chongzhi() {
    flag = true;
    pieces.home();
    for (size_t i = 0; i < pieces.size(); ++i)
        if (stage::Element* p = pieces.at(i)) p->setVisible(true);
    std::fill(std::begin(flags), std::end(flags), false);
    for (auto& l : cArr) l.clear();
}

bool SortingScreen::panding(const Way& w) {
    flag = true;
    for (int i = w.first; i <= w.last; ++i) {
        if (cArr[i].size() != duiArr[i].size()) {
            flag = false;
            break;
        }
        std::sort(cArr[i].begin(), cArr[i].end());
        flags[i] = cArr[i] == duiArr[i];
        if (!flags[i]) break;
    }
    bool right = flag;
    for (int i = w.first; i <= w.last; ++i) right = right && flags[i];
    return right;
}

void SortingScreen::daF() {
    check.judge([this] {
        const Way* w = way();
        return panding(w ? *w : kWays[0]);  // pdMovie takes the verdict
    });
}

}  // namespace courseware
