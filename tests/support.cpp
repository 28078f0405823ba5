/*
 * Drives courseware screens for tests through the pointer and the clock: it opens a scene in the
 * shell, finds elements by name, and moves, taps and drags as a child would. layRightAnswer, at
 * the end, goes by the class of the shown screen and hands it to a helper, which takes the right
 * answer from the screen's own rules or key and lays it with the gesture functions above it. Name
 * lookups start from the screen shown at that moment, so a press that changes the screen also
 * changes what a name finds. The longer helpers therefore hold a Shown and give up with false once
 * the screen has changed.
 */
#include "tests/support.h"

#include "tools/contentrules.h"

#include <QFile>
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>

#include "screens/games/cardpen.h"
#include "screens/games/dotpath.h"
#include "screens/games/matching.h"
#include "screens/games/sorting.h"
#include "screens/pens/colouring.h"
#include "screens/pens/colourpens.h"
#include "screens/play/rings.h"

namespace testing_support {

std::string fixtureDir() { return COURSEWARE_FIXTURE_DIR; }

// GoogleTest takes only letters, digits and underscores in the name of a parameterised test, so
// "a/b-1" becomes "a_b_1". Two paths that differ only in punctuation give the same name.
std::string testNameOf(const std::string& path) {
    std::string s = path;
    for (char& ch : s)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return s;
}

// Picks scenes by searching the raw text of their files, without loading them. A file that does
// not open is left out without an error.
std::vector<std::string> scenesOfKinds(const std::vector<std::string>& kinds) {
    std::vector<std::string> v;
    std::string dir = stage::defaultContentDir();
    for (const auto& path : contentrules::scenePaths(dir)) {
        QFile file(QString::fromStdString(dir + "/" + path + ".scene"));
        if (!file.open(QIODevice::ReadOnly)) continue;
        // Only the first 4096 bytes are searched, so the class has to be named near the top. The
        // space after the kind keeps "class=Card " from matching a longer name such as
        // "class=CardPen ".
        QByteArray head = file.read(4096);
        for (const auto& k : kinds)
            if (head.contains(QByteArray::fromStdString("class=" + k + " "))) {
                v.push_back(path);
                // One match is enough; going on could list the path twice.
                break;
            }
    }
    return v;
}

// Builds a scene whose symbols nest n deep, each one placing the next `each` times. The text grows
// with n * each but the placed copies multiply: n = 3 and each = 2 place s1 twice in s0 and s2
// twice in each s1, so four s2 in all.
std::string chainedSymbols(const std::string& sceneLine, int n, int each, const std::string& name) {
    std::string s = sceneLine + "\n";
    for (int i = 0; i < n; ++i) {
        s += "symbol s" + std::to_string(i) + " {\n";
        // The last symbol has no next one to place and holds just its rectangle, which ends the
        // chain.
        for (int k = 0; k < each && i + 1 < n; ++k) s += " place s" + std::to_string(i + 1) + "\n";
        s += " rect 0 0 1 1\n}\n";
    }
    return s + "place s0 name=" + name + "\n";
}

// The qualified name picks the free function; unqualified, the name would find this member, which
// takes no argument.
courseware::Shell* Courseware::startShell() { return testing_support::startShell(*this); }

courseware::Shell* Courseware::shell() const { return screenIn<courseware::Shell>(top()); }

// The assertion returns from this function only, so a caller goes on after a failure unless it
// checks for one.
void Courseware::openPath(int lesson, const std::string& page) {
    courseware::Shell* s = shell();
    ASSERT_NE(s, nullptr);
    openPage(*s, lesson, page);
    advance(100);
}

// Expects a path such as "lession3/p2", spelt that way, and opens page "p2" of lesson 3.
void Courseware::openScene(const std::string& path) {
    startShell();
    size_t at = path.find("lession");
    ASSERT_NE(at, std::string::npos) << path;
    // Seven is the length of "lession"; stoi reads the digits after it and stops at the first
    // other character. It throws when no number follows.
    int lesson = std::stoi(path.substr(at + 7));
    openPath(lesson, path.substr(path.rfind('/') + 1));
}

stage::Clip* Courseware::screenRoot() const {
    courseware::Shell* s = shell();
    return s ? shownScreen(*s) : nullptr;
}

// Null runs through the chain: no shell gives no root, and no root gives no element. The pointer
// belongs to the screen shown now, so look it up again after a press that may change screens.
stage::Element* Courseware::el(const std::string& name) const {
    stage::Clip* r = screenRoot();
    return r ? r->find(name) : nullptr;
}

namespace {
// The window box of what an element shows that takes the pointer: its shown, enabled parts (a
// story's narration toggle also holds pictures that take no pointer).
void unitePointerBox(const stage::Element& e, QRectF& box) {
    // Returning here also leaves out the children, so a shown part inside a hidden or disabled one
    // adds nothing.
    if (!e.visible() || !e.enabled() || e.isMask()) return;
    QRectF own = e.contentBounds();
    // An element without an area of its own may still have children that have one, so only its own
    // box is skipped. Mapping to the window comes before the union because parts can have
    // different transforms.
    if (own.width() > 0 && own.height() > 0) box = box.united(e.windowTransform().mapRect(own));
    for (const auto& c : e.children()) unitePointerBox(*c, box);
}
}  // namespace

QRectF Courseware::pointerBox(const stage::Element& e) {
    QRectF box;
    unitePointerBox(e, box);
    return box;
}

// A missing name gives (-1, -1), which looks like any other point to the caller; clickEl therefore
// asserts that the element exists first.
QPointF Courseware::at(const std::string& name) const {
    stage::Element* e = el(name);
    return e ? at(*e) : QPointF(-1, -1);
}

// Falls back to the centre of the full bounds when no part takes the pointer, so a hidden or
// disabled element still has a point to press.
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

// The screen shown when a helper started, still shown: a helper that lays an answer stops as soon
// as a press or a load it did not ask for has taken the child elsewhere, before it reads again
// from the screen that has gone.
struct Shown {
    const Courseware& c;
    stage::Handle<> root;
    explicit Shown(const Courseware& c) : c(c), root(c.screenRoot()) {}
    // The null test matters: with no screen at the start and none now, the two pointers would be
    // equal and the screen would count as still shown.
    bool still() const { return root.get() && root.get() == c.screenRoot(); }
};
}  // namespace

