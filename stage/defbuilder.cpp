// The parser of scene and library files: the nodes of a file turned into definitions (elements
// and their keys, shapes, pictures, texts, rows and grids, actions and labels, timelines, sounds
// and symbols), every property and number checked, the first error kept with its place; with the
// file name a narration is spoken into and the word splitter the parser uses.
#include <QColor>
#include <QPolygonF>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <set>

#include "stage/defbuilder.h"
#include "stage/files.h"
#include "stage/pathparse.h"

namespace stage {

// The name comes from the voice, speed, pitch and words, so a change to one of them asks for a new
// recording. The sound's own name plays no part: two sounds that say the same words in the same
// way share one file.
std::string voiceFileName(const SoundDef& s) {
    // FNV-1a over the settings and the text: the same words with the same voice give the same file.
    std::string key = s.voice + "|" + std::to_string(s.speed) + "|" + std::to_string(s.pitch) + "|" + s.say;
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : key) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen hex digits, ".wav" and the closing zero take 21 bytes, so 32 is enough.
    char buf[32];
    snprintf(buf, sizeof buf, "%016llx.wav", static_cast<unsigned long long>(h));
    return buf;
}

// Only the space separates words; tabs and line breaks stay inside them. Runs of spaces give no
// empty words, so "a  b " gives "a" and "b".
std::vector<std::string> splitWords(const std::string& s) {
    std::vector<std::string> v;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        size_t j = s.find(' ', i);
        if (j == std::string::npos) j = s.size();
        if (j > i) v.push_back(s.substr(i, j - i));
        i = j;
    }
    return v;
}

// Keeps one running total for elements at every depth, those inside nested clips included. Call it
// before storing what is being counted, as a false result must stop the parse.
bool DefBuilder::define(const Node& n, size_t more) {
    defined += more;
    if (defined <= SceneLibrary::kMaxElements) return true;
    return fail(n, "the file defines more than " + std::to_string(SceneLibrary::kMaxElements) + " elements");
}

// Keeps the first error only, so a caller that fails again on the way out cannot replace the more
// exact place. It returns false so that a check can end in `return fail(...)`.
bool DefBuilder::fail(int line, int col, const std::string& msg) {
    if (error.empty()) error = file + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " + msg;
    return false;
}

bool DefBuilder::num(const Node& n, const Value& v, double& out) {
    if (!v.isNumber()) return fail(v, "'" + v.text + "' on '" + n.kind + "' is not a number");
    if (!inRange(v.number))
        return fail(v, "the number " + v.text + " is out of range (at most a million either way)");
    out = v.number;
    return true;
}

// An absent property counts as success and leaves `out` alone, so the caller must put the default
// there first. propBool works the same way.
bool DefBuilder::propNum(const Node& n, const char* key, double& out) {
    const Value* v = n.prop(key);
    if (!v) return true;
    return num(n, *v, out);
}

bool DefBuilder::propBool(const Node& n, const char* key, bool& out) {
    const Value* v = n.prop(key);
    if (!v) return true;
    if (v->text == "true" || v->text == "yes" || v->text == "1") out = true;
    else if (v->text == "false" || v->text == "no" || v->text == "0") out = false;
    else return fail(*v, std::string("'") + key + "' takes true or false, not '" + v->text + "'");
    return true;
}

bool DefBuilder::colour(const Value& v, std::optional<QColor>& out) {
    if (v.text == "none") {
        out.reset();
        return true;
    }
    // QColor takes colour names and hex forms; with eight hex digits the alpha comes first, as in
    // #AARRGGBB.
    QColor c(QString::fromStdString(v.text));
    if (!c.isValid()) return fail(v, "'" + v.text + "' is not a colour");
    out = c;
    return true;
}

// For places that must hold some colour: `none`, which the other overload turns into an empty
// optional, becomes fully transparent here.
bool DefBuilder::colour(const Value& v, QColor& out) {
    std::optional<QColor> c;
    if (!colour(v, c)) return false;
    out = c.value_or(QColor(Qt::transparent));
    return true;
}

