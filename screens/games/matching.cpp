/*
 * Joins items of two columns by lines and judges whether equal numbers are joined. A first click
 * starts a line and a click in the other column finishes it; finishes_ says for each column
 * whether a click there would finish. lines_ holds the finished lines, at most one per item, and
 * rightAt_ follows them, so the answer only has to read its flags.
 */
#include "screens/games/matching.h"

#include "screens/common/glow.h"
#include "screens/games/dataline.h"
#include "screens/games/linelayer.h"

namespace courseware {

namespace {
constexpr double kLineWidth = 2;
}  // namespace

const stage::Schema<LineMatchData>& LineMatchScreen::schema() {
    static const stage::Schema<LineMatchData> schema = [] {
        auto s = CommonFrame::framed<LineMatchData>();
        s.line("pairs").arg(&LineMatchData::pairs, value::integer(1, 20), stage::required).at(&LineMatchData::at);
        return s;
    }();
    return schema;
}

void LineMatchScreen::setup() {
    data_ = read(schema());
    const int n = data_.pairs;
    if (!data_.at) problem(lineOf(*this, data_.at), "a line matching screen needs 'pairs N'");
    frame_.wire([this] { onRestart(); }, [this] { onAnswer(); });
    // The line layers, above every placed element: spm1..spmN, then spn1..spnN.
    for (int c : {MC, NC})
        for (int k = 1; k <= n; ++k)
            layers_[c].push_back(addLineLayer(*this, std::string(c == MC ? "spm" : "spn") + std::to_string(k)));
    lines_.clear();
    lastColumn_ = MC;
    // Indexed by the item numbers from 1, so entry 0 stays unused.
    rightAt_.assign(static_cast<size_t>(n) + 1, false);
    for (int c : {MC, NC})
        for (int k = 1; k <= n; ++k) {
            stage::Element& e = need(prefix(c) + std::to_string(k));
            items_[c].push_back(&e);
            onClick(e, [this, c, k](stage::Element&) { onItemClicked(c, k); });
        }
}

stage::Element& LineMatchScreen::item(End e) const { return *items_[e.column][static_cast<size_t>(e.number - 1)]; }

stage::Ink& LineMatchScreen::layer(End e) const { return *layers_[e.column][static_cast<size_t>(e.number - 1)]; }

void LineMatchScreen::removeGlowFromAll() {
    for (int c : {MC, NC})
        for (stage::Element* e : items_[c]) takeGlowOff(*e);
}

void LineMatchScreen::onItemClicked(int column, int k) {
    removeGlowFromAll();
    lastClicked_[column] = k;
    lastColumn_ = column;
    // From rest, a click on item 2 of MC sets the flag of NC, so item 3 of NC would finish the
    // line. Another click in MC first just moves the start.
    if (!finishes_[column]) finishes_[1 - column] = true;
    startOrFinishLine();
}

void LineMatchScreen::startOrFinishLine() {
    int col = lastColumn_, other = 1 - col;
    End clicked{col, lastClicked_[col]};
    if (!finishes_[col]) {
        // Start: the clicked item becomes the pending end (in place of another of its column).
        putGlowMark(item(clicked));
        removeLineAtClicked();
        stage::Ink& l = layer(clicked);
        l.lineStyle(kLineWidth, kLineRed);
        l.moveTo(lineEnd(item(clicked), l));
        return;
    }
    // Finish: the pending end lies in the other column; the line is drawn into its layer.
    End pending{other, lastClicked_[other]};
    stage::Ink& l = layer(pending);
    l.lineTo(lineEnd(item(clicked), l));
    finishes_[MC] = finishes_[NC] = false;
    // Removal must come before the new line is recorded and its flag set: it would otherwise find
    // the new line, or clear the flag that line has just earned.
    removeLineAtClicked();  // the clicked item's older line (the new one is not recorded yet)
    lines_.push_back({pending, clicked});
    rightAt_[static_cast<size_t>(clicked.number)] = pending.number == clicked.number;
}

// Stopping at the first match is enough, as an item is on one line at most. The drawing is cleared
// in the layer of the line's start, which need not be the clicked item.
void LineMatchScreen::removeLineAtClicked() {
    int col = lastColumn_;
    End clicked{col, lastClicked_[col]};
    for (auto it = lines_.begin(); it != lines_.end(); ++it) {
        if (!(it->start == clicked) && !(it->end == clicked)) continue;
        if (col == MC) debug("aa");
        layer(it->start).clear();
        rightAt_[static_cast<size_t>(it->end.number)] = false;
        lines_.erase(it);
        return;
    }
}

// A screen without pairs is not right, though the loop would find nothing wrong.
bool LineMatchScreen::allRight() const {
    if (data_.pairs <= 0) return false;
    for (int k = 1; k <= data_.pairs; ++k)
        if (!rightAt_[static_cast<size_t>(k)]) return false;
    return true;
}

void LineMatchScreen::onAnswer() {
    check_.judge([this] { return allRight(); });
}

// All layers are cleared, not just those of recorded lines, because a started line is not yet in
// lines_. lastClicked_ may stay, as the cleared flags keep old values from being used.
void LineMatchScreen::onRestart() {
    lines_.clear();
    for (int c : {MC, NC})
        for (auto& l : layers_[c]) l->clear();
    rightAt_.assign(rightAt_.size(), false);
    finishes_[MC] = finishes_[NC] = false;
    removeGlowFromAll();
}

// A set flag for one column means that the pending end lies in the other.
stage::Element* LineMatchScreen::pendingEnd() const {
    if (finishes_[NC] && lastClicked_[MC] > 0) return &item({MC, lastClicked_[MC]});
    if (finishes_[MC] && lastClicked_[NC] > 0) return &item({NC, lastClicked_[NC]});
    return nullptr;
}

}  // namespace courseware
