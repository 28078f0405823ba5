#include "screens/games/matching.h"

#include "screens/common/glow.h"
#include "screens/games/linelayer.h"

namespace courseware {

namespace {
constexpr double kLineWidth = 2;
}  // namespace

stage::DataSchema LineMatchScreen::schema() {
    stage::DataSchema d = frameSchema();
    d.line("pairs").arg(stage::ValueSpec::integer(1, 20)).requireArgs(1);
    return d;
}

void LineMatchScreen::setup() {
    const stage::Node& pairs = data("pairs");
    N = dataArgInt(pairs, 0, 0);
    if (N <= 0) problem(pairs.line, "a line matching screen needs 'pairs N'");
    frame.wire([this] { restartF(); }, [this] { daF(); });
    // The line layers, above every placed element: spm1..spmN, then spn1..spnN.
    for (int c : {MC, NC})
        for (int k = 1; k <= N; ++k)
            layers_[c].push_back(addLineLayer(*this, std::string(c == MC ? "spm" : "spn") + std::to_string(k)));
    Allline.clear();
    flagID = 0;
    isdui.assign(static_cast<size_t>(N) + 1, false);
    for (int c : {MC, NC})
        for (int k = 1; k <= N; ++k) {
            stage::Element& e = need(prefix(c) + std::to_string(k));
            items_[c].push_back(&e);
            onClick(e, [this, c, k](stage::Element&) { itemF(c, k); });
        }
}

stage::Element& LineMatchScreen::item(End e) const { return *items_[e.column][static_cast<size_t>(e.number - 1)]; }

stage::Ink& LineMatchScreen::layer(End e) const { return *layers_[e.column][static_cast<size_t>(e.number - 1)]; }

void LineMatchScreen::removeGlowFromAll() {
    for (int c : {MC, NC})
        for (stage::Element* e : items_[c]) takeGlowOff(*e);
}

void LineMatchScreen::itemF(int column, int k) {
    removeGlowFromAll();
    num(column) = k;
    flagID = column + 1;
    if (!sleep_[column]) sleep_[1 - column] = true;
    panduan();
}

void LineMatchScreen::panduan() {
    int col = flagID - 1, other = 1 - col;
    End clicked{col, num(col)};
    if (!sleep_[col]) {
        // Start: the clicked item becomes the pending end (in place of another of its column).
        putGlowMark(item(clicked));
        checkFun1();
        stage::Ink& l = layer(clicked);
        l.lineStyle(kLineWidth, kLineRed);
        l.moveTo(lineEnd(item(clicked), l));
        return;
    }
    // Finish: the pending end lies in the other column; the line is drawn into its layer.
    End pending{other, num(other)};
    stage::Ink& l = layer(pending);
    l.lineTo(lineEnd(item(clicked), l));
    sleep_[MC] = sleep_[NC] = false;
    checkFun1();  // the clicked item's older line (the new one is not recorded yet)
    Allline.push_back({pending, clicked});
    isdui[static_cast<size_t>(clicked.number)] = pending.number == clicked.number;
}

void LineMatchScreen::checkFun1() {
    int col = flagID - 1;
    End clicked{col, num(col)};
    for (auto it = Allline.begin(); it != Allline.end(); ++it) {
        if (!(it->start == clicked) && !(it->end == clicked)) continue;
        if (col == MC) debug("aa");
        layer(it->start).clear();
        isdui[static_cast<size_t>(it->end.number)] = false;
        Allline.erase(it);
        return;
    }
}

bool LineMatchScreen::allRight() const {
    if (N <= 0) return false;
    for (int k = 1; k <= N; ++k)
        if (!isdui[static_cast<size_t>(k)]) return false;
    return true;
}

void LineMatchScreen::daF() {
    check.judge([this] { return allRight(); });
}

void LineMatchScreen::restartF() {
    Allline.clear();
    for (int c : {MC, NC})
        for (auto& l : layers_[c]) l->clear();
    isdui.assign(isdui.size(), false);
    sleep_[MC] = sleep_[NC] = false;
    removeGlowFromAll();
}

stage::Element* LineMatchScreen::pendingEnd() const {
    if (sleep_[NC] && mcNum > 0) return &item({MC, mcNum});
    if (sleep_[MC] && ncNum > 0) return &item({NC, ncNum});
    return nullptr;
}

}  // namespace courseware