bool DefBuilder::checkProps(const Node& n, std::initializer_list<const char*> allowed) {
    // These are the names that common() reads for every kind of element, so each kind passes in
    // just its own extras. A property added to common() must be added here too, or files that use
    // it are refused.
    static const std::set<std::string> common = {
        "name", "x", "y", "scale", "sx", "sy", "rot", "alpha", "visible", "enabled", "frames",
        "mask", "glow", "glowalpha", "glowblur", "glowstrength", "tint", "hover", "cursor"};
    for (const auto& p : n.props) {
        if (common.count(p.first)) continue;
        bool ok = false;
        for (const char* a : allowed)
            if (p.first == a) ok = true;
        if (!ok) return fail(p.second, "unknown property '" + p.first + "' on '" + n.kind + "'");
    }
    return true;
}

// "5" gives 5 to 5, "5-9" gives 5 to 9, and "5-" runs from 5 to INT_MAX, which stands for an open
// end. "-9" is refused because its first number is empty, and "9-5" because it runs backwards.
bool DefBuilder::span(const Value& v, int& from, int& to) {
    const std::string& s = v.text;
    size_t dash = s.find('-');
    auto frameNumber = [&](const std::string& t, int& out) {
        // Seven digits at most keep the number within an int, so from_chars cannot overflow; its
        // result is not looked at below.
        if (t.empty() || t.size() > 7) return false;
        for (char c : t)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        std::from_chars(t.data(), t.data() + t.size(), out);
        return out >= 1;
    };
    if (dash == std::string::npos) {
        if (!frameNumber(s, from)) return fail(v, "'" + s + "' is not a frame span");
        to = from;
        return true;
    }
    if (!frameNumber(s.substr(0, dash), from)) return fail(v, "'" + s + "' is not a frame span");
    std::string rest = s.substr(dash + 1);
    if (rest.empty()) {
        to = INT_MAX;
        return true;
    }
    if (!frameNumber(rest, to) || to < from) return fail(v, "'" + s + "' is not a frame span");
    return true;
}

