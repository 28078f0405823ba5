#include "tests/support.h"

#include "tools/contentrules.h"

#include <QFile>
#include <functional>
#include <map>

namespace testing_support {

std::string fixtureDir() { return COURSEWARE_FIXTURE_DIR; }

std::vector<std::string> scenesOfKinds(const std::vector<std::string>& kinds) {
    std::vector<std::string> v;
    std::string dir = stage::defaultContentDir();
    for (const auto& path : contentrules::scenePaths(dir)) {
        QFile file(QString::fromStdString(dir + "/" + path + ".scene"));
        if (!file.open(QIODevice::ReadOnly)) continue;
        QByteArray head = file.read(4096);
        for (const auto& k : kinds)
            if (head.contains(QByteArray::fromStdString("class=" + k + " "))) {
                v.push_back(path);
                break;
            }
    }
    return v;
}

std::string chainedSymbols(const std::string& sceneLine, int n, int each, const std::string& name) {
    std::string s = sceneLine + "\n";
    for (int i = 0; i < n; ++i) {
        s += "symbol s" + std::to_string(i) + " {\n";
        for (int k = 0; k < each && i + 1 < n; ++k) s += " place s" + std::to_string(i + 1) + "\n";
        s += " rect 0 0 1 1\n}\n";
    }
    return s + "place s0 name=" + name + "\n";
}

courseware::Shell* Courseware::startShell() { return testing_support::startShell(*this); }

courseware::Shell* Courseware::shell() const { return screenIn<courseware::Shell>(top()); }

void Courseware::openPath(int lesson, const std::string& page) {
    courseware::Shell* s = shell();
    ASSERT_NE(s, nullptr);
    openPage(*s, lesson, page);
    advance(100);
}

void Courseware::openScene(const std::string& path) {
    startShell();
    size_t at = path.find("lession");
    ASSERT_NE(at, std::string::npos) << path;
    int lesson = std::stoi(path.substr(at + 7));
    openPath(lesson, path.substr(path.rfind('/') + 1));
}

stage::Clip* Courseware::screenRoot() const {
    courseware::Shell* s = shell();
    return s ? shownScreen(*s) : nullptr;
}

stage::Element* Courseware::el(const std::string& name) const {
    stage::Clip* r = screenRoot();
    return r ? r->find(name) : nullptr;
}

namespace {
// The window box of what an element shows that takes the pointer: its shown, enabled parts (a
// story's narration toggle also holds pictures that take no pointer).
void unitePointerBox(const stage::Element& e, QRectF& box) {
    if (!e.visible() || !e.enabled() || e.isMask()) return;
    QRectF own = e.contentBounds();
    if (own.width() > 0 && own.height() > 0) box = box.united(e.windowTransform().mapRect(own));
    for (const auto& c : e.children()) unitePointerBox(*c, box);
}
}  // namespace

QRectF Courseware::pointerBox(const stage::Element& e) {
    QRectF box;
    unitePointerBox(e, box);
    return box;
}

QPointF Courseware::at(const std::string& name) const {
    stage::Element* e = el(name);
    return e ? at(*e) : QPointF(-1, -1);
}

QPointF Courseware::at(const stage::Element& e) const {
    QRectF box = pointerBox(e);
    return box.isEmpty() ? e.bounds(nullptr).center() : box.center();
}

void Courseware::clickEl(const std::string& name) {
    ASSERT_NE(el(name), nullptr) << name;
    click(at(name));
}

bool Courseware::hasLine(const std::string& line) const { return countLines(line) > 0; }

int Courseware::countLines(const std::string& line) const {
    int n = 0;
    for (const auto& l : debugLines())
        if (l == line) ++n;
    return n;
}

namespace {
// The first of a key entry's alternatives ("28|29" gives "28").
std::string first(const std::string& entry) { return entry.substr(0, entry.find('|')); }
}  // namespace

void dragTile(Courseware& c, QPointF tile, QPointF to) {
    c.move(tile);
    c.advance(42);
    c.press(tile);
    c.advance(42);
    c.move(to);
    c.advance(42);
    c.release(to);
}

bool fillWith(Courseware& c, courseware::TileFillScreen& s, const std::vector<std::vector<std::string>>& labels) {
    auto& p = s.fill->params();
    std::map<std::string, int> tileOf;
    for (int t = 0; t < static_cast<int>(p.tiles.size()); ++t) tileOf[c.el(p.tiles[static_cast<size_t>(t)])->text()] = t;
    for (int r = 0; r < s.fill->groups() && r < static_cast<int>(labels.size()); ++r)
        for (int n = 0; n < s.fill->cellsIn(r); ++n) {
            const auto& row = labels[static_cast<size_t>(r)];
            if (static_cast<size_t>(n) >= row.size() || row[static_cast<size_t>(n)] == "99") continue;
            const std::string& want = row[static_cast<size_t>(n)];
            auto it = tileOf.find(want);
            if (it == tileOf.end()) return false;
            QPointF tile = c.at(p.tiles[static_cast<size_t>(it->second)]);
            QPointF cell = s.fill->cell(r, n)->mapToWindow(QPointF(0, 0));
            dragTile(c, tile, cell);
            if (s.fill->cellText(r, n) != want) return false;
        }
    return true;
}

std::vector<std::vector<std::string>> rightFilling(courseware::TileFillScreen& s, const std::vector<std::string>& tiles) {
    auto& p = s.fill->params();
    std::map<std::string, int> used, limit;
    for (size_t t = 0; t < tiles.size(); ++t) limit[tiles[t]] = p.copies.at(static_cast<int>(t)).limit;
    std::vector<std::vector<std::string>> out;
    for (const auto& rule : s.rules) {
        for (const auto& k : rule.key)
            if (k != "*") used[first(k)]++;
    }
    for (size_t g = 0; g < s.rules.size(); ++g) {
        const auto& rule = s.rules[g];
        std::vector<std::string> row;
        if (!rule.total.empty()) {
            int cells = s.fill->cellsIn(static_cast<int>(g));
            int total = stage::textToInt(rule.total);
            used[rule.total]++;
            // Greedy search over the addends (two or three cells).
            std::function<bool(int, int)> search = [&](int left, int remaining) -> bool {
                if (left == 0) return remaining == 0;
                for (const auto& t : tiles) {
                    int v = stage::textToInt(t);
                    if (v > remaining || used[t] >= limit[t] || t == rule.total) continue;
                    used[t]++;
                    row.push_back(t);
                    if (search(left - 1, remaining - v)) return true;
                    row.pop_back();
                    used[t]--;
                }
                return false;
            };
            search(cells - 1, total);
            row.push_back(rule.total);
        } else {
            for (const auto& k : rule.key) {
                if (k != "*") {
                    row.push_back(first(k));
                    continue;
                }
                for (const auto& t : tiles)
                    if (used[t] < limit[t]) {
                        used[t]++;
                        row.push_back(t);
                        break;
                    }
            }
        }
        out.push_back(row);
    }
    return out;
}


std::vector<std::string> tileLabels(Courseware& c, courseware::TileFillScreen& s) {
    std::vector<std::string> v;
    for (const auto& name : s.fill->params().tiles) v.push_back(c.el(name) ? c.el(name)->text() : "");
    return v;
}

void dragCard(Courseware& c, const stage::Element& card, QPointF to) {
    QPointF from = card.mapToWindow(QPointF(0, 0));
    c.move(from);
    c.advance(42);
    c.press(from);
    c.move((from + to) / 2);
    c.advance(42);
    c.move(to);
    c.release(to);
}

bool layCards(Courseware& c, const courseware::NumberCards& cards, const std::vector<std::string>& labels) {
    std::multimap<std::string, int> free;  // the cards by label, each label's cards in card order
    for (int i = 0; i < cards.aNum(); ++i) free.emplace(cards.card(i)->text(), i);
    for (size_t b = 0; b < labels.size(); ++b) {
        if (labels[b] == "99") continue;
        auto it = free.find(labels[b]);
        if (it == free.end()) return false;
        dragCard(c, *cards.card(it->second), cards.cell(static_cast<int>(b))->mapToWindow(QPointF(0, 0)));
        free.erase(it);
        if (cards.cellText(static_cast<int>(b)) != labels[b]) return false;
    }
    return true;
}

}  // namespace testing_support
