/*
 * Looks through courseware scenes for content mistakes and returns them as ready-made messages,
 * with an empty list where nothing was found. One group of checks walks the parsed definitions
 * (picture proportions, story timing, instruction length, colours); another reads the live element
 * tree of a headless stage and needs the scene to be on show first, since it returns nothing
 * without a content root. The shell check takes two steps: the areas from shellTopAreas are handed
 * to underShell for a scene. Likewise the palette from readPalette feeds paletteProblems and
 * offPalette. Local sets of what was already said keep a symbol placed many times from repeating
 * its message.
 */
#include "tools/contentrules.h"

#include "screens/presentation/storytiming.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "stage/schema.h"

namespace contentrules {

namespace storytiming = courseware::storytiming;

namespace {

// One fixed decimal for seconds, pixels and ratios in messages, so 2 prints as 2.0 and 1.96 also
// as 2.0. Comparisons are made on the unrounded values before this is called.
std::string fmt(double v) {
    std::ostringstream o;
    o.precision(1);
    o << std::fixed << v;
    return o.str();
}

// Two decimals, for scales.
std::string fmt2(double v) {
    std::ostringstream o;
    o.precision(2);
    o << std::fixed << v;
    return o.str();
}

// Besides opening a message, this text serves as the key by which several checks tell whether a
// definition was already reported.
std::string where(const std::string& file, int line) { return file + ":" + std::to_string(line); }

// The dotted name of an element from the scene's root (unnamed elements are left out).
std::string nameOf(const stage::Element& e, const stage::Element& root) {
    // Built from the element upwards, so each parent's name goes in front. The root's own name is
    // not part of the result, and asking for the root itself gives "(unnamed)".
    std::string n;
    for (const stage::Element* p = &e; p && p != &root; p = p->parent()) {
        if (p->name().empty()) continue;
        n = n.empty() ? p->name() : p->name() + "." + n;
    }
    return n.empty() ? "(unnamed)" : n;
}

// Any one of the four handler types is enough; an element with a move handler alone counts too.
bool takesPointer(const stage::Element& e) {
    using T = stage::PointerType;
    return e.hasHandlers(T::Press) || e.hasHandlers(T::Release) || e.hasHandlers(T::Click) || e.hasHandlers(T::Move);
}

// Adds the window box of each element that has a pointer handler or lies under an ancestor that
// has one. `handled` travels down by value, so a handler on one branch has no effect on its
// siblings.
void collect(const stage::Element& e, const stage::Element& root, bool handled, std::vector<Area>& out) {
    // Returning here drops the whole subtree, so children of a hidden, disabled or mask element
    // are left out even if they have handlers of their own.
    if (!e.visible() || !e.enabled() || e.isMask()) return;
    // The root is exempt so that a walk may start at a holder; a holder met further down ends the
    // branch.
    if (e.kind() == stage::Element::Kind::Holder && &e != &root) return;  // another scene
    handled = handled || takesPointer(e);
    QRectF own = e.contentBounds();
    if (handled && own.width() > 0 && own.height() > 0)
        out.push_back({nameOf(e, root), e.windowTransform().mapRect(own)});
    for (const auto& c : e.children()) collect(*c, root, handled, out);
}

// Scale factors multiplied together from the scene's root down to an element. They may be negative
// for a mirrored placement, so users take the absolute value.
struct Scales {
    double sx = 1, sy = 1;
};

// Compares each picture's drawn proportions with those of its file, carrying the product of all
// placement scales down. A symbol is walked again for every placement, because the same picture
// can be in shape in one place and squashed in another.
void walkPictures(const stage::SceneDef& def, const std::vector<stage::ElementDef>& kids, Scales s, int depth,
                  double tolerance, std::set<std::string>& seen, std::vector<std::string>& out) {
    // Ends the recursion for symbols that place themselves, directly or through others; there is
    // no visited set here to stop it.
    if (depth > 32) return;
    for (const auto& e : kids) {
        // The scale it is placed at (a squash that its keys animate is motion, not its drawing).
        for (const Scales& o : {Scales{e.sx, e.sy}}) {
            Scales t{s.sx * o.sx, s.sy * o.sy};
            if (e.kind == stage::ElementDef::Kind::Image && !e.stretch && !e.file.empty()) {
                QSizeF nat = stage::pictureNaturalSize(e.file);
                // A picture without a usable box of its own is measured at its file's size, so
                // only the placement scales can distort it.
                QSizeF box = e.naturalSize || e.box.isEmpty() ? nat : e.box.size();
                // Keeps empty sizes out of the divisions below.
                if (nat.width() <= 0 || nat.height() <= 0 || box.width() <= 0 || box.height() <= 0) continue;
                // Drawn width over height, divided by the file's width over height: 1 is
                // undistorted, above 1 too wide, below 1 too tall. A 100 x 50 file in a 120 x 40
                // box at scale 1 gives 3 / 2 = 1.5.
                double r = (box.width() * std::abs(t.sx) / (box.height() * std::abs(t.sy))) /
                           (nat.width() / nat.height());
                // Makes both directions count alike: r = 1.5 and r = 1 / 1.5 both give 0.5.
                double d = std::max(r, 1 / r) - 1;
                std::string at = where(e.sourceFile, e.line);
                // The tolerance is tested first, so a placement in good shape does not use up the
                // key, and a later distorted placement of the same picture is still reported.
                if (d > tolerance && seen.insert(at).second) {
                    // The box of the picture's own shape inside the one it has, about the same centre.
                    QRectF fit = box.width() > 0 && !e.naturalSize ? e.box : QRectF(e.box.topLeft(), box);
                    // Shrinks only the side that is too long, half from each end. With r = 1.5 a
                    // 120 x 40 box loses 120 * (1 - 1 / 1.5) / 2 = 20 on the left and right and
                    // becomes 80 x 40, the shape of the 100 x 50 file.
                    if (r > 1) fit.adjust(fit.width() * (1 - 1 / r) / 2, 0, -fit.width() * (1 - 1 / r) / 2, 0);
                    else fit.adjust(0, fit.height() * (1 - r) / 2, 0, -fit.height() * (1 - r) / 2);
                    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name
                    // is kept.
                    std::string file = e.file.substr(e.file.rfind('/') + 1);
                    out.push_back(at + ": the picture " + file + " is drawn " + fmt(std::max(r, 1 / r)) + " times " +
                                  (r > 1 ? "too wide" : "too tall") + " for its own proportions; a box of its shape: " +
                                  fmt(fit.x()) + " " + fmt(fit.y()) + " " + fmt(fit.width()) + " " + fmt(fit.height()) +
                                  " (or say stretch=true)");
                }
            }
            const stage::SymbolDef* sym = nullptr;
            if (e.kind == stage::ElementDef::Kind::Place) {
                auto it = def.symbols.find(e.symbol);
                // A placed name that the scene does not know leaves `sym` null and the branch ends
                // without a message.
                if (it != def.symbols.end()) sym = it->second.get();
            } else if (e.inlineSym) {
                sym = e.inlineSym.get();
            }
            if (sym) walkPictures(def, sym->children, t, depth + 1, tolerance, seen, out);
        }
    }
}


// Every element of a live tree, depth first, in stacking order.
void eachElement(const stage::Element& e, const std::function<void(const stage::Element&)>& fn) {
    fn(e);
    for (const auto& c : e.children()) eachElement(*c, fn);
}

std::string hex(QColor c) { return c.name(QColor::HexRgb).toUpper().toStdString(); }

// A colour written in screen data ("0xE84A4A"), read as the screens read it.
std::optional<QColor> dataColour(const std::string& text) {
    double v = stage::textToNumber(text);
    // The finite test has to come before the cast below: NaN would pass both comparisons, and
    // converting it to an integer is undefined.
    if (!std::isfinite(v) || v < 0 || v > 0xFFFFFF) return std::nullopt;
    return QColor::fromRgb(static_cast<QRgb>(v)).toRgb();
}

// A colour that reads as a colour of its own: saturated and not dark. Greys, the pale and
// wooden tones of a pen's body, and near-black outlines are not.
bool strong(QColor c) {
    // #E84A4A has saturation (232 - 74) / 232 = 0.68 and value 0.91, so it counts; the dark grey
    // #2B2B2B has saturation 0 and does not.
    QColor h = c.toHsv();
    return h.hsvSaturationF() >= 0.5 && h.valueF() >= 0.3;
}

// Relative luminance from 0 for black to 1 for white. The channels must be made linear before
// weighting; paletteProblems builds its contrast with white on this.
double luminance(QColor c) {
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// The symbol an element definition places or defines in place, or null.
const stage::SymbolDef* symbolOf(const stage::SceneDef& def, const stage::ElementDef& e) {
    if (e.kind == stage::ElementDef::Kind::Place) {
        auto it = def.symbols.find(e.symbol);
        return it == def.symbols.end() ? nullptr : it->second.get();
    }
    // Null for an element that has no inline symbol, which callers test before going deeper.
    return e.inlineSym.get();
}

// Every element definition under a symbol, through the symbols it places (each symbol once per
// walk, so a deep library is walked in linear time).
void eachDef(const stage::SceneDef& def, const stage::SymbolDef& sym, std::set<const stage::SymbolDef*>& seen,
             const std::function<void(const stage::ElementDef&)>& fn) {
    // The set also ends the walk on symbols that contain themselves. Since a symbol's children are
    // visited once and not per placement, `fn` cannot learn the scales at which they appear;
    // checks that need those do their own walk.
    if (!seen.insert(&sym).second) return;
    for (const auto& e : sym.children) {
        fn(e);
        if (const stage::SymbolDef* s = symbolOf(def, e)) eachDef(def, *s, seen, fn);
    }
}

// A plain substring test on the path: with no `lib` any file below a "/library/" folder matches,
// with one only paths that go on with that name. A slash is needed before "library" too.
bool fromLibrary(const std::string& sourceFile, const std::string& lib = "") {
    std::string dir = "/library/" + lib;
    return sourceFile.find(dir) != std::string::npos;
}

// Compares the bare file name, so the folder the picture is kept in makes no difference.
bool coinPicture(const std::string& file) {
    std::string f = file.substr(file.rfind('/') + 1);
    return f == "penny.svg" || f == "crown.svg" || f == "note.svg";
}

// Names of the pens and swatches that the screens find: mcPen, mcPen<k>, _pen, color<k>, btnC<k>.
bool penOrSwatch(const std::string& name) {
    // True for the prefix followed by digits and nothing else: "color12" passes, "color" and
    // "color1a" do not. The length test matters, since an empty rest would also hold no non-digit.
    auto numbered = [&](const std::string& prefix) {
        return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
               name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
    };
    return name == "mcPen" || name == "_pen" || numbered("mcPen") || numbered("color") || numbered("btnC");
}

// The copy rule of one source index from the `copies` lines, as the screens read them: the line
// without a range is the default, the last ranged line holding the index rules it, and what a
// ranged line leaves out comes from the default.
struct CopyLook {
    double scale = 1;
    bool label = true;
};
CopyLook copyLook(const stage::Node& data, int index, bool labelByDefault) {
    // Changes only the properties the line states, on top of the rule passed in. A label counts as
    // on for the exact text "yes" and as off for any other.
    auto apply = [](const stage::Node& n, CopyLook r) {
        if (const stage::Value* v = n.prop("scale"); v && v->isNumber()) r.scale = v->number;
        if (const stage::Value* v = n.prop("label")) r.label = v->text == "yes";
        return r;
    };
    CopyLook dflt{1, labelByDefault};
    // The default must be complete before the ranged lines are read, so this is a pass of its own
    // and an unranged line written last still applies to all ranges.
    for (const auto& n : data.children)
        if (n.kind == "copies" && n.args.empty()) dflt = apply(n, dflt);
    CopyLook rule = dflt;
    for (const auto& n : data.children) {
        if (n.kind != "copies" || n.args.empty()) continue;
        auto [from, to] = stage::readSpan(n.args[0].text);
        // Both ends of the range are included. Starting again from `dflt`, not from `rule`, means
        // overlapping ranges do not add up: if 0-5 sets the scale and a later 3-4 sets only the
        // label, index 3 has the default scale.
        if (index >= from && index <= to) rule = apply(n, dflt);
    }
    return rule;
}

// How many times bigger than its own font a text field shows inside `top` (an element holding it).
double scaleWithin(const stage::Element& text, const stage::Element* top) {
    QTransform t;
    // Multiplies from the text outwards, the order in which Qt applies transforms. The transform
    // of `top` itself is left out; a null `top` takes in every ancestor.
    for (const stage::Element* e = &text; e && e != top; e = e->parent()) t = t * e->localTransform();
    // The determinant is the factor by which area grows, so its root is the mean linear scale: 2
    // by 0.5 gives 1. Rotation and mirroring do not alter it.
    return std::sqrt(std::abs(t.determinant()));
}

bool hasDigit(const std::string& s) { return s.find_first_of("0123456789") != std::string::npos; }

}  // namespace

// Measures what the shell stacks above its child "ld". This starts the shell and moves the clock
// of `h`, so it changes what `h` shows; the result is kept and passed to underShell.
std::vector<Area> shellTopAreas(stage::Headless& h) {
    h.runShell();
    h.advance(3000);  // past the start-up delay, until the cover shows
    std::vector<Area> out;
    stage::Clip* root = h.top() ? h.top()->contentRoot() : nullptr;
    if (!root) return out;
    int slot = root->indexOf(root->child("ld"));
    // Without that child there is no way to tell what lies above it, so the list is empty rather
    // than the whole shell.
    if (slot < 0) return out;
    const auto& kids = root->children();
    // Later children are stacked above earlier ones, so the walk begins just after the slot. Only
    // direct children are measured, each as one box.
    for (size_t i = static_cast<size_t>(slot) + 1; i < kids.size(); ++i) {
        const stage::Element& e = *kids[i];
        if (!e.visible() || e.kind() == stage::Element::Kind::Holder) continue;
        QRectF b = e.bounds(nullptr);
        if (b.width() > 0 && b.height() > 0) out.push_back({e.name().empty() ? "(unnamed)" : e.name(), b});
    }
    return out;
}

// The root goes in twice: as the element to start from and as the one that names are relative to
// and that may be a holder.
std::vector<Area> pointerAreas(const stage::Element& root) {
    std::vector<Area> out;
    collect(root, root, false, out);
    return out;
}

std::vector<std::string> underShell(stage::Headless& h, const std::string& sceneFile, const std::vector<Area>& top) {
    std::vector<std::string> out;
    stage::Clip* root = h.top() ? h.top()->contentRoot() : nullptr;
    if (!root) return out;
    std::set<std::string> said;
    for (const auto& a : pointerAreas(*root))
        for (const auto& t : top) {
            QRectF both = a.box.intersected(t.box);
            // Boxes that merely share an edge meet in zero width or height and pass. The insert
            // stands last so that only pairs that do overlap are remembered; areas of the same
            // name then share one message per shell part.
            if (both.width() <= 0 || both.height() <= 0 || !said.insert(a.name + "|" + t.name).second) continue;
            out.push_back(sceneFile + ": '" + a.name + "' lies under the shell's '" + t.name +
                          "', which stays above every screen and takes the press");
        }
    return out;
}

// `tolerance` is a fraction, not a ratio: 0.05 lets a picture be up to 5 % too wide or too tall.
std::vector<std::string> distortedPictures(const stage::SceneDef& def, double tolerance) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    if (def.root) walkPictures(def, def.root->children, {}, 0, tolerance, seen, out);
    return out;
}

// Returns -1 for an unnamed, absent or unreadable file. A negative length is what makes
// longInstructions estimate and storyDrift skip, so it must not turn into 0 for the first of them.
double wavSeconds(const stage::SoundDef& s) {
    if (s.file.empty() || !QFile::exists(QString::fromStdString(s.file))) return -1;
    double ms = stage::wavDurationMs(s.file);
    return ms > 0 ? ms / 1000 : -1;
}

double estimatedSeconds(const stage::SoundDef& s) {
    // About what espeak-ng takes at its usual speed, as the stage guesses for a missing file.
    return 0.4 + 0.06 * static_cast<double>(s.say.size()) * 150.0 / std::max(s.speed, 1);
}

std::vector<double> spokenLineSeconds(const stage::SoundDef& words) { return storytiming::spokenLines(words); }

std::vector<std::string> scenePaths(const std::string& contentRoot) {
    QDir root(QString::fromStdString(contentRoot));
    QDirIterator it(root.path(), {"*.scene"}, QDir::Files, QDirIterator::Subdirectories);
    std::vector<std::string> paths;
    while (it.hasNext()) {
        QString rel = root.relativeFilePath(it.next());
        // Drops the six characters of ".scene", which the name filter guarantees are there.
        rel.chop(6);
        paths.push_back(rel.toStdString());
    }
    // The directory iterator promises no order; sorting makes the list the same on every run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Pairs the k-th spoken line with the k-th picture and compares their start times. An empty result
// means no drift only while `skipped` is false; it is set when the sound lengths could not be had.
// A scene without story words also gives an empty list, with `skipped` false.
std::vector<std::string> storyDrift(const stage::SceneDef& def, const Duration& length, const LineLengths& lineLengths,
                                    double tolerance, bool* skipped) {
    std::vector<std::string> out;
    if (skipped) *skipped = false;
    const stage::SoundDef* words = storytiming::words(def);
    if (!words) return out;
    std::string at = where(words->sourceFile, words->line);
    storytiming::Pictures found = storytiming::pictures(def);
    if (!found.story) {
        out.push_back(def.sourceFile + ": the story's pictures are not in a clip 'story' on frame 2 of its own "
                      "narration toggle 'title_btn', so they do not start with its words");
        return out;
    }
    const stage::SymbolDef* story = found.story;
    std::vector<const stage::ElementDef*> pictures;
    // `found.order` holds indexes into the story's children, and the pictures are taken in that
    // order rather than as written. The pointers refer into `def`.
    for (size_t i : found.order) pictures.push_back(&story->children[i]);
    auto lines = storytiming::lines(*words);
    // Everything below uses one index for both lists, so unequal counts have to end the check
    // here.
    if (lines.size() != pictures.size()) {
        out.push_back(at + ": the story's words have " + std::to_string(lines.size()) + " line(s) and its clip 'story' " +
                      std::to_string(pictures.size()) + " picture(s); write one line of words for each picture");
        return out;
    }
    double total = length(*words);
    std::vector<double> each = lineLengths(*words);
    // The measured lengths must match the parsed lines one for one, or the starts would belong to
    // other lines.
    if (total <= 0 || each.size() != lines.size()) {
        if (skipped) *skipped = true;
        return out;
    }
    std::vector<double> starts = storytiming::lineStarts(each, total);
    double fps = def.fps > 0 ? def.fps : 24;
    for (size_t k = 0; k < pictures.size(); ++k) {
        const stage::ElementDef& p = *pictures[k];
        // Frames count from 1, so frame 1 is at 0 s and frame 49 at 24 fps is at 48 / 24 = 2 s.
        // Positive drift means the picture comes after its words.
        double shown = (p.from - 1) / fps, drift = shown - starts[k];
        if (std::abs(drift) > tolerance)
            out.push_back(where(p.sourceFile, p.line) + ": picture " + std::to_string(k + 1) +
                          (p.name.empty() ? "" : " (" + p.name + ")") + " comes " + fmt(std::abs(drift)) + " s " +
                          (drift > 0 ? "after" : "before") + " its words (\"" + lines[k].say.substr(0, 40) +
                          "...\" at " + fmt(starts[k]) + " s)");
    }
    // INT_MAX stands for a picture without an end of its own, which then stays to the story's last
    // frame; any other end is cut off at that frame.
    int last = pictures.back()->to == INT_MAX ? story->frames : std::min(pictures.back()->to, story->frames);
    double end = last / fps;
    // Only pictures that stop too early are reported. With 240 frames at 24 fps they end at 10 s;
    // words of 12 s with a tolerance of 0.5 are reported, as 10 < 11.5, while pictures that
    // outlast the words pass.
    if (end < total - tolerance)
        out.push_back(at + ": the story's pictures end at " + fmt(end) + " s and its words at " + fmt(total) + " s");
    return out;
}

std::vector<std::string> longInstructions(const stage::SceneDef& def, const Duration& length, double limit) {
    std::vector<std::string> out;
    const stage::SoundDef* words = storytiming::words(def);
    for (const auto& [name, s] : def.sounds) {
        // The story's own words may be long, so they are left out. They are recognised by address,
        // which works because `s` is a reference into `def.sounds` and not a copy.
        if (!s.isNarration() || &s == words) continue;
        double sec = length(s);
        // Only a negative length is replaced by an estimate; 0 counts as measured and passes.
        bool estimated = sec < 0;
        if (estimated) sec = estimatedSeconds(s);
        if (sec <= limit) continue;
        out.push_back(where(s.sourceFile, s.line) + ": the narration '" + name + "' runs " +
                      fmt(sec) + " s" + (estimated ? " (estimated)" : "") + "; keep a spoken instruction under " +
                      fmt(limit) + " s: split it or say one part at a time");
    }
    return out;
}

bool Palette::hasColour(QColor c) const {
    // rgb() reports an opaque value whatever the colour's alpha, so transparency plays no part in
    // the match.
    return std::any_of(colours.begin(), colours.end(), [&](QColor p) { return p.rgb() == c.rgb(); });
}

bool Palette::hasColourOrShade(QColor c) const {
    return hasColour(c) || std::any_of(shades.begin(), shades.end(), [&](QColor p) { return p.rgb() == c.rgb(); });
}

// Gets the palette by parsing a tiny scene, held in the string below, that does nothing but import
// the look library. Failure shows in `error`, not in the return value, which may be empty or hold
// shades alone.
Palette readPalette(stage::SceneLibrary& lib, std::string& error) {
    Palette p;
    auto def = lib.parseScene("scene width=1280 height=720\nimport library/look\n", "palette.scene", "palette", error);
    if (!def) return p;
    auto it = def->symbols.find("palette");
    if (it == def->symbols.end()) {
        error = lib.contentRoot() +
                "/library/look.lib: there is no symbol 'palette' of the pen, swatch and ink colours";
        return p;
    }
    for (const auto& c : it->second->children) {
        if (c.kind != stage::ElementDef::Kind::Shape) continue;
        // In the 'palette' symbol a shape's fill is an allowed colour and its outline the shade
        // that goes with it. Children of other kinds, such as captions, are passed over.
        if (c.style.fill) p.colours.push_back(c.style.fill->toRgb());
        if (c.style.stroke) p.shades.push_back(c.style.stroke->toRgb());
    }
    if (p.colours.empty())
        error = it->second->sourceFile + ":" + std::to_string(it->second->line) + ": the palette shows no colour";
    return p;
}

std::vector<std::string> paletteProblems(const Palette& p, double contrast) {
    std::vector<std::string> out;
    for (QColor c : p.colours) {
        // rgb() carries 0xFF in its top byte; without the mask none of the comparisons with
        // six-digit values could match.
        QRgb v = c.rgb() & 0xFFFFFF;
        // White is exempt in the branch below, as its contrast with white is 1 and would fail any
        // useful limit. A colour of luminance 0.25 has contrast 1.05 / 0.30 = 3.5.
        if (v == 0xFF0000 || v == 0xFFFF00 || v == 0x0000FF || v == 0x00FF00)
            out.push_back("the palette's " + hex(c) + " is a pure primary; take a softer shade");
        else if (v != 0xFFFFFF && 1.05 / (luminance(c) + 0.05) < contrast)
            out.push_back("the palette's " + hex(c) + " hardly shows on white (contrast " +
                          fmt(1.05 / (luminance(c) + 0.05)) + " of at least " + fmt(contrast) +
                          "); take a deeper shade");
    }
    return out;
}

// Works out which elements the screen copies from its `tiles` and `toys` lines, makes such a copy
// of each and measures its digits. It needs the live scene for the sources' current text and
// symbols.
std::vector<std::string> smallCopyDigits(stage::Headless& h, const std::string& sceneFile, double minPx) {
    std::vector<std::string> out;
    stage::Clip* root = h.top() ? h.top()->contentRoot() : nullptr;
    if (!root || !root->scene()) return out;
    stage::SceneInstance& inst = *root->scene();
    const stage::Node& data = inst.def().data;
    // One element to be copied: its path from the root, its index for the `copies` ranges, and
    // whether it shows a label when no rule says so.
    struct Source {
        std::string name;
        int index;
        bool label;
    };
    std::vector<Source> sources;
    for (const auto& n : data.children) {
        bool tiles = n.kind == "tiles", toys = n.kind == "toys";
        if ((!tiles && !toys) || n.args.empty() || !n.args[0].isNumber()) continue;
        std::string prefix = tiles ? "a" : "btn";
        if (const stage::Value* v = n.prop("prefix")) prefix = v->text;
        // Comes after the prefix is settled because it goes in front of it: toys with in "box" and
        // the usual prefix give "box.btn0", "box.btn1" and so on. Tiles ignore `in`.
        if (const stage::Value* v = n.prop("in"); toys && v && !v->text.empty()) prefix = v->text + "." + prefix;
        // Clamped while still a double, since converting a number outside the int range is
        // undefined; a negative count becomes 0 and a fraction is cut off.
        int count = static_cast<int>(std::clamp(n.args[0].number, 0.0, 1000.0));
        for (int k = 0; k < count; ++k) sources.push_back({prefix + std::to_string(k), k, tiles});
    }
    std::set<std::string> said;
    for (const Source& src : sources) {
        stage::Element* e = root->find(src.name);
        // Names that find no element are passed over, and the kind test is what permits the cast
        // to Clip on the next line.
        if (!e || e->kind() != stage::Element::Kind::Clip) continue;
        const stage::SymbolDef* sym = static_cast<stage::Clip*>(e)->symbol();
        if (!sym) continue;
        CopyLook look = copyLook(data, src.index, src.label);
        // The copy as the screen makes it: a new instance of the source's symbol, with its label.
        auto copy = inst.makeSymbol(sym->name);
        if (!copy) continue;
        // The label has to be set before the field is read below; otherwise the digit test would
        // see the symbol's own text and not that of the source.
        if (look.label) copy->setText(e->text());
        stage::TextField* field = copy->textField();
        if (!field || !hasDigit(field->value())) continue;
        // Three factors: the font size, the scales between the field and the copy, and the copy
        // rule. A font of 40 inside a part at 0.5, copied at 1.5, shows 40 * 0.5 * 1.5 = 30 px.
        double shown = field->style().size * scaleWithin(*field, copy.get()) * look.scale;
        // The small allowance keeps a size that equals the minimum from failing through rounding.
        // One message is given per symbol and copy scale, so ten like tiles make one line.
        if (shown >= minPx - 1e-6 || !said.insert(sym->name + "|" + fmt(look.scale * 100)).second) continue;
        std::ostringstream scale;
        // Written without fmt, which would turn a scale of 0.75 into 0.8.
        scale << look.scale;
        out.push_back(sceneFile + ": a copy of '" + src.name + "' (the symbol '" + sym->name + "' at copy scale " +
                      scale.str() + ") shows its digits " + fmt(shown) + " px tall, and a child's answer needs " +
                      fmt(minPx) + " px at 1280 x 720: give the symbol's text field a bigger font");
    }
    return out;
}

// Two separate checks: inks named in the scene's data must equal a palette colour, while the
// drawings of pens and swatches may also use its shades and any colour that is not strong.
std::vector<std::string> offPalette(const stage::SceneDef& def, const Palette& p) {
    std::vector<std::string> out;
    std::string palette = "the palette (library/look.lib, symbol 'palette')";
    for (const auto& n : def.data.children) {
        std::vector<std::string> words;
        if (n.kind == "pen")
            if (const stage::Value* v = n.prop("colours")) words = stage::splitWords(v->text);
        if (n.kind == "tints" && !n.args.empty()) words = stage::splitWords(n.args[0].text);
        for (const auto& w : words) {
            std::optional<QColor> c = dataColour(w);
            // Words that do not read as a colour are passed over without a message.
            if (c && !p.hasColour(*c))
                out.push_back(where(def.sourceFile, n.line) + ": the ink colour " + w + " is not a colour of " +
                              palette);
        }
    }
    if (!def.root) return out;
    std::set<std::string> said;
    std::set<const stage::SymbolDef*> seen;
    eachDef(def, *def.root, seen, [&](const stage::ElementDef& e) {
        const stage::SymbolDef* sym = penOrSwatch(e.name) ? symbolOf(def, e) : nullptr;
        if (!sym) return;
        // A fresh set for each pen, so a part shared by two pens is looked at under both. The
        // shared `said` then drops the repeats, which means the message names the first pen met.
        std::set<const stage::SymbolDef*> inside;
        eachDef(def, *sym, inside, [&](const stage::ElementDef& part) {
            if (part.kind != stage::ElementDef::Kind::Shape) return;
            for (const auto& colour : {part.style.fill, part.style.stroke}) {
                if (!colour || !strong(*colour) || p.hasColourOrShade(*colour)) continue;
                std::string at = where(part.sourceFile, part.line);
                if (said.insert(at + hex(*colour)).second)
                    out.push_back(at + ": the pen or swatch '" + e.name + "' (" + sym->name + ") is drawn in " +
                                  hex(*colour) + ", which is neither a colour of " + palette + " nor its shade");
            }
        });
    });
    return out;
}

std::vector<std::string> colouredSigns(const stage::SceneDef& def) {
    std::vector<std::string> out;
    if (!def.root) return out;
    const QColor dark(0x2B, 0x2B, 0x2B);
    std::set<std::string> said;
    std::set<const stage::SymbolDef*> seen;
    eachDef(def, *def.root, seen, [&](const stage::ElementDef& e) {
        if (e.kind != stage::ElementDef::Kind::Text || !e.text) return;
        QString sign = QString::fromStdString(*e.text).trimmed();
        // The text must be a single sign once its spaces are trimmed; "+1" or "<=" is not checked.
        if (sign.size() != 1 || !QString("+-=<>").contains(sign[0])) return;
        if (e.textStyle.color.rgb() == dark.rgb()) return;
        std::string at = where(e.sourceFile, e.line);
        if (said.insert(at).second)
            out.push_back(at + ": the sign \"" + sign.toStdString() + "\" is drawn in " + hex(e.textStyle.color) +
                          "; a sign is dark #2B2B2B");
    });
    return out;
}

// Presses a grid of points in the middle of every visible tray, through the stage's own hit test,
// and reports what is reached in place of the tray.
std::vector<std::string> crowdedTrays(stage::Headless& h, const std::string& sceneFile) {
    std::vector<std::string> out;
    stage::Clip* root = h.top() ? h.top()->contentRoot() : nullptr;
    if (!root) return out;
    std::vector<const stage::Element*> trays;
    eachElement(*root, [&](const stage::Element& e) {
        bool tray = e.name() == "kuang" || e.name() == "penBoard" ||
                    (e.kind() == stage::Element::Kind::Clip && static_cast<const stage::Clip&>(e).symbol() &&
                     static_cast<const stage::Clip&>(e).symbol()->name == "pentray");
        if (tray && e.visible()) trays.push_back(&e);
    });
    // The pens the child takes in hand. While one is held it follows the pointer (its art leaves
    // its tip free), so a screen's only pen never lies in the way of its own put-down.
    std::vector<const stage::Element*> pens;
    eachElement(*root, [&](const stage::Element& e) {
        if ((e.name() == "pen" || penOrSwatch(e.name())) && e.visible()) pens.push_back(&e);
    });
    // True when the hit element is the screen's only visible pen or lies inside it. With two or
    // more pens any of them counts as in the way, since one may lie there while another is held.
    auto onlyPen = [&](const stage::Element* hit) {
        if (pens.size() != 1) return false;
        for (const stage::Element* x = hit; x; x = x->parent())
            if (x == pens.front()) return true;
        return false;
    };
    std::set<std::string> said;
    for (const stage::Element* tray : trays) {
        QRectF b = tray->bounds(nullptr);
        if (b.width() <= 0 || b.height() <= 0) continue;
        // The central half of the tray each way: for a tray at (100, 600) of 200 x 80 it starts at
        // (150, 620) and measures 100 x 40. The 5 x 5 points below include its edges, here 25 and
        // 10 px apart.
        QRectF middle(b.center() - QPointF(b.width() / 4, b.height() / 4), b.size() / 2);
        std::string name = nameOf(*tray, *root);
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                QPointF at(middle.left() + middle.width() * i / 4, middle.top() + middle.height() * j / 4);
                const stage::Element* hit = h.stage->hitTest(at);
                bool onTray = false;
                // Goes up through the parents, so a press on any part inside the tray counts as
                // reaching it. A null hit skips the loop and is reported as "nothing".
                for (const stage::Element* x = hit; x && !onTray; x = x->parent()) onTray = x == tray;
                if (onTray || onlyPen(hit)) continue;
                std::string what = hit ? "'" + nameOf(*hit, *root) + "'" : "nothing";
                // One message for each tray and obstacle, giving the first point at which it was
                // met.
                if (!said.insert(name + "|" + what).second) continue;
                out.push_back(sceneFile + ": a press at the middle of the pen tray '" + name + "' (" +
                              fmt(at.x()) + ", " + fmt(at.y()) + ") reaches " + what +
                              ", not the tray: keep the tray's middle free");
            }
    }
    return out;
}

// Three checks on one live scene: money pictures drawn outside the library, coins and notes shown
// at several sizes, and sign cards of the scene's own. The first two read the definition, the last
// the element tree.
std::vector<std::string> ownCoinsAndSigns(stage::Headless& h) {
    std::vector<std::string> out;
    stage::Clip* root = h.top() ? h.top()->contentRoot() : nullptr;
    if (!root || !root->scene()) return out;
    const stage::SceneDef& def = root->scene()->def();
    // Coin and note pictures drawn outside the money library.
    std::set<std::string> said;
    std::set<const stage::SymbolDef*> seen;
    auto coin = [&](const stage::ElementDef& e) {
        if (e.kind != stage::ElementDef::Kind::Image || !coinPicture(e.file) || fromLibrary(e.sourceFile, "money.lib"))
            return;
        std::string at = where(e.sourceFile, e.line);
        if (said.insert(at).second)
            out.push_back(at + ": the scene draws the money picture " + e.file.substr(e.file.rfind('/') + 1) +
                          " itself; place the coin or note of library/money instead");
    };
    if (def.root) eachDef(def, *def.root, seen, coin);
    // Takes in symbols that the root does not place. `seen` is shared with the walk above, so
    // symbols already visited are not walked again.
    for (const auto& [name, sym] : def.symbols) eachDef(def, *sym, seen, coin);
    // One size for each coin and note on the screen: the scales of every placement, through the
    // symbols that hold it.
    std::map<std::string, std::set<long>> sizes;
    // A std::function so that the lambda can call itself. It keeps no visited set, because each
    // placement may bring another scale; the depth limit ends symbols that contain themselves.
    std::function<void(const stage::SymbolDef&, double, int)> sized = [&](const stage::SymbolDef& sym, double scale,
                                                                          int depth) {
        if (depth > 32) return;
        for (const auto& e : sym.children) {
            const stage::SymbolDef* s = symbolOf(def, e);
            if (!s) continue;
            // The geometric mean of both scales, without sign, so a mirrored coin has the same
            // size as a plain one.
            double here = scale * std::sqrt(std::abs(e.sx * e.sy));
            if (e.kind == stage::ElementDef::Kind::Place && fromLibrary(s->sourceFile, "money.lib")) {
                // A coin or note of a value (not a bare face, not a price tag), to the nearest 5 %.
                bool bare = e.symbol == "tag" ||
                            (e.symbol.size() > 4 && e.symbol.compare(e.symbol.size() - 4, 4, "face") == 0);
                // Steps of 1/20: 0.50 and 0.52 both round to 10 and are one size, while 0.56 gives
                // 11 and is a second. Library symbols are not entered, so what they place inside
                // themselves is not counted.
                if (!bare) sizes[e.symbol].insert(std::lround(here * 20));
            } else {
                sized(*s, here, depth + 1);
            }
        }
    };
    // Screens only: a story or a menu may draw its money as big as its pictures need.
    bool screen = false;
    // A scene without a `frame` line leaves `screen` false and its sizes unchecked.
    for (const auto& n : def.data.children)
        if (n.kind == "frame") screen = !storytiming::isStory(def);
    if (def.root && screen) sized(*def.root, 1, 0);
    for (const auto& [name, scales] : sizes) {
        if (scales.size() < 2) continue;
        std::string list;
        for (long s : scales) list += (list.empty() ? "" : ", ") + fmt2(s / 20.0);
        out.push_back(def.sourceFile + ": the screen shows '" + name + "' at " + std::to_string(scales.size()) +
                      " sizes (" + list + " times its own): show each coin and note at one size");
    }
    // Sign cards: what a child takes and that shows a sign is the shared library's card.
    eachElement(*root, [&](const stage::Element& e) {
        if (e.kind() != stage::Element::Kind::Text || e.name() != "txt" || !e.parent()) return;
        const std::string v = static_cast<const stage::TextField&>(e).value();
        if (v != "+" && v != "-" && v != "=" && v != "<" && v != ">") return;
        const stage::Element& card = *e.parent();
        if (!takesPointer(card) || card.kind() != stage::Element::Kind::Clip) return;
        const stage::SymbolDef* sym = static_cast<const stage::Clip&>(card).symbol();
        if (!sym || fromLibrary(sym->sourceFile)) return;
        // A scene's own card also passes if it places a library symbol directly; one nested deeper
        // inside another of its parts is not looked for.
        for (const auto& c : sym->children)
            if (const stage::SymbolDef* s = c.kind == stage::ElementDef::Kind::Place ? symbolOf(def, c) : nullptr;
                s && fromLibrary(s->sourceFile))
                return;
        // The prefix keeps these keys apart from the file positions that the coin check put into
        // the same set.
        if (said.insert("sign|" + sym->name).second)
            out.push_back(where(sym->sourceFile, sym->line) + ": '" + nameOf(card, *root) + "' shows the sign \"" + v +
                          "\" on the scene's own card '" + sym->name +
                          "'; a sign card is a shared one (library/tiles' signtile, library/toys' cards, or a "
                          "symbol of the scene that places signcard)");
    });
    return out;
}

}  // namespace contentrules