bool DefBuilder::common(const Node& n, ElementDef& e) {
    // Kept so that a problem met only when the element is built, such as a picture that cannot be
    // shown, can still name its place in the file.
    e.sourceFile = file;
    e.line = n.line;
    if (auto* v = n.prop("name")) e.name = v->text;
    if (!propNum(n, "x", e.x) || !propNum(n, "y", e.y)) return false;
    double s = 1;
    // Read before `sx` and `sy`, which therefore win over it: scale=2 with sx=3 gives 3 across and
    // 2 down.
    if (n.has("scale")) {
        if (!propNum(n, "scale", s)) return false;
        e.sx = e.sy = s;
    }
    if (!propNum(n, "sx", e.sx) || !propNum(n, "sy", e.sy) || !propNum(n, "rot", e.rot) ||
        !propNum(n, "alpha", e.alpha))
        return false;
    if (!propBool(n, "visible", e.visible) || !propBool(n, "enabled", e.enabled) ||
        !propBool(n, "hover", e.hover))
        return false;
    if (auto* v = n.prop("cursor")) e.hand = v->text == "hand";
    if (auto* v = n.prop("frames"))
        if (!span(*v, e.from, e.to)) return false;
    if (auto* v = n.prop("mask")) e.mask = v->text;
    if (auto* v = n.prop("glow")) {
        // The other glow properties are read only when `glow` itself is given; on their own they
        // have no effect.
        Glow g;
        if (!colour(*v, g.color) || !propNum(n, "glowalpha", g.alpha) ||
            !propNum(n, "glowblur", g.blur) || !propNum(n, "glowstrength", g.strength))
            return false;
        // A glow softens the edge of what it rings: wider than this it is no longer a glow,
        // and its blur and the image it lies in only grow.
        if (g.blur < 0 || g.blur > Glow::kMaxBlur)
            if (const Value* b = n.prop("glowblur"))
                return fail(*b, "'glowblur' should lie between 0 and " + std::to_string(static_cast<int>(Glow::kMaxBlur)));
        e.glow = g;
    }
    if (auto* v = n.prop("tint")) {
        double m[8];
        std::vector<std::string> parts = splitWords(v->text);
        if (parts.size() != 8) return fail(*v, "'tint' takes eight numbers: rm gm bm am ro go bo ao");
        for (int k = 0; k < 8; ++k) {
            const std::string& part = parts[static_cast<size_t>(k)];
            // readNumber returns how many characters it used, so "1.5x" is refused: three used out
            // of four.
            if (readNumber(part, m[k]) != part.size() || !inRange(m[k]))
                return fail(*v, "'tint' takes eight numbers");
        }
        e.tint = Tint{m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7]};
    }
    for (const Node& c : n.children) {
        // Other children are the caller's business: timeline reads those of a clip or layer, and
        // `place` refuses them.
        if (c.kind != "key") continue;
        Key k;
        if (c.args.empty()) return fail(c, "'key' needs a frame number");
        double f;
        if (!num(c, c.args[0], f)) return false;
        if (f < 1 || f > kMaxFrame) return fail(c, "a key's frame must be 1 or more");
        k.frame = toInt(f);
        // A property that the key leaves out stays unset, and Clip::applyKeys looks past this key
        // for it. With x set on frames 1 and 10 and only alpha on frame 5, x runs from 1 to 10
        // without a halt at 5.
        auto opt = [&](const char* key, std::optional<double>& out) {
            if (const Value* v = c.prop(key)) {
                double d;
                if (!num(c, *v, d)) return false;
                out = d;
            }
            return true;
        };
        if (!opt("x", k.x) || !opt("y", k.y) || !opt("sx", k.sx) || !opt("sy", k.sy) ||
            !opt("rot", k.rot) || !opt("alpha", k.alpha))
            return false;
        std::optional<double> sc;
        if (!opt("scale", sc)) return false;
        // In a key `scale` is applied last and wins over `sx` and `sy`, the reverse of the order
        // for the element itself.
        if (sc) k.sx = k.sy = sc;
        if (const Value* v = c.prop("ease")) {
            if (v->text == "linear") k.ease = Ease::Linear;
            else if (v->text == "in") k.ease = Ease::In;
            else if (v->text == "out") k.ease = Ease::Out;
            else if (v->text == "inout") k.ease = Ease::InOut;
            else return fail(*v, "'ease' takes linear, in, out or inout");
        }
        // A key has a list of its own, because checkProps would also let through shared names such
        // as `mask` that are not read for a key.
        for (const auto& p : c.props) {
            static const std::set<std::string> ok = {"x", "y", "sx", "sy", "scale", "rot", "alpha", "ease"};
            if (!ok.count(p.first)) return fail(p.second, "unknown property '" + p.first + "' on 'key'");
        }
        e.keys.push_back(k);
    }
    // Clip::applyKeys walks the list once and takes the last key up to the frame and the first one
    // after it, so the keys must stand in rising order of frame, however the file lists them.
    std::sort(e.keys.begin(), e.keys.end(), [](const Key& a, const Key& b) { return a.frame < b.frame; });
    return true;
}

// An absent property leaves the default of Style, while `none` clears it. The white default in
// element() asks has() and not the value, so fill=none stays unfilled.
bool DefBuilder::style(const Node& n, Style& s) {
    if (auto* v = n.prop("fill"))
        if (!colour(*v, s.fill)) return false;
    if (auto* v = n.prop("stroke"))
        if (!colour(*v, s.stroke)) return false;
    return propNum(n, "width", s.width);
}

// `out` must have room for `count` numbers. Arguments beyond `count` are ignored.
bool DefBuilder::args(const Node& n, size_t count, double* out) {
    if (n.args.size() < count)
        return fail(n, "'" + n.kind + "' needs " + std::to_string(count) + " numbers");
    for (size_t i = 0; i < count; ++i)
        if (!num(n, n.args[i], out[i])) return false;
    return true;
}

bool DefBuilder::image(const Node& n, ElementDef& e) {
    if (n.args.empty()) return fail(n, "'image' needs a file");
    std::string why;
    // The path is resolved and the file checked while parsing, so a missing picture is an error at
    // the line that names it.
    e.file = lib.resolve(n.args[0].text, why);
    if (e.file.empty()) return fail(n.args[0], why);
    why = notRegularFile(e.file);
    if (!why.empty()) return fail(n.args[0], "the picture '" + n.args[0].text + "' " + why);
    // Three forms are read: file x y w h fixes the box, file x y gives only its corner, and the
    // file alone keeps the default corner. For the last two, naturalSize makes Builder::element
    // take the size from the picture.
    if (n.args.size() >= 5) {
        double b[4];
        for (int i = 0; i < 4; ++i)
            if (!num(n, n.args[i + 1], b[i])) return false;
        e.box = QRectF(b[0], b[1], b[2], b[3]);
    } else if (n.args.size() >= 3) {
        double b[2];
        for (int i = 0; i < 2; ++i)
            if (!num(n, n.args[i + 1], b[i])) return false;
        e.box = QRectF(b[0], b[1], 0, 0);
        e.naturalSize = true;
    } else {
        e.naturalSize = true;
    }
    return true;
}

