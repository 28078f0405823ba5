/*
 * Runs three colouring exercises that share one pattern: setup reads the data and wires the cells,
 * clicks change the cells, and the answer button compares the cells with the data. The bar chart
 * colours by tint and counts the cells left white in each column. The other two colour by frame,
 * with frame 1 as blank: one compares each cell with a key, the other wants pairs of equal colour
 * and one cell left blank. No separate record of the colouring is kept, so judging reads the cells
 * themselves.
 */
#include "screens/pens/colouring.h"

#include <set>

namespace courseware {

// ---- Bar chart --------------------------------------------------------------------------------

BarChartScreen::BarChartScreen(stage::SceneInstance& s) : BaseScreen(s), frame_(*this), check_(*this), swatches_(*this) {}

const stage::Schema<BarChartData>& BarChartScreen::schema() {
    using D = BarChartData;
    return framedOnce<D>([](stage::Schema<D>& s) {
        s.line("tints").arg(&D::tints, value::numberList(13, 0, 0xFFFFFF), stage::required).at(&D::tintsAt);
        s.line("columns")
            .arg(&D::columns, value::integer(1, 12), stage::required)
            .prop("cells", &D::cellsPerColumn, value::integer(1, 48), stage::required);
        // The limits 12 and 48 repeat those of columns and cells above; change them together.
        s.line("whites").arg(&D::whites, value::numberList(12, 0, 48), stage::required).at(&D::whitesAt);
    });
}

// The colour goes into the offsets while its multipliers are 0, so the result does not depend on
// the cell's own colour. For example, 0xFF8000 gives offsets 255, 128 and 0.
stage::Tint BarChartScreen::tintOf(unsigned rgb) {
    stage::Tint t;
    t.rm = t.gm = t.bm = 0;
    t.am = 1;
    t.ro = (rgb >> 16) & 0xFF;
    t.go = (rgb >> 8) & 0xFF;
    t.bo = rgb & 0xFF;
    t.ao = 0;
    return t;
}

void BarChartScreen::setup() {
    data_ = read(schema());
    for (int rgb : data_.tints) tints_.push_back(tintOf(static_cast<unsigned>(rgb)));
    // The last tint serves as white throughout this screen, so the list must never stay empty:
    // tints_.back() is used below and in judging and restarting.
    if (tints_.empty()) {
        problem(data_.tintsAt.line, "the bar chart needs its colours: tints \"0xFF0000 ... 0xFFFFFF\"");
        tints_.push_back(tintOf(0xFFFFFF));
    }
    chosen_ = static_cast<int>(tints_.size()) - 1;  // white, in effect only once a swatch is chosen
    const int columnCount = data_.columns, perColumn = data_.cellsPerColumn;
    // Judging compares whole lists, so with a different number of entries no colouring could be
    // right.
    if (static_cast<int>(data_.whites.size()) != columnCount)
        problem(data_.whitesAt.line, "the bar chart has " + std::to_string(columnCount) + " columns but " +
                                         std::to_string(data_.whites.size()) + " white counts");

    frame_.wire([this] { onRestart(); }, [this] { check_.judge([this] { return countWhites(); }); });
    swatches_.add("btnC", static_cast<int>(tints_.size()));
    swatches_.wire([this](int k) { onSwatchChosen(k); });
    columns_.assign(static_cast<size_t>(columnCount), {});
    for (int c = 0; c < columnCount; ++c)
        for (int i = 0; i < perColumn; ++i) {
            // Cells are numbered column after column from 0: with 10 cells per column, cell 3 of
            // column 2 is btnA23.
            stage::Element& cell = need("btnA" + std::to_string(c * perColumn + i));
            columns_[static_cast<size_t>(c)].emplace_back(&cell);
            all_.emplace_back(&cell);
            // The white has to be set explicitly, because a cell without a tint is not counted as
            // white.
            cell.setTint(tints_.back());
            onClick(cell, [this](stage::Element& e) { onCellClicked(e); });
        }
}

void BarChartScreen::onSwatchChosen(int k) {
    chosen_ = k;
    anyChosen_ = true;
}

// Until a swatch has been clicked, a click on a cell does nothing.
void BarChartScreen::onCellClicked(stage::Element& cell) {
    if (anyChosen_ && chosen_ >= 0 && chosen_ < static_cast<int>(tints_.size()))
        cell.setTint(tints_[static_cast<size_t>(chosen_)]);
}

// White means an exact match with the last tint in all eight values, so an earlier entry with the
// same colour would count as white too.
bool BarChartScreen::isWhite(const stage::Element& cell) const {
    const auto& t = cell.tint();
    const stage::Tint& w = tints_.back();
    return t && t->rm == w.rm && t->gm == w.gm && t->bm == w.bm && t->am == w.am && t->ro == w.ro && t->go == w.go &&
           t->bo == w.bo && t->ao == w.ao;
}

// Counts the white cells per column, in column order, and is right only if every count equals its
// entry in the data. Which cells of a column are white does not matter.
bool BarChartScreen::countWhites() {
    check_.disable();
    std::vector<int> counts(columns_.size(), 0);
    for (size_t c = 0; c < columns_.size(); ++c)
        for (const auto& h : columns_[c])
            if (stage::Element* cell = h.get(); cell && isWhite(*cell)) ++counts[c];
    std::string line;
    for (int n : counts) line += (line.empty() ? "" : " ") + std::to_string(n);
    debug(line);
    return counts == data_.whites;
}

// Only the cells are reset; the chosen colour stays in force for the next click.
void BarChartScreen::onRestart() {
    for (const auto& h : all_)
        if (stage::Element* cell = h.get()) cell->setTint(tints_.back());
}

// ---- Swatch colouring -------------------------------------------------------------------------

SwatchColourScreen::SwatchColourScreen(stage::SceneInstance& s)
    : BaseScreen(s), frame_(*this), check_(*this), swatches_(*this), cells_(*this) {}

const stage::Schema<SwatchColourData>& SwatchColourScreen::schema() {
    using D = SwatchColourData;
    return framedOnce<D>([](stage::Schema<D>& s) {
        countLine(s, "swatches", &D::swatches, 9);
        s.line("key").arg(&D::key, value::numberList(99, 1, 99), stage::required).at(&D::keyAt);
    });
}

void SwatchColourScreen::setup() {
    data_ = read(schema());
    const int count = data_.swatches;
    colour_ = 0;
    frame_.wire([this] { onRestart(); }, [this] { check_.judge([this] { return judgeCells(); }); });
    swatches_.add("color", count);
    swatches_.wire([this](int c) { colour_ = c; });  // colorChoose
    cells_.add("btn", 0, static_cast<int>(data_.key.size()));
    // Frame 1 is the blank and swatch c gives frame c + 2, so 5 swatches, numbered 0 to 4, need 6
    // frames.
    cells_.requireFrames(count + 1);
    cells_.wire([this](int, stage::Clip& cell) { onCellClicked(cell); });
    if (data_.key.empty()) problem(data_.keyAt.line, "the screen needs the frame of each cell: key \"2 6 3 5 4\"");
    refuseUnmeetable();
}

// Refuses data that no colouring could satisfy or that leaves cells out of the key. With 5
// swatches a key entry must lie from 2 to 6; an entry of 1 would ask for a blank cell, which no
// swatch gives.
void SwatchColourScreen::refuseUnmeetable() const {
    const int line = data_.keyAt.line, count = data_.swatches;
    const std::vector<int>& key = data_.key;
    std::vector<std::string> named;
    for (int i = 0; i < count; ++i) named.push_back("color" + std::to_string(i));
    for (size_t i = 0; i < key.size(); ++i) named.push_back("btn" + std::to_string(i));
    refuseMissing(line, named);
    // Swatch c sends a cell to frame c + 2.
    for (int f : key)
        if (f < 2 || f > count + 1)
            refuse(line, "the key entry " + std::to_string(f) + " is a frame that no swatch gives (the " +
                             std::to_string(count) + " swatches give 2 to " + std::to_string(count + 1) + ")");
    // Counts on from the end of the key until a number is missing, so a cell beyond a gap in the
    // numbering is not noticed.
    size_t cellsShown = key.size();
    while (has("btn" + std::to_string(cellsShown))) ++cellsShown;
    if (cellsShown > key.size())
        refuse(line, "the key gives " + std::to_string(key.size()) + " cells, and the scene has " +
                         std::to_string(cellsShown) + " (btn0 to btn" + std::to_string(cellsShown - 1) +
                         "): the others never take a colour");
}

// The colour starts at 0, so a click before any swatch is chosen gives frame 2.
void SwatchColourScreen::onCellClicked(stage::Clip& cell) { cell.gotoAndStop(colour_ + 2); }

bool SwatchColourScreen::judgeCells() {
    for (int n = 0; n < static_cast<int>(data_.key.size()); ++n)
        if (cells_.frameOf(n) != data_.key[static_cast<size_t>(n)]) return false;
    return true;
}

void SwatchColourScreen::onRestart() {
    colour_ = 0;
    cells_.blank();
    swatches_.clear();
}

// ---- Pair colouring ---------------------------------------------------------------------------

PairColourScreen::PairColourScreen(stage::SceneInstance& s)
    : BaseScreen(s), frame_(*this), check_(*this), pens_(*this), cells_(*this) {}

const stage::Schema<PairColourData>& PairColourScreen::schema() {
    using D = PairColourData;
    return framedOnce<D>([](stage::Schema<D>& s) {
        countLine(s, "pens", &D::pens, 9);
        countLine(s, "pairs", &D::pairs, 9);
    });
}

void PairColourScreen::setup() {
    data_ = read(schema());
    const int penCount = data_.pens;
    frame_.wire([this] { onRestart(); }, [this] { check_.judge([this] { return judgePairs(); }); });
    addPens(*this, pens_, "color", 0, penCount);
    // Pen k shows its colour on frame k + 1. The kind is checked first because only a clip may be
    // cast and sent to a frame.
    for (int k = 0; k < penCount; ++k)
        if (stage::Element* p = pens_.pen(k); p && p->kind() == stage::Element::Kind::Clip)
            static_cast<stage::Clip*>(p)->gotoAndStop(k + 1);
    pens_.wire([this](int k) { onPenPicked(k); });
    // Two cells for each pair and one more: 3 pairs use b0 to b6, and b6 is the cell that must
    // stay blank.
    cells_.add("b", 0, 2 * data_.pairs + 1);
    cells_.requireFrames(penCount + 1);
    cells_.wire([this](int, stage::Clip& cell) { onCellClicked(cell); });
    onClick(need("penBoard"), [this](stage::Element&) { onTrayClicked(); });
}

// The colour is read from the pen's own frame; a pen that is not a clip falls back to k + 1, the
// frame setup would have given it.
void PairColourScreen::onPenPicked(int k) {
    pens_.pick(k);
    stage::Element* p = pens_.pen(k);
    penFrame_ = p && p->kind() == stage::Element::Kind::Clip ? static_cast<stage::Clip*>(p)->currentFrame() : k + 1;
}

void PairColourScreen::onTrayClicked() { pens_.putDown(); }

// The extra 1 skips the blank frame, so pen 0 on frame 1 colours a cell with frame 2.
void PairColourScreen::onCellClicked(stage::Clip& cell) {
    if (pens_.inHand()) cell.gotoAndStop(penFrame_ + 1);
}

// Right when the last cell is blank, the first cells of the pairs (b0, b2 and so on) are coloured
// and all different, and each second cell matches its first. With 2 pairs, frames 3 3 5 5 1 are
// right, while 3 3 3 3 1 are wrong because both pairs share a colour. It therefore takes at least
// as many pens as pairs.
bool PairColourScreen::judgePairs() {
    const int pairs = data_.pairs;
    bool right = false;
    int odd = 2 * pairs;
    for (int p = 0; p < pairs; ++p) {
        if (cells_.frameOf(odd) != 1) return false;
        std::set<int> leaders;
        for (int q = 0; q < pairs; ++q) {
            int f = cells_.frameOf(2 * q);
            if (f == 1) return false;
            leaders.insert(f);
        }
        // The set drops repeats, so it is smaller than the number of pairs as soon as two pairs
        // share a colour.
        if (static_cast<int>(leaders.size()) != pairs) return false;
        if (cells_.frameOf(2 * p + 1) != cells_.frameOf(2 * p)) return false;
        right = true;
    }
    return right;
}

// Blanks the cells without putting down the pen in hand.
void PairColourScreen::onRestart() { cells_.blank(); }

}  // namespace courseware
