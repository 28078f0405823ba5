/*
 * Runs a screen whose play buttons start timeline clips that enlarge and shrink the tiles beside
 * them, and defines the clip kind behind those timelines. HighlightClip::attach parses a clip's
 * text into a table of actions and hooks them to its frames; the screen's setup expects that to be
 * done and reads the table to check each name against its own elements. After that the two sides
 * meet only through frame moves: the screen sends a clip to a frame, and arriving there runs the
 * actions that scale the parent's children.
 */
#include "screens/presentation/highlight.h"

#include <set>

#include "screens/presentation/controls.h"

namespace courseware {

const stage::Schema<HighlightData>& HighlightScreen::schema() {
    static const stage::Schema<HighlightData> schema = [] {
        using D = HighlightData;
        auto s = CommonFrame::framed<D>();
        presentation::numberedLine(s.line("tiles", &D::tiles), "btn");
        presentation::numberedLine(s.line("players", &D::players), "btnA")
            .prop("clips", &D::Players::clips, value::word(), "mc");
        return s;
    }();
    return schema;
}

void HighlightScreen::setup() {
    const HighlightData d = read(schema());
    tiles_ = presentation::numbered(d.tiles.prefix, 0, d.tiles.count);
    playerPrefix_ = d.players.prefix;
    players_ = presentation::numbered(playerPrefix_, 0, d.players.count);
    // Uses the play buttons' count, so buttons and clips pair by index: with count=3 and clips=mc,
    // btnA2 goes with mc2.
    clips_ = presentation::numbered(d.players.clips, 0, d.players.count);
    if (tiles_.empty() || players_.empty())
        problem("the screen needs tiles and play buttons");
    // Every element a highlight clip's actions name must stand beside it.
    for (const auto& c : clips_) {
        stage::Clip& clip = needClip(c);
        auto* h = dynamic_cast<HighlightClip*>(clip.behavior.get());
        if (!h) {
            // A clip without a symbol is passed over quietly, since attach gives it no behavior
            // either; only a symbol of another kind is a problem.
            if (clip.symbol()) problem("the clip '" + c + "' is not a highlight clip");
            continue;
        }
        // A set, so a name used on many frames is reported once per clip. Only One actions add to
        // it: an All action's name is just the word "all", and the tiles it covers are in the set
        // from the start.
        std::set<std::string> names(h->tiles().begin(), h->tiles().end());
        for (const auto& [frame, acts] : h->table())
            for (const auto& a : acts)
                if (a.kind == HighlightClip::Act::Kind::One) names.insert(a.name);
        for (const auto& n : names)
            if (!has(n)) problem("the highlight clip '" + c + "' names '" + n +
                               "', which is not on the screen");
    }

    frame_.wire([this] { onRestart(); });
    for (const auto& name : players_) onClick(need(name), [this](stage::Element& b) { onPlayButton(b); });
    for (const auto& name : tiles_) onClick(need(name), [this](stage::Element& b) { onTileClicked(b); });
}

void HighlightScreen::onPlayButton(stage::Element& player) {
    const int n = numberAfter(player.name(), playerPrefix_.size());
    if (n < 0 || n >= static_cast<int>(clips_.size())) return;
    // Every clip goes back before the chosen one starts, so that a frame 1 action such as "all 1"
    // cannot undo a size the chosen clip has just set.
    for (const auto& c : clips_) needClip(c).gotoAndStop(1);
    needClip(clips_[static_cast<size_t>(n)]).gotoAndPlay(2);
}

void HighlightScreen::onTileClicked(stage::Element& tile) {
    // The kind is tested before the cast; a tile that is not a clip ignores the click.
    if (tile.kind() == stage::Element::Kind::Clip) static_cast<stage::Clip&>(tile).gotoAndStop(2);
}

void HighlightScreen::onRestart() {
    for (const auto& t : tiles_) needClip(t).gotoAndStop(1);
    for (const auto& c : clips_) needClip(c).gotoAndStop(1);
}

// ---- The highlight clip ------------------------------------------------------------------------

void HighlightClip::setTileScale(const std::string& name, double s) const {
    // The element is looked up by name at each call, and a missing one costs only a debug message.
    // symbol() needs no test here because attach builds no HighlightClip for a clip without one.
    stage::Element* parent = clip_.parent();
    stage::Element* e = parent ? parent->child(name) : nullptr;
    if (!e) {
        if (clip_.scene())
            clip_.scene()->debug(clip_.symbol()->sourceFile + ": the highlight clip '" + clip_.symbol()->name +
                                "' finds no element '" + name + "' beside it");
        return;
    }
    e->setScale(s);
}

const stage::Schema<HighlightClipData>& HighlightClip::schema() {
    static const stage::Schema<HighlightClipData> schema = [] {
        using D = HighlightClipData;
        using Run = presentation::Numbered;
        stage::Schema<D> s;
        // The count defaults to 0, which leaves "all" with no tile to act on; actions that name an
        // element do not depend on it.
        s.line("tiles", &D::tiles)
            .prop("prefix", &Run::prefix, value::word(), "btn")
            .prop("count", &Run::count,
                  value::integer(0, kMaxTiles).says("a highlight clip has 0 to " + std::to_string(kMaxTiles) + " tiles"), 0);
        s.lines("at", &D::actions)
            .arg(&D::Actions::frame, value::integer(1, kMaxFrame), stage::required)
            .arg(&D::Actions::text, value::text(), stage::required)
            .argsSay("'at' takes a frame (1 to " + std::to_string(kMaxFrame) + ") and its actions")
            .at(&D::Actions::at);
        return s;
    }();
    return schema;
}

// What does not fit the clip kind's schema is told as the clip is bound (stage::Registry).
void HighlightClip::attach(stage::Clip& c) {
    if (!c.symbol()) return;
    auto h = std::make_unique<HighlightClip>(c);
    const stage::SymbolDef& sym = *c.symbol();
    auto report = [&](int line, const std::string& what) {
        if (c.scene()) c.scene()->debug(sym.sourceFile + ":" + std::to_string(line) + ": " + what);
    };
    const HighlightClipData d = HighlightClip::schema().read(sym.data);
    h->all_ = presentation::numbered(d.tiles.prefix, 0, d.tiles.count);
    for (const auto& line : d.actions) {
        std::vector<HighlightClip::Act> acts;
        const std::string& text = line.text;
        size_t i = 0;
        // With <=, empty text or a closing ';' yields one more empty piece, which is skipped
        // below. "stop; all 1" has 11 characters: "stop" leaves i at 5, "all 1" leaves it at 12,
        // and the loop ends.
        while (i <= text.size()) {
            size_t j = text.find(';', i);
            if (j == std::string::npos) j = text.size();
            std::vector<std::string> w = BaseScreen::words(text.substr(i, j - i));
            i = j + 1;
            if (w.empty()) continue;
            HighlightClip::Act a;
            if (w.size() == 1 && w[0] == "stop") {
                a.kind = HighlightClip::Act::Kind::Stop;
            } else if (double scale = w.size() == 2 ? stage::textToNumber(w[1]) : 0; scale > 0 && scale <= HighlightClip::kMaxScale) {
                // The scale counts as 0 unless there are exactly two words, so any other number of
                // words is refused. "btn2 1.5" becomes One for btn2, while "all 0" and "all 21"
                // are reported.
                a.kind = w[0] == "all" ? HighlightClip::Act::Kind::All : HighlightClip::Act::Kind::One;
                a.name = w[0];
                a.scale = scale;
            } else {
                report(line.at.line, "a highlight action is 'stop', 'all SCALE' or 'NAME SCALE' (SCALE above 0, at most " +
                                         std::to_string(HighlightClip::kMaxScale) + ")");
                // Only the bad action is dropped; the rest of the line is kept.
                continue;
            }
            acts.push_back(a);
        }
        h->table_.emplace_back(line.frame, std::move(acts));
    }
    // The frame actions hold this raw pointer. Moving the unique_ptr into c.behavior does not move
    // the object, so the pointer stays valid for as long as the clip keeps this behavior.
    HighlightClip* self = h.get();
    for (const auto& entry : self->table_) {
        const auto& acts = entry.second;
        // The closure has its own copy of the actions and runs them in written order, so the last
        // one for an element wins: "all 1; btn2 1.5" leaves btn2 at 1.5.
        c.onFrame(entry.first, [self, acts] {
            for (const auto& a : acts) {
                switch (a.kind) {
                case HighlightClip::Act::Kind::Stop: self->clip_.stop(); break;
                case HighlightClip::Act::Kind::All:
                    for (const auto& t : self->all_) self->setTileScale(t, a.scale);
                    break;
                case HighlightClip::Act::Kind::One: self->setTileScale(a.name, a.scale); break;
                }
            }
        });
    }
    c.behavior = std::move(h);
}

}  // namespace courseware