bool DefBuilder::text(const Node& n, ElementDef& e) {
    // text NAME x y w h
    size_t i = 0;
    // A first argument that is not a number is the name, and the box starts one place later: in
    // `text t1 10 20 200 40` the box begins at index 1. This name replaces one given by name=,
    // because common() has already run.
    if (!n.args.empty() && !n.args[0].isNumber()) {
        e.name = n.args[0].text;
        i = 1;
    }
    if (n.args.size() < i + 4) return fail(n, "'text' needs a box: x y w h");
    double b[4];
    for (int k = 0; k < 4; ++k)
        if (!num(n, n.args[i + k], b[k])) return false;
    e.box = QRectF(b[0], b[1], b[2], b[3]);
    if (auto* v = n.prop("text")) e.text = v->text;
    else e.text = std::string();
    TextStyle& t = e.textStyle;
    if (!propNum(n, "size", t.size) || !propBool(n, "bold", t.bold)) return false;
    if (auto* v = n.prop("color"))
        if (!colour(*v, t.color)) return false;
    if (auto* v = n.prop("font")) t.font = v->text;
    if (auto* v = n.prop("align")) {
        if (v->text == "left") t.halign = -1;
        else if (v->text == "center" || v->text == "centre") t.halign = 0;
        else if (v->text == "right") t.halign = 1;
        else return fail(*v, "'align' takes left, center or right");
    }
    if (auto* v = n.prop("valign")) {
        if (v->text == "top") t.valign = -1;
        else if (v->text == "middle") t.valign = 0;
        else if (v->text == "bottom") t.valign = 1;
        else return fail(*v, "'valign' takes top, middle or bottom");
    }
    return true;
}

// Commas count as spaces, so numbers pair up by position alone: "0,0 10,5" and "0 0 10 5" give the
// same two points. Points are appended to `poly`, so the caller passes an empty one.
bool DefBuilder::parsePoints(const std::string& s, QPolygonF& poly) {
    std::string t = s;
    for (char& c : t)
        if (c == ',') c = ' ';
    std::string_view p(t);
    std::vector<double> v;
    while (!p.empty()) {
        while (!p.empty() && (p[0] == ' ' || p[0] == '\t')) p.remove_prefix(1);
        if (p.empty()) break;
        double d = 0;
        size_t used = readNumber(p, d);
        // Zero characters used means that no number starts here; without this exit the loop would
        // never move on.
        if (used == 0 || !inRange(d)) return false;
        v.push_back(d);
        p.remove_prefix(used);
    }
    // Four numbers make the two points a shape needs at least, and an odd count would leave an x
    // without its y.
    if (v.size() < 4 || v.size() % 2) return false;
    if (v.size() / 2 > static_cast<size_t>(kMaxPathPoints)) return false;
    for (size_t i = 0; i + 1 < v.size(); i += 2) poly << QPointF(v[i], v[i + 1]);
    return true;
}