// The frame between the move and the click lets the screen run once with the pointer already over
// the target.
void tap(Courseware& c, QPointF p) {
    c.move(p);
    c.advance(kFrameMs);
    c.click(p);
}

// Makes sure the pen is in hand without tapping it twice: a held pen has its origin exactly at the
// pointer.
void takePen(Courseware& c, const std::string& pen) {
    c.advance(kFrameMs);  // a pen in hand catches up with the pointer
    stage::Element* e = c.el(pen);
    // A missing pen also goes to the tap, at the (-1, -1) that at() gives for it.
    if (!e || e->mapToWindow(QPointF(0, 0)) != c.stage->pointer()) tap(c, c.at(pen));
}

// Cells are tapped at their origin, not at the centre of their box. A name without an element is
// skipped, so a caller that needs to know must check the result itself.
void colourCells(Courseware& c, const std::string& pen, const std::vector<std::string>& cells) {
    takePen(c, pen);
    for (const auto& cell : cells)
        if (stage::Element* x = c.el(cell)) tap(c, x->mapToWindow(QPointF(0, 0)));
}

// Stops halfway and gives each step a frame, so the screen sees a drag under way and not one jump
// from start to end.
void dragAlong(Courseware& c, QPointF from, QPointF to) {
    c.move(from);
    c.advance(kFrameMs);
    c.press(from);
    c.advance(kFrameMs);
    c.move((from + to) / 2);
    c.advance(kFrameMs);
    c.move(to);
    c.advance(kFrameMs);
    c.release(to);
}

// Lands the piece's origin on the target although it is grabbed by its centre. With the centre at
// (120, 80) and the origin at (100, 60) the offset is (20, 20), so a target of (300, 200) means a
// release at (320, 220).
void dropPiece(Courseware& c, const stage::Element& piece, QPointF target) {
    QPointF grab = piece.bounds(nullptr).center();
    QPointF offset = grab - piece.mapToWindow(QPointF(0, 0));
    c.drag(grab, target + offset, 4);
}

