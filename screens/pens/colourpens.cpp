/*
 * Lets a pen in hand recolour cells by sending each clicked clip to a frame, and judges the
 * colours together with a second task, tile copies or dragged pieces. setup() reads the scene's
 * data into runs, rules and targets; after that, clicks and releases change only the cells, copies
 * and piles. The check keeps no score: it works out both answers anew from that state. Restart
 * resets the play but leaves the runs, rules and targets as they were read.
 */
#include "screens/pens/colourpens.h"

#include <algorithm>

namespace courseware {

ColourPenScreen::ColourPenScreen(stage::SceneInstance& s)
    : BaseScreen(s), frame_(*this), check_(*this), pens_(*this), cells_(*this), pieces_(*this) {}

const stage::Schema<ColourPenData>& ColourPenScreen::schema() {
    using D = ColourPenData;
    return framedOnce<D>([](stage::Schema<D>& s) {
        using P = D::Pens;
        using C = D::Colours;
        using R = D::RunLine;
        using Pc = D::PiecesLine;
        using T = D::TargetLine;
        s.line("pens", &D::pens)
            .arg(&P::count, value::integer(1, 9), stage::required)
            .prop("restart", &P::atRestart,
                  value::choice<PenSet::AtRestart>({{"keep", PenSet::AtRestart::Keep}, {"home", PenSet::AtRestart::Home}}),
                  PenSet::AtRestart::Keep);
        s.line("colours", &D::colours)
            .prop("prefix", &C::prefix, value::word(), "s")
            .prop("from", &C::from, value::integer(0, 999), 0)
            .prop("count", &C::count, value::integer(1, 999), stage::required)
            .prop("offset", &C::offset, value::integer(0, 9), 0);
        // Neither `frame` nor `not` is required here, since either may stand alone; readRuns()
        // refuses a line with both or with neither.
        s.lines("run", &D::runs)
            .arg(&R::cells, value::span(0, 999), stage::required)
            .prop("frame", &R::frame, value::integer(1, 99))
            .prop("not", &R::other, value::integer(1, 99))
            .at(&R::at);
        s.line("pieces", &D::pieces)
            .prop("prefix", &Pc::prefix, value::word(), "a")
            .prop("from", &Pc::from, value::integer(0, 999), 1)
            .prop("count", &Pc::count, value::integer(1, 99), stage::required)
            .at(&Pc::at);
        s.lines("target", &D::targets)
            .arg(&T::target, value::word(), stage::required)
            .prop("piece", &T::piece, value::word(), stage::required)
            .at(&T::at);
        s.with(TileFillData::schema()).with(TileFillData::rulesSchema());
    });
}

void ColourPenScreen::setup() {
    data_ = read(schema());
    const int penCount = data_.pens.count;
    const ColourPenData::Colours& c = data_.colours;
    frame_.wire([this] { onRestart(); }, [this] {
        check_.judge([this] {
            // Both parts are judged at every check, the colours first.
            bool colours = judgeRuns();
            // Called on its own line because `judgeRuns() && judgeOther()` would skip the second
            // part after a wrong colour.
            bool other = judgeOther();
            return colours && other;
        });
    });

    addPens(*this, pens_, "mcPen", 1, penCount);
    pens_.wire([this](int k) { onPenPicked(k); });
    cells_.add(c.prefix, c.from, c.count);
    // The highest frame a pen can send a cell to: 3 pens with offset 1 give frames 2 to 4, so each
    // cell needs 4.
    cells_.requireFrames(penCount + c.offset);
    cells_.wire([this](int, stage::Clip& cell) { onCellClicked(cell); });
    // Must follow cells_.add(), because each run is checked against the cells added there.
    readRuns();
    if (runs_.empty()) problem("the screen judges no colour run");

    // The tiles line decides whether there is a fill-in. Without it fill_ stays null, which
    // judgeOther() and onRestart() allow for.
    if (read(TileFillData::schema()).tiles.at) {
        fill_ = std::make_unique<TileFill>(*this, TileFillData::params(*this));
        rules_ = TileFillData::readRules(*this, *fill_);
        fill_->setup();
        TileFillData::refuseUnmeetable(*this, *fill_, rules_);
    }
    if (data_.pieces) readPieces();
    // Target lines count only beside a `pieces` line, as readPieces() alone fills targets_. A
    // screen may have both tasks, and then both must be right.
    if (!fill_ && targets_.empty()) problem("the screen has neither answer cells nor pieces on targets");
}

// The runs of the `run` lines: `run 0-18 frame=2`, `run 24-34 frame=1`, `run 0-23 not=1`.
void ColourPenScreen::readRuns() {
    for (const ColourPenData::RunLine& line : data_.runs) {
        // Equal means both given or both absent; past this test exactly one holds a value, which
        // the choice of r.frame below relies on.
        if (line.frame.has_value() == line.other.has_value()) {
            problem(line.at.line, "a run takes frame=N (every cell shows N) or not=N (no cell shows N)");
            continue;
        }
        ColourCells::Run r;
        r.first = line.cells.value.from;
        r.last = line.cells.value.to;
        r.other = line.other.has_value();
        r.frame = r.other ? *line.other : *line.frame;
        // The cells are numbered without gaps, so testing the two ends covers the run: with from=0
        // and count=54 the last cell is 53, and a run 0-54 is refused.
        if (!cells_.cell(r.first) || !cells_.cell(r.last)) {
            problem(line.at.line, "the run " + line.cells.text + " goes beyond the colour cells " + cells_.prefix() +
                                      std::to_string(cells_.from()) + ".." + cells_.prefix() +
                                      std::to_string(cells_.from() + cells_.count() - 1));
            continue;
        }
        runs_.push_back(r);
    }
}

void ColourPenScreen::readPieces() {
    const ColourPenData::PiecesLine& pc = *data_.pieces;
    std::vector<std::string> names;
    for (int i = 0; i < pc.count; ++i) names.push_back(pc.prefix + std::to_string(pc.from + i));
    refuseMissing(pc.at.line, names);
    for (stage::Element* e : needAll(pc.prefix, pc.from, pc.count)) pieces_.add(*e);
    pieces_.wire({}, [this](stage::Element& e) { onPieceReleased(e); });
    for (const ColourPenData::TargetLine& line : data_.targets) {
        refuseMissing(line.at.line, {line.target});
        // judgeOther() compares names, so a wanted piece outside this list could never be matched
        // and the screen could not be solved.
        if (std::find(names.begin(), names.end(), line.piece) == names.end())
            refuse(line.at.line, "the target " + line.target + " wants the piece '" + line.piece + "', which is none of the " +
                                     (names.empty() ? std::string("pieces (there are none)")
                                                    : "pieces " + names.front() + " to " + names.back()));
        targets_.push_back({CellPile(&need(line.target), CellPile::Label::None), line.piece});
    }
}

void ColourPenScreen::onPenPicked(int k) { pens_.pick(k); }

void ColourPenScreen::onCellClicked(stage::Clip& cell) {
    // Pen 2 with offset 1 shows frame 3. Without a pen in hand the click leaves the cell's colour
    // alone.
    if (pens_.inHand()) cell.gotoAndStop(pens_.chosen() + data_.colours.offset);
}

// Works in two passes, first laying the piece on targets, then lifting. A piece dragged from one
// target to another is still in the first one's pile after the first pass, and the second takes it
// out.
void ColourPenScreen::onPieceReleased(stage::Element& piece) {
    // Every target is tried (no stop at the first hit): the piece snaps to each whose origin its
    // box holds, and lies on that target.
    for (Target& t : targets_) {
        stage::Element* target = t.on.cell();
        // The snap moves the piece, so the next target is tested against its new position and the
        // order of the target lines can matter.
        if (target && hits(DropRule::ItemBox, piece, *target)) {
            snapTo(piece, *target);
            t.on.lay(piece);
        }
    }
    // A piece that no longer overlaps a target it lay on leaves it.
    for (Target& t : targets_) {
        stage::Element* target = t.on.cell();
        if (!target) continue;
        for (stage::Element* on : t.on.lying())
            if (!overlaps(*on, *target)) t.on.lift(*on);
    }
}

// With no runs this would be true for any colouring, which is why setup() reports a screen without
// them.
bool ColourPenScreen::judgeRuns() {
    for (const auto& r : runs_)
        if (!cells_.holds(r)) return false;
    return true;
}

// Starts from true so that a screen with targets alone depends on them alone. A wrong fill-in
// stays wrong even when every target holds its piece.
bool ColourPenScreen::judgeOther() {
    bool right = true;
    if (fill_) right = TileFillData::judge(*fill_, rules_);
    // Every target is judged at every check: an empty target is wrong.
    for (const Target& t : targets_) {
        // Only the top piece counts: the wanted one lying beneath another is a wrong answer.
        stage::Element* on = t.on.top();
        if (!on || on->name() != t.want) return false;
    }
    return right;
}

void ColourPenScreen::onRestart() {
    if (fill_) fill_->restart();
    cells_.blank();
    pens_.restart(data_.pens.atRestart);
    pieces_.home();
    // Sending the pieces home does not go through onPieceReleased(), where they are lifted, so the
    // piles are emptied here; otherwise the check would still find the pieces on their targets.
    for (Target& t : targets_) t.on.clear();
}

}  // namespace courseware