// Turns one node into definitions and appends them to `out`. A false result with `error` still
// empty means that the kind is not known, and timeline then writes that message itself; so a new
// branch that fails for another reason must call fail().
bool DefBuilder::element(const Node& n, std::vector<ElementDef>& out, int depth) {
    ElementDef e;
    const std::string& k = n.kind;
    if (k == "place") {
        if (!checkProps(n, {"frame", "stop", "text"})) return false;
        if (n.args.empty()) return fail(n, "'place' needs a symbol name");
        e.kind = ElementDef::Kind::Place;
        e.symbol = n.args[0].text;
        if (!common(n, e)) return false;
        double f = 1;
        if (!propNum(n, "frame", f)) return false;
        // The symbol is looked up only when the element is built; Builder::element then holds this
        // frame within the clip's length.
        e.startFrame = toInt(f, 1);
        if (!propBool(n, "stop", e.startStopped)) return false;
        if (auto* v = n.prop("text")) e.text = v->text;
        for (const Node& c : n.children)
            if (c.kind != "key") return fail(c, "only 'key' may stand inside 'place'");
    } else if (k == "clip" || k == "layer") {
        if (!checkProps(n, {"length", "class"})) return false;
        e.kind = k == "clip" ? ElementDef::Kind::Clip : ElementDef::Kind::Layer;
        if (!common(n, e)) return false;
        // A clip or layer carries a symbol of its own. It is not entered in the table of symbols,
        // so `place` cannot show it by name.
        auto sym = std::make_shared<SymbolDef>();
        sym->name = e.name;
        sym->sourceFile = file;
        sym->line = n.line;
        if (auto* v = n.prop("class")) sym->cls = v->text;
        if (!timeline(n.children, *sym, depth + 1, /*allowKeys=*/true)) return false;
        // Has to follow the call to timeline, which sets `frames` from the content: with a last
        // key on frame 30, length=20 still gives 20 frames.
        if (auto* v = n.prop("length")) {
            double f;
            if (!num(n, *v, f)) return false;
            sym->frames = toInt(f, 1, kMaxFrame);
        }
        e.inlineSym = sym;
    } else if (k == "rect" || k == "ellipse" || k == "circle" || k == "poly" || k == "line" ||
               k == "path") {
        if (!checkProps(n, {"fill", "stroke", "width", "r"})) return false;
        e.kind = ElementDef::Kind::Shape;
        if (!common(n, e) || !style(n, e.style)) return false;
        if (k == "rect") {
            double b[4];
            if (!args(n, 4, b)) return false;
            double r = 0;
            if (!propNum(n, "r", r)) return false;
            if (r > 0) e.path.addRoundedRect(QRectF(b[0], b[1], b[2], b[3]), r, r);
            else e.path.addRect(QRectF(b[0], b[1], b[2], b[3]));
            if (!n.has("fill") && !n.has("stroke")) e.style.fill = QColor(Qt::white);
        } else if (k == "ellipse") {
            double b[4];
            if (!args(n, 4, b)) return false;
            // The numbers are the centre and two radii, unlike those of `rect`, which are a corner
            // and a size.
            e.path.addEllipse(QPointF(b[0], b[1]), b[2], b[3]);
        } else if (k == "circle") {
            double b[3];
            if (!args(n, 3, b)) return false;
            e.path.addEllipse(QPointF(b[0], b[1]), b[2], b[2]);
        } else if (k == "poly" || k == "line") {
            if (n.args.empty()) return fail(n, "'" + k + "' needs points \"x,y x,y ...\"");
            QPolygonF poly;
            if (!parsePoints(n.args[0].text, poly))
                return fail(n.args[0], "'" + k + "' needs at least two points \"x,y x,y ...\", and takes at most " +
                                           std::to_string(kMaxPathPoints));
            if (k == "poly") {
                // The first point is repeated so that the outline ends where it began; a `line`
                // stays open.
                poly << poly.first();
                e.path.addPolygon(poly);
                e.path.closeSubpath();
            } else {
                e.path.addPolygon(poly);
                // A line is drawn as a stroke unless the file says otherwise: no fill between its
                // points, and a dark grey pen when no stroke is given.
                if (!n.has("fill")) e.style.fill.reset();
                if (!n.has("stroke")) e.style.stroke = QColor(0x2B, 0x2B, 0x2B);
            }
        } else {
            if (n.args.empty()) return fail(n, "'path' needs path data");
            std::string why;
            if (!parseSvgPath(n.args[0].text, e.path, why)) return fail(n.args[0], "bad path data: " + why);
        }
        // White is a stand-by for a shape that names no paint at all; a stroke alone is enough to
        // keep it away. `line` is not in the list because it has settled its own paint above.
        if ((k == "ellipse" || k == "circle" || k == "poly" || k == "path") && !n.has("fill") &&
            !n.has("stroke"))
            e.style.fill = QColor(Qt::white);
    } else if (k == "image") {
        if (!checkProps(n, {"stretch"})) return false;
        e.kind = ElementDef::Kind::Image;
        if (auto* v = n.prop("stretch")) e.stretch = v->text == "true";
        if (!common(n, e) || !image(n, e)) return false;
    } else if (k == "text") {
        if (!checkProps(n, {"text", "size", "color", "font", "bold", "align", "valign"})) return false;
        e.kind = ElementDef::Kind::Text;
        if (!common(n, e) || !text(n, e)) return false;
    } else if (k == "ink") {
        if (!checkProps(n, {})) return false;
        e.kind = ElementDef::Kind::Ink;
        if (!common(n, e)) return false;
        if (!n.args.empty()) e.name = n.args[0].text;
    } else if (k == "row" || k == "grid") {
        // Returns at once because array() counts and appends its elements itself; going on would
        // add an extra, empty one.
        return array(n, out);
    } else {
        return false;
    }
    // A clip or layer counts as one here, on top of the elements inside it, which its own timeline
    // has already counted.
    if (!define(n, 1)) return false;
    out.push_back(std::move(e));
    return true;
}