void dragTile(Courseware& c, QPointF tile, QPointF to) {
    c.move(tile);
    c.advance(42);
    c.press(tile);
    c.advance(42);
    c.move(to);
    c.advance(42);
    c.release(to);
}

bool fillWith(Courseware& c, const courseware::TileFillScreen& s, const std::vector<std::vector<std::string>>& labels) {
    return fillWith(c, *s.fill(), labels);
}

// labels[r][n] is the text wanted in cell n of group r. False means a label without a tile, a cell
// that is not there, a drop that did not leave the wanted text, or a change of screen.
bool fillWith(Courseware& c, const courseware::TileFill& fill, const std::vector<std::vector<std::string>>& labels) {
    Shown shown(c);
    auto& p = fill.params();
    // Tiles are found by their text, and an entry is not used up, so one tile can serve several
    // cells. Where two tiles carry the same text, the later one is kept.
    std::map<std::string, int> tileOf;
    for (int t = 0; t < static_cast<int>(p.tiles.size()); ++t)
        if (stage::Element* e = c.el(p.tiles[static_cast<size_t>(t)])) tileOf[e->text()] = t;
    for (int r = 0; r < fill.groups() && r < static_cast<int>(labels.size()); ++r)
        for (int n = 0; n < fill.cellsIn(r); ++n) {
            const auto& row = labels[static_cast<size_t>(r)];
            // A cell past the end of its row, or marked "99", is left as it is.
            if (static_cast<size_t>(n) >= row.size() || row[static_cast<size_t>(n)] == "99") continue;
            const std::string& want = row[static_cast<size_t>(n)];
            auto it = tileOf.find(want);
            if (it == tileOf.end() || !fill.cell(r, n)) return false;
            // Both points are read afresh for each drag, as an earlier drop may have moved things.
            QPointF tile = c.at(p.tiles[static_cast<size_t>(it->second)]);
            QPointF cell = fill.cell(r, n)->mapToWindow(QPointF(0, 0));
            dragTile(c, tile, cell);
            // still() has to come first: after a change of screen the fill must not be read.
            if (!shown.still() || fill.cellText(r, n) != want) return false;
        }
    return true;
}

std::vector<std::vector<std::string>> rightFilling(const courseware::TileFillScreen& s, const std::vector<std::string>& tiles) {
    return rightFilling(*s.fill(), s.rules(), tiles);
}

// Works out a label for each cell from the rules without touching the screen. tiles must be in the
// order of the fill's own tile list, because the copy limits are looked up by position.
std::vector<std::vector<std::string>> rightFilling(const courseware::TileFill& fill,
                                                   const std::vector<courseware::TileFillData::Rule>& rules,
                                                   const std::vector<std::string>& tiles) {
    auto& p = fill.params();
    std::map<std::string, int> used, limit;
    for (size_t t = 0; t < tiles.size(); ++t) limit[tiles[t]] = p.copies.at(static_cast<int>(t)).limit;
    std::vector<std::vector<std::string>> out;
    // Counts the fixed key entries of every rule before anything is chosen, so that a free choice
    // in an early group does not take a copy that a later group's key needs.
    for (const auto& rule : rules) {
        for (const auto& k : rule.key)
            if (k != "*") used[first(k)]++;
    }
    for (size_t g = 0; g < rules.size(); ++g) {
        const auto& rule = rules[g];
        std::vector<std::string> row;
        if (!rule.total.empty()) {
            int cells = fill.cellsIn(static_cast<int>(g));
            int total = stage::textToInt(rule.total);
            used[rule.total]++;
            // Greedy search over the addends (two or three cells).
            std::function<bool(int, int)> search = [&](int left, int remaining) -> bool {
                // An exact fit is needed: running out of cells with some of the total left over
                // fails and sends the search back a step.
                if (left == 0) return remaining == 0;
                for (const auto& t : tiles) {
                    int v = stage::textToInt(t);
                    if (v > remaining || used[t] >= limit[t] || t == rule.total) continue;
                    used[t]++;
                    row.push_back(t);
                    // On failure the tile is taken back and its copy freed before the next is
                    // tried. For a total of 12 in three cells with tiles 5, 7 and 12, 5 leaves 7,
                    // 7 leaves 0, and the row becomes 5, 7, 12.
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
                // "*" accepts any label, so it takes the first tile that still has a copy to
                // spare.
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

std::vector<std::string> tileLabels(Courseware& c, const courseware::TileFillScreen& s) { return tileLabels(c, *s.fill()); }

// A missing tile gives an empty label instead of being dropped, which keeps the positions in step
// with the fill's tile list.
std::vector<std::string> tileLabels(Courseware& c, const courseware::TileFill& fill) {
    std::vector<std::string> v;
    for (const auto& name : fill.params().tiles) v.push_back(c.el(name) ? c.el(name)->text() : "");
    return v;
}

// The card is grabbed at its origin, so the release point is the target itself and needs no
// offset.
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

// labels[b] is the text for cell b, and cells marked kEmpty are passed over. Each drop is checked
// before the next, so a false can leave some cards already laid.
bool layCards(Courseware& c, const courseware::NumberCards& cards, const std::vector<std::string>& labels) {
    Shown shown(c);
    std::multimap<std::string, int> free;  // the cards by label, each label's cards in card order
    for (int i = 0; i < cards.cardCount(); ++i) free.emplace(cards.card(i)->text(), i);
    for (size_t b = 0; b < labels.size(); ++b) {
        if (labels[b] == courseware::CellPile::kEmpty) continue;
        auto it = free.find(labels[b]);
        if (it == free.end()) return false;
        dragCard(c, *cards.card(it->second), cards.cell(static_cast<int>(b))->mapToWindow(QPointF(0, 0)));
        // A laid card leaves the list, so a label wanted twice takes two different cards.
        free.erase(it);
        if (!shown.still() || cards.cellText(static_cast<int>(b)) != labels[b]) return false;
    }
    return true;
}

// Gives the labels in cell order, or an empty list when the cards allow no answer. Except for a
// plain key it is a search with undo: cards move from `left` to `lay`, and giveBack returns them
// when a choice leads nowhere.
std::vector<std::string> rightCards(const courseware::NumberCards& cards, const courseware::CardCheck& rule) {
    using Form = courseware::CardCheck::Form;
    const int cells = cards.cellCount();
    if (rule.form == Form::Key) return rule.key;
    std::multimap<long long, std::string> left;  // the cards not laid yet: value, label
    for (int i = 0; i < cards.cardCount(); ++i) left.emplace(stage::textToInt(cards.card(i)->text()), cards.card(i)->text());
    std::vector<std::pair<long long, std::string>> lay;
    // Takes a card of value v from those left; false when there is none.
    auto take = [&](long long v) {
        auto it = left.find(v);
        if (it == left.end()) return false;
        lay.emplace_back(*it);
        left.erase(it);
        return true;
    };
    auto giveBack = [&](size_t to) {
        // Cutting back to a length, not by a fixed count, also undoes a choice that failed
        // halfway, after one card of a pair was taken.
        for (; lay.size() > to; lay.pop_back()) left.emplace(lay.back());
    };
    // A copy of the distinct values: the loops below take cards out of `left` while they run, and
    // trying an equal card again would only repeat a failed search.
    auto values = [&] {
        std::set<long long> v;
        for (const auto& [value, label] : left) v.insert(value);
        return v;
    };
    auto value = [&](size_t i) { return lay[i].first; };
    std::function<bool()> search;
    if (rule.form == Form::PairSum) {
        // Cells two by two, each pair adding up to the total.
        search = [&]() -> bool {
            if (static_cast<int>(lay.size()) + 1 >= cells) return true;
            for (long long v : values()) {
                size_t at = lay.size();
                // With a total of 10 and cards 1, 4, 6, 9 this lays 1 9 4 6. For 5 and 5 it needs
                // two cards, because the first has already left the pool.
                if (take(v) && take(rule.total - v) && search()) return true;
                giveBack(at);
            }
            return false;
        };
    } else if (rule.form == Form::MinusNine) {
        // Rows of three: a card, a 9 in the middle, and the card's number less 9.
        search = [&]() -> bool {
            if (static_cast<int>(lay.size()) + 2 >= cells) return true;
            for (long long v : values()) {
                size_t at = lay.size();
                // With cards 3, 9 and 12, starting from 3 fails for want of a -6 and starting from
                // 9 for want of a second 9; 12 then gives the row 12 9 3.
                if (take(v) && take(9) && take(v - 9) && search()) return true;
                giveBack(at);
            }
            return false;
        };
    } else {
        // b0 = b1 + b2, b2 = b3 + b4 and b5 = b1 + b3: b1 to b4 chosen (b2 = b3 + b4), then b0 and
        // b5 found among the cards.
        if (cells != 6) return {};
        search = [&]() -> bool {
            // During the search lay[0] to lay[3] hold b1 to b4, one place lower than their cell
            // numbers; b0 and b5 come after them.
            size_t at = lay.size();
            if (at == 4) {
                // b0 and b5 follow from the first four and are looked up, not tried. Cards 1 2 3 4
                // 5 7 give 2 5 1 4, then 7 = 2 + 5 and 3 = 2 + 1. If b0 is found but b5 is not,
                // giveBack returns b0.
                if (value(1) == value(2) + value(3) && take(value(0) + value(1)) && take(value(0) + value(2))) return true;
                giveBack(at);
                return false;
            }
            for (long long v : values()) {
                if (take(v) && search()) return true;
                giveBack(at);
            }
            return false;
        };
    }
    if (!search()) return {};
    // Turns b1 b2 b3 b4 b0 into b0 b1 b2 b3 b4 and leaves b5 in sixth place, so 2 5 1 4 7 3
    // becomes 7 2 5 1 4 3.
    if (rule.form == Form::SumRelation) std::rotate(lay.begin(), lay.begin() + 4, lay.begin() + 5);  // b0 first
    std::vector<std::string> out;
    for (const auto& [v, label] : lay) out.push_back(label);
    return out;
}

namespace {

// The centre of an element's pointer box, by name; a point off the window when there is none.
QPointF where(const Courseware& c, const std::string& name) { return c.el(name) ? c.at(name) : QPointF(-100, -100); }

// Taps the elements by name, one after the other, while the screen is still shown.
bool tapAll(Courseware& c, const std::vector<std::string>& names) {
    Shown shown(c);
    for (const auto& n : names) {
        // where() gives a point off the window for a missing name, so such a tap does not end the
        // run; true says only that the screen stayed.
        tap(c, where(c, n));
        if (!shown.still()) return false;
    }
    return true;
}

bool layFill(Courseware& c, const courseware::TileFill& fill, const std::vector<courseware::TileFillData::Rule>& rules) {
    return fillWith(c, fill, rightFilling(fill, rules, tileLabels(c, fill)));
}

bool layCardsRight(Courseware& c, const courseware::NumberCards& cards, const courseware::CardCheck& rule) {
    auto lay = rightCards(cards, rule);
    // An empty list stands for "no answer found" and must not reach layCards, which would lay
    // nothing and report success.
    return !lay.empty() && layCards(c, cards, lay);
}

// Circles, with the circling pen in hand, `pick` items of each group that add up to its total.
bool circleRight(Courseware& c, const courseware::CardPenScreen& s) {
    std::vector<std::string> chosen;
    for (const auto& g : s.circleGroups()) {
        std::vector<stage::Element*> items;
        for (const auto& h : g.items)
            if (h.get()) items.push_back(h.get());
        int n = static_cast<int>(items.size());
        // The loop below may try every subset, 2^n of them; 20 items keep that near a million and
        // the shift well inside an int.
        if (n > 20) return false;
        int mask = 0;
        // Each bit of the mask stands for one item. For 3, 5, 8 with pick 2 and total 11, mask 3
        // gives 8 and mask 5 gives 11, so the first and third are circled.
        for (; mask < (1 << n); ++mask) {
            if (__builtin_popcount(static_cast<unsigned>(mask)) != g.pick) continue;
            long long sum = 0;
            for (int i = 0; i < n; ++i)
                if (mask & (1 << i)) sum += stage::textToInt(items[static_cast<size_t>(i)]->text());
            if (sum == g.total) break;
        }
        // The loop ran to its end without a break: no choice fits. Nothing has been tapped yet, as
        // the names are gathered for all groups first.
        if (mask == (1 << n)) return false;
        for (int i = 0; i < n; ++i)
            if (mask & (1 << i)) chosen.push_back(items[static_cast<size_t>(i)]->name());
    }
    if (chosen.empty()) return true;
    takePen(c, "pen");
    return tapAll(c, chosen);
}

// The rings the data says are circled, with the pen in hand.
bool circleRings(Courseware& c, const stage::SceneDef& def) {
    std::vector<std::string> taps;
    for (const auto& n : def.data.children)
        if (n.kind == "rings")
            if (const stage::Value* v = n.prop("circled"))
                for (const auto& w : stage::splitWords(v->text)) taps.push_back("quan" + w);
    takePen(c, "mcPen1");
    return tapAll(c, taps);
}

// Swatch k sends a cell to frame k + 2: each cell gets the swatch of its key entry.
bool colourSwatches(Courseware& c, const courseware::SwatchColourScreen& s) {
    std::vector<std::string> taps;
    for (size_t i = 0; i < s.key.size(); ++i) {
        // A key entry of 5 for the first cell taps color3 and then btn0; the swatch is tapped
        // again for each cell, even when the colour stays the same.
        taps.push_back("color" + std::to_string(s.key[i] - 2));
        taps.push_back("btn" + std::to_string(i));
    }
    return tapAll(c, taps);
}

// Every mc<k> joined to nc<k>.
bool joinPairs(Courseware& c, const courseware::LineMatchScreen& s) {
    std::vector<std::string> taps;
    for (int k = 1; k <= s.pairs(); ++k) {
        taps.push_back("mc" + std::to_string(k));
        taps.push_back("nc" + std::to_string(k));
    }
    return tapAll(c, taps);
}

// The dots of the key, in its order.
bool walkPath(Courseware& c, const courseware::DotPathScreen& s) {
    std::vector<std::string> taps;
    for (int n : s.key()) taps.push_back("a" + std::to_string(n));
    return tapAll(c, taps);
}

// Each container of the way on show takes the pieces of its key.
bool sortPieces(Courseware& c, const courseware::SortingScreen& s) {
    Shown shown(c);
    // The way may not be set when the screen opens, so this waits up to 48 frames for it.
    for (int i = 0; i < 48 && !s.way(); ++i) {
        c.advance(kFrameMs);  // past the set-up frame
        if (!shown.still()) return false;
    }
    const courseware::SortingScreen::Way* w = s.way();
    if (!w) return false;
    // The whole list is copied out before the first drop, so the drops do not walk over the
    // screen's own data while it changes.
    std::vector<std::pair<std::string, int>> drops;  // piece, container
    for (int i = w->first; i <= w->last; ++i)
        for (const auto& piece : s.key(i)) drops.emplace_back(piece, i);
    for (const auto& [piece, i] : drops) {
        stage::Element* p = c.el(piece);
        stage::Element* container = s.container(i);
        if (!p || !container) return false;
        dropPiece(c, *p, container->mapToWindow(QPointF(0, 0)));
        // A piece still visible after its drop counts as not accepted.
        if (!shown.still() || p->visible()) return false;
    }
    return true;
}

// The first swatch's colour on every cell of a column above the white ones it keeps.
bool tintBars(Courseware& c, const courseware::BarChartScreen& s) {
    if (s.swatches.count() < 2 || !s.swatches.swatch(0)) return false;
    std::vector<std::string> taps = {s.swatches.swatch(0)->name()};
    // The last whites[col] cells of a column are left alone: five cells with two whites tint 0, 1
    // and 2. Adding to i, where subtracting from the unsigned size could wrap round, also copes
    // with more whites than cells.
    for (size_t col = 0; col < s.columns.size() && col < s.whites.size(); ++col)
        for (size_t i = 0; i + static_cast<size_t>(s.whites[col]) < s.columns[col].size(); ++i)
            if (stage::Element* cell = s.columns[col][i].get()) taps.push_back(cell->name());
    return tapAll(c, taps);
}

// Each pair in a pen of its own; the odd cell left blank.
bool colourPairs(Courseware& c, const courseware::PairColourScreen& s) {
    Shown shown(c);
    std::vector<int> pens = s.pens.numbers();
    const int pairs = s.pairs;
    if (static_cast<int>(pens.size()) < pairs) return false;
    for (int p = 0; p < pairs; ++p) {
        // Pair p is made of cells 2p and 2p + 1, so pair 2 is b4 and b5.
        colourCells(c, "color" + std::to_string(pens[static_cast<size_t>(p)]),
                    {"b" + std::to_string(2 * p), "b" + std::to_string(2 * p + 1)});
        if (!shown.still()) return false;
    }
    return true;
}

// Every run in a pen that gives its frame (or, for a run that must avoid a frame, one that does
// not), then the tiles on their cells or the pieces on their targets.
bool colourRuns(Courseware& c, courseware::ColourPenScreen& s) {
    Shown shown(c);
    std::vector<int> pens = s.pens.numbers();
    // Runs, pens and prefix are copied because the taps below act on the screen that owns them.
    const std::vector<courseware::ColourCells::Run> runs = s.runs;
    const std::string prefix = s.cells.prefix();
    for (const auto& run : runs) {
        int pen = -1;
        for (int k : pens)
            if ((k + s.offset == run.frame) != run.other) {
                pen = k;
                break;
            }
        if (pen < 0) {
            if (!run.other && run.frame == 1) continue;  // the blank the cells open with
            return false;
        }
        std::vector<std::string> cells;
        for (int n = run.first; n <= run.last; ++n) cells.push_back(prefix + std::to_string(n));
        colourCells(c, "mcPen" + std::to_string(pen), cells);
        if (!shown.still()) return false;
    }
    if (s.fill && !layFill(c, *s.fill, s.rules)) return false;
    // Targets are held by handle and tested before each drag, since an earlier drag may have
    // removed one.
    std::vector<std::pair<std::string, stage::Handle<>>> moves;  // piece, target
    for (const auto& t : s.guoArr) moves.emplace_back(t.want, stage::Handle<>(t.on.cell()));
    for (const auto& [piece, target] : moves) {
        if (!target.get() || !c.el(piece)) return false;
        dragAlong(c, c.at(piece), target.get()->mapToWindow(QPointF(0, 0)));
        if (!shown.still()) return false;
    }
    // Checked at the end, after the tiles and pieces, so that it covers the state the screen is
    // left in.
    for (const auto& run : runs)
        if (!s.cells.holds(run)) return false;
    return true;
}

}  // namespace

// Lays the right answer on whatever screen is shown. False means no screen, a class not listed
// here, or a helper that could not finish; true says the gestures went through, not that the
// screen has judged the answer.
bool layRightAnswer(Courseware& c) {
    stage::Clip* root = c.screenRoot();
    if (!root || !root->scene()) return false;
    stage::Screen* screen = root->scene()->screen();
    // The first cast that fits decides, so a class derived from another in this list has to be
    // tested before its base.
    if (auto* s = dynamic_cast<courseware::TileFillScreen*>(screen)) return s->fill() && layFill(c, *s->fill(), s->rules());
    if (auto* s = dynamic_cast<courseware::CardScreen*>(screen)) return layCardsRight(c, s->cards(), s->rule());
    if (auto* s = dynamic_cast<courseware::CardPenScreen*>(screen)) {
        Shown shown(c);
        // The cards go first, and the screen is checked again before circleRight reads its groups,
        // since laying the last card may have moved on.
        return layCardsRight(c, s->cards(), s->rule()) && shown.still() && circleRight(c, *s);
    }
    if (dynamic_cast<courseware::RingScreen*>(screen)) return circleRings(c, root->scene()->def());
    if (auto* s = dynamic_cast<courseware::SwatchColourScreen*>(screen)) return colourSwatches(c, *s);
    if (auto* s = dynamic_cast<courseware::LineMatchScreen*>(screen)) return joinPairs(c, *s);
    if (auto* s = dynamic_cast<courseware::DotPathScreen*>(screen)) return walkPath(c, *s);
    if (auto* s = dynamic_cast<courseware::SortingScreen*>(screen)) return sortPieces(c, *s);
    if (auto* s = dynamic_cast<courseware::BarChartScreen*>(screen)) return tintBars(c, *s);
    if (auto* s = dynamic_cast<courseware::PairColourScreen*>(screen)) return colourPairs(c, *s);
    if (auto* s = dynamic_cast<courseware::ColourPenScreen*>(screen)) return colourRuns(c, *s);
    return false;
}

}  // namespace testing_support