// Makes one base `place` from the shared properties, then copies it and changes just the name, the
// position and perhaps the text. Start frame, keys, span and the rest are the same in all copies.
bool DefBuilder::array(const Node& n, std::vector<ElementDef>& out) {
    bool grid = n.kind == "grid";
    if (!checkProps(n, {"prefix", "from", "count", "rows", "cols", "dx", "dy", "texts", "text",
                        "frame", "stop"}))
        return false;
    if (n.args.empty()) return fail(n, "'" + n.kind + "' needs a symbol name");
    std::string prefix = grid ? "s" : "a";
    if (auto* v = n.prop("prefix")) prefix = v->text;
    double from = 0, count = 1, cols = 1, dx = 0, dy = 0;
    if (!propNum(n, "from", from) || !propNum(n, "count", count) || !propNum(n, "cols", cols) ||
        !propNum(n, "dx", dx) || !propNum(n, "dy", dy))
        return false;
    std::string rows = "a";
    if (auto* v = n.prop("rows")) rows = v->text;
    // Checked before the casts and loops below. `rows` holds one letter for each row, so the
    // largest grid is 26 rows of 100, and the longest row has 1000 elements.
    if (count < 0 || count > 1000 || cols < 1 || cols > 100 || rows.size() > 26 || from < 0 || from > 1e6)
        return fail(n, "'" + n.kind + "' has too many elements");
    std::vector<std::string> texts;
    if (auto* v = n.prop("texts")) texts = splitWords(v->text);
    ElementDef base;
    base.kind = ElementDef::Kind::Place;
    base.symbol = n.args[0].text;
    if (!common(n, base)) return false;
    // One name on all the copies would put duplicates on the same frame, which timeline refuses.
    if (n.has("name")) return fail(n, "'" + n.kind + "' names its elements by 'prefix'");
    double f = 1;
    if (!propNum(n, "frame", f)) return false;
    base.startFrame = toInt(f, 1);
    if (!propBool(n, "stop", base.startStopped)) return false;
    if (auto* v = n.prop("text")) base.text = v->text;
    // The full number is counted before the first copy is made, so an array that is too large
    // costs no memory.
    if (!define(n, grid ? rows.size() * static_cast<size_t>(toInt(cols)) : static_cast<size_t>(toInt(count))))
        return false;
    int idx = 0;
    if (grid) {
        // With prefix "s", rows="ab" and cols=3 the names are sa0, sa1, sa2, sb0, sb1, sb2. `idx`
        // runs on across the rows, so the fourth word of `texts` goes to sb0; copies past the last
        // word keep the shared `text`.
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < toInt(cols); ++c) {
                ElementDef e = base;
                e.name = prefix + rows[r] + std::to_string(c);
                e.x = base.x + dx * c;
                e.y = base.y + dy * static_cast<double>(r);
                if (idx < static_cast<int>(texts.size())) e.text = texts[idx];
                ++idx;
                out.push_back(std::move(e));
            }
    } else {
        for (int i = 0; i < toInt(count); ++i) {
            ElementDef e = base;
            // With from=1, count=3, x=10 and dx=50 this gives a1 at 10, a2 at 60 and a3 at 110.
            // Both dx and dy apply at each step, so a row may also run down or aslant.
            e.name = prefix + std::to_string(toInt(from) + i);
            e.x = base.x + dx * i;
            e.y = base.y + dy * i;
            if (i < static_cast<int>(texts.size())) e.text = texts[i];
            out.push_back(std::move(e));
        }
    }
    return true;
}

bool DefBuilder::action(const Node& n, SymbolDef& s) {
    if (n.args.size() < 2) return fail(n, "'action' needs a frame and what to do: stop, play, goto or sound");
    double f;
    if (!num(n, n.args[0], f)) return false;
    if (f < 1 || f > kMaxFrame) return fail(n, "an action's frame must be 1 or more");
    Action a;
    const std::string& what = n.args[1].text;
    if (what == "stop") a.kind = Action::Kind::Stop;
    else if (what == "play") a.kind = Action::Kind::Play;
    else if (what == "goto") {
        if (n.args.size() < 3) return fail(n, "'goto' needs a frame or a label");
        if (n.args[2].isNumber()) {
            double g;
            if (!num(n, n.args[2], g)) return false;
            if (g < 1) return fail(n.args[2], "frames count from 1");
            // A target past the last frame is not refused here; Clip::showFrame clamps it when the
            // action runs.
            a.frame = toInt(g);
        } else {
            // The label may be defined further down in the file, so timeline checks it after
            // reading all the nodes.
            a.label = n.args[2].text;
        }
        a.kind = Action::Kind::GotoPlay;
        if (n.args.size() >= 4) {
            if (n.args[3].text == "stop") a.kind = Action::Kind::GotoStop;
            else if (n.args[3].text != "play") return fail(n.args[3], "'goto' ends in play or stop");
        }
    } else if (what == "sound") {
        if (n.args.size() < 3) return fail(n, "'sound' needs the name of one of the scene's sounds");
        a.kind = Action::Kind::Sound;
        // The sound's name shares the `label` field with goto, which is why timeline leaves sounds
        // out of its check for unknown labels.
        a.label = n.args[2].text;
    } else {
        return fail(n.args[1], "unknown action '" + what + "': use stop, play, goto or sound");
    }
    // Several actions may stand on one frame. Clip::showFrame runs them in turn and breaks off
    // when one of them has moved the clip to another frame.
    s.actions.emplace(toInt(f), a);
    return true;
}

// Reads the content of a symbol, clip or layer into `s`. It calls element() for each drawable
// node, and element() calls back here for a nested clip or layer. The length comes out as the
// highest frame named by a label, an action, a closed span or a key, and is at least 1.
bool DefBuilder::timeline(const std::vector<Node>& nodes, SymbolDef& s, int depth, bool allowKeys) {
    // A symbol starts at 0 and each clip or layer inside adds one, so 32 levels pass and the next
    // is refused before the recursion can use up the stack.
    if (depth > 32) return fail(0, 0, "clips nested too deeply");
    int last = 1;
    for (const Node& n : nodes) {
        if (n.kind == "label") {
            if (n.args.size() < 2) return fail(n, "'label' needs a name and a frame");
            double f;
            if (!num(n, n.args[1], f)) return false;
            if (f < 1 || f > kMaxFrame) return fail(n, "a label's frame must be 1 or more");
            s.labels[n.args[0].text] = toInt(f);
            last = std::max(last, toInt(f));
        } else if (n.kind == "action") {
            if (!action(n, s)) return false;
            last = std::max(last, toInt(n.args[0].number));
        } else if (n.kind == "data") {
            // Kept as it was read, without a check of its content. A second `data` node replaces
            // the first.
            s.data = n;
        } else if (n.kind == "key" && allowKeys) {
            continue;  // keys of an inline clip move the clip itself
        } else {
            // element() can append one definition or, for a row or grid, many or none, so the loop
            // below goes over all that came after this index.
            size_t before = s.children.size();
            if (!element(n, s.children, depth)) {
                if (!error.empty()) return false;
                return fail(n, "unknown node '" + n.kind + "'");
            }
            for (size_t i = before; i < s.children.size(); ++i) {
                const ElementDef& e = s.children[i];
                // An open span such as "5-" counts with its first frame; taking its end would
                // stretch the timeline to INT_MAX frames.
                if (e.to != INT_MAX) last = std::max(last, e.to);
                else last = std::max(last, e.from);
                for (const Key& k : e.keys) last = std::max(last, k.frame);
            }
        }
    }
    for (const auto& a : s.actions)
        if (a.second.kind != Action::Kind::Sound && !a.second.label.empty() && !s.labels.count(a.second.label))
            return fail(s.line, 0, "an action goes to the unknown label '" + a.second.label + "'");
    // Each entry joins the name and the first frame: `b` on 1-10 and `b` on 11-20 go in as "b@1"
    // and "b@11", so both may stay.
    std::set<std::string> names;
    for (const ElementDef& e : s.children) {
        if (e.name.empty()) continue;
        // Elements on disjoint frame spans may share a name; warn only for true duplicates.
        if (!names.insert(e.name + "@" + std::to_string(e.from)).second)
            return fail(e.line, 0, "two elements are named '" + e.name + "' on the same frame");
    }
    s.frames = last;
    return true;
}

bool DefBuilder::sound(const Node& n, std::map<std::string, SoundDef>& sounds) {
    if (n.args.empty()) return fail(n, "'sound' needs a name");
    SoundDef s;
    s.name = n.args[0].text;
    s.sourceFile = file;
    s.line = n.line;
    for (const auto& p : n.props) {
        static const std::set<std::string> ok = {"say", "file", "voice", "speed", "pitch"};
        if (!ok.count(p.first)) return fail(p.second, "unknown property '" + p.first + "' on 'sound'");
    }
    // With both `say` and `file` given, `say` wins and `file` is not read.
    if (auto* v = n.prop("say")) {
        s.say = v->text;
        if (s.say.empty()) return fail(*v, "a narration needs words");
        if (auto* vv = n.prop("voice")) s.voice = vv->text;
        // The cast is needed because isalnum is undefined for negative values, which the bytes of
        // non-ASCII text can have where char is signed.
        for (char c : s.voice)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '+')
                return fail(n, "'voice' takes a voice name such as en-us");
        // Has no starting value, and propNum would leave it so for an absent property; hence the
        // has() test before each use.
        double d;
        if (n.has("speed")) {
            if (!propNum(n, "speed", d)) return false;
            s.speed = toInt(d, 80, 400);
        }
        if (n.has("pitch")) {
            if (!propNum(n, "pitch", d)) return false;
            s.pitch = toInt(d, 0, 99);
        }
        // Has to come after voice, speed and pitch are set, because the file name is made from
        // them. Whether the file exists is not checked, so a scene can be read before its
        // narration has been spoken.
        if (!lib.voiceDir().empty()) s.file = lib.voiceDir() + "/" + voiceFileName(s);
    } else if (auto* v = n.prop("file")) {
        // Unlike a narration, a recorded sound must be there when the scene file is read.
        std::string why;
        s.file = lib.resolve(v->text, why);
        if (s.file.empty()) return fail(*v, why);
        why = notRegularFile(s.file);
        if (!why.empty()) return fail(*v, "the sound file '" + v->text + "' " + why);
    } else {
        return fail(n, "'sound' needs say=\"...\" or file=...");
    }
    // A later sound with the same name replaces the earlier one.
    sounds[s.name] = s;
    return true;
}

bool DefBuilder::symbol(const Node& n, std::map<std::string, std::shared_ptr<SymbolDef>>& symbols) {
    if (n.args.empty()) return fail(n, "'symbol' needs a name");
    auto s = std::make_shared<SymbolDef>();
    s->name = n.args[0].text;
    s->sourceFile = file;
    s->line = n.line;
    for (const auto& p : n.props) {
        static const std::set<std::string> ok = {"frames", "class", "hover", "cursor"};
        if (!ok.count(p.first)) return fail(p.second, "unknown property '" + p.first + "' on 'symbol'");
    }
    if (auto* v = n.prop("class")) s->cls = v->text;
    if (!propBool(n, "hover", s->hover)) return false;
    if (auto* v = n.prop("cursor")) s->hand = v->text == "hand";
    // With allowKeys false, a `key` directly inside a symbol falls through to element() and is
    // reported as an unknown node; keys belong to the `place` that shows the symbol.
    if (!timeline(n.children, *s, 0, false)) return false;
    // Read after timeline, which would otherwise overwrite it. The given number holds even when it
    // is less than the last frame used inside.
    if (auto* v = n.prop("frames")) {
        double f;
        if (!num(n, *v, f)) return false;
        if (f < 1 || f > kMaxFrame) return fail(*v, "'frames' must be 1 or more");
        s->frames = toInt(f);
    }
    symbols[s->name] = s;
    return true;
}

}  // namespace stage
