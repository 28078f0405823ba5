#include "stage/scenedef.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <set>

#include "stage/files.h"
#include "stage/pathparse.h"

namespace stage {

std::string voiceFileName(const SoundDef& s) {
    // FNV-1a over the settings and the text: the same words with the same voice give the same file.
    std::string key = s.voice + "|" + std::to_string(s.speed) + "|" + std::to_string(s.pitch) + "|" + s.say;
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : key) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[32];
    snprintf(buf, sizeof buf, "%016llx.wav", static_cast<unsigned long long>(h));
    return buf;
}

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

SceneLibrary::SceneLibrary(std::string contentRoot, std::string voiceDir)
    : voiceDir_(std::move(voiceDir)) {
    QFileInfo fi(QString::fromStdString(contentRoot));
    QString canon = fi.canonicalFilePath();
    root_ = canon.isEmpty() ? contentRoot : canon.toStdString();
}

std::string SceneLibrary::resolve(const std::string& rel, std::string& why) const {
    if (rel.empty()) {
        why = "an empty path";
        return {};
    }
    if (rel[0] == '/' || rel[0] == '\\' || (rel.size() > 1 && rel[1] == ':')) {
        why = "the absolute path '" + rel + "' is not allowed; paths are relative to the content folder";
        return {};
    }
    if (rel.find('\\') != std::string::npos || rel.find('\0') != std::string::npos) {
        why = "the path '" + rel + "' has characters that are not allowed";
        return {};
    }
    // Walk the parts: no part may climb above the content folder.
    int depth = 0;
    size_t i = 0;
    while (i <= rel.size()) {
        size_t j = rel.find('/', i);
        if (j == std::string::npos) j = rel.size();
        std::string part = rel.substr(i, j - i);
        if (part == "..") {
            if (--depth < 0) {
                why = "the path '" + rel + "' climbs out of the content folder";
                return {};
            }
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        i = j + 1;
    }
    QString abs = QDir(QString::fromStdString(root_)).filePath(QString::fromStdString(rel));
    QString clean = QDir::cleanPath(abs);
    QFileInfo fi(clean);
    QString canon = fi.canonicalFilePath();
    if (canon.isEmpty()) {
        why = "'" + rel + "' does not exist in the content folder";
        return {};
    }
    QString rootQ = QString::fromStdString(root_);
    if (canon != rootQ && !canon.startsWith(rootQ + "/")) {
        why = "the path '" + rel + "' leads out of the content folder";
        return {};
    }
    return canon.toStdString();
}

std::string SceneLibrary::contentName(const std::string& abs) const {
    if (abs.size() > root_.size() && abs.compare(0, root_.size(), root_) == 0 && abs[root_.size()] == '/')
        return abs.substr(root_.size() + 1);
    return abs;
}

bool SceneLibrary::readFile(const std::string& abs, const std::string& shown, std::string& text,
                            std::string& error) const {
    uint64_t size = 0;
    std::string why;
    if (!readRegularFile(abs, kMaxFileSize + 1, text, size, why)) {
        error = shown + ": " + why;
        return false;
    }
    if (size > kMaxFileSize || text.size() > kMaxFileSize) {
        error = shown + ": the file is " + std::to_string(std::max<uint64_t>(size, text.size())) +
                " bytes, more than the " + std::to_string(kMaxFileSize) + " a scene may have";
        text.clear();
        return false;
    }
    return true;
}

// Turns parsed nodes into definitions, collecting the first error.
class DefBuilder {
public:
    DefBuilder(SceneLibrary& lib, std::string file) : lib(lib), file(std::move(file)) {}

    SceneLibrary& lib;
    std::string file;
    std::string error;

    size_t defined = 0;  // element definitions made so far from this file

    // Counts `more` element definitions; a file that defines too many is refused.
    bool define(const Node& n, size_t more) {
        defined += more;
        if (defined <= SceneLibrary::kMaxElements) return true;
        return fail(n, "the file defines more than " + std::to_string(SceneLibrary::kMaxElements) + " elements");
    }

    bool fail(int line, int col, const std::string& msg) {
        if (error.empty()) error = file + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " + msg;
        return false;
    }
    bool fail(const Node& n, const std::string& msg) { return fail(n.line, n.col, msg); }
    bool fail(const Value& v, const std::string& msg) { return fail(v.line, v.col, msg); }

    // Numbers in a scene stay within a million either way: far beyond any screen, and small
    // enough that sizes, frames and device pixels computed from them are never out of range.
    static constexpr double kMaxMagnitude = 1e6;
    static constexpr int kMaxFrame = 1000000;
    static bool inRange(double v) { return std::isfinite(v) && std::abs(v) <= kMaxMagnitude; }

    bool num(const Node& n, const Value& v, double& out) {
        if (!v.isNumber()) return fail(v, "'" + v.text + "' on '" + n.kind + "' is not a number");
        if (!inRange(v.number))
            return fail(v, "the number " + v.text + " is out of range (at most a million either way)");
        out = v.number;
        return true;
    }
    bool propNum(const Node& n, const char* key, double& out) {
        const Value* v = n.prop(key);
        if (!v) return true;
        return num(n, *v, out);
    }
    bool propBool(const Node& n, const char* key, bool& out) {
        const Value* v = n.prop(key);
        if (!v) return true;
        if (v->text == "true" || v->text == "yes" || v->text == "1") out = true;
        else if (v->text == "false" || v->text == "no" || v->text == "0") out = false;
        else return fail(*v, std::string("'") + key + "' takes true or false, not '" + v->text + "'");
        return true;
    }
    bool colour(const Value& v, std::optional<QColor>& out) {
        if (v.text == "none") {
            out.reset();
            return true;
        }
        QColor c(QString::fromStdString(v.text));
        if (!c.isValid()) return fail(v, "'" + v.text + "' is not a colour");
        out = c;
        return true;
    }
    bool colour(const Value& v, QColor& out) {
        std::optional<QColor> c;
        if (!colour(v, c)) return false;
        out = c.value_or(QColor(Qt::transparent));
        return true;
    }

    bool checkProps(const Node& n, std::initializer_list<const char*> allowed) {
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

    bool span(const Value& v, int& from, int& to) {
        const std::string& s = v.text;
        size_t dash = s.find('-');
        auto frameNumber = [&](const std::string& t, int& out) {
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

    bool common(const Node& n, ElementDef& e) {
        e.sourceFile = file;
        e.line = n.line;
        if (auto* v = n.prop("name")) e.name = v->text;
        if (!propNum(n, "x", e.x) || !propNum(n, "y", e.y)) return false;
        double s = 1;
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
                if (readNumber(part, m[k]) != part.size() || !inRange(m[k]))
                    return fail(*v, "'tint' takes eight numbers");
            }
            e.tint = Tint{m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7]};
        }
        for (const Node& c : n.children) {
            if (c.kind != "key") continue;
            Key k;
            if (c.args.empty()) return fail(c, "'key' needs a frame number");
            double f;
            if (!num(c, c.args[0], f)) return false;
            if (f < 1 || f > kMaxFrame) return fail(c, "a key's frame must be 1 or more");
            k.frame = toInt(f);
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
            if (sc) k.sx = k.sy = sc;
            if (const Value* v = c.prop("ease")) {
                if (v->text == "linear") k.ease = Ease::Linear;
                else if (v->text == "in") k.ease = Ease::In;
                else if (v->text == "out") k.ease = Ease::Out;
                else if (v->text == "inout") k.ease = Ease::InOut;
                else return fail(*v, "'ease' takes linear, in, out or inout");
            }
            for (const auto& p : c.props) {
                static const std::set<std::string> ok = {"x", "y", "sx", "sy", "scale", "rot", "alpha", "ease"};
                if (!ok.count(p.first)) return fail(p.second, "unknown property '" + p.first + "' on 'key'");
            }
            e.keys.push_back(k);
        }
        std::sort(e.keys.begin(), e.keys.end(), [](const Key& a, const Key& b) { return a.frame < b.frame; });
        return true;
    }

    bool style(const Node& n, Style& s) {
        if (auto* v = n.prop("fill"))
            if (!colour(*v, s.fill)) return false;
        if (auto* v = n.prop("stroke"))
            if (!colour(*v, s.stroke)) return false;
        return propNum(n, "width", s.width);
    }

    bool args(const Node& n, size_t count, double* out) {
        if (n.args.size() < count)
            return fail(n, "'" + n.kind + "' needs " + std::to_string(count) + " numbers");
        for (size_t i = 0; i < count; ++i)
            if (!num(n, n.args[i], out[i])) return false;
        return true;
    }

    bool image(const Node& n, ElementDef& e) {
        if (n.args.empty()) return fail(n, "'image' needs a file");
        std::string why;
        e.file = lib.resolve(n.args[0].text, why);
        if (e.file.empty()) return fail(n.args[0], why);
        why = notRegularFile(e.file);
        if (!why.empty()) return fail(n.args[0], "the picture '" + n.args[0].text + "' " + why);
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

    bool text(const Node& n, ElementDef& e) {
        // text NAME x y w h
        size_t i = 0;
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

    static bool parsePoints(const std::string& s, QPolygonF& poly) {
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
            if (used == 0 || !inRange(d)) return false;
            v.push_back(d);
            p.remove_prefix(used);
        }
        if (v.size() < 4 || v.size() % 2) return false;
        if (v.size() / 2 > static_cast<size_t>(kMaxPathPoints)) return false;
        for (size_t i = 0; i + 1 < v.size(); i += 2) poly << QPointF(v[i], v[i + 1]);
        return true;
    }

    // Appends the element(s) that node n describes to `out`; true when n was an element.
    bool element(const Node& n, std::vector<ElementDef>& out, int depth) {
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
            e.startFrame = toInt(f, 1);
            if (!propBool(n, "stop", e.startStopped)) return false;
            if (auto* v = n.prop("text")) e.text = v->text;
            for (const Node& c : n.children)
                if (c.kind != "key") return fail(c, "only 'key' may stand inside 'place'");
        } else if (k == "clip" || k == "layer") {
            if (!checkProps(n, {"length", "class"})) return false;
            e.kind = k == "clip" ? ElementDef::Kind::Clip : ElementDef::Kind::Layer;
            if (!common(n, e)) return false;
            auto sym = std::make_shared<SymbolDef>();
            sym->name = e.name;
            sym->sourceFile = file;
            sym->line = n.line;
            if (auto* v = n.prop("class")) sym->cls = v->text;
            if (!timeline(n.children, *sym, depth + 1, /*allowKeys=*/true)) return false;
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
                    poly << poly.first();
                    e.path.addPolygon(poly);
                    e.path.closeSubpath();
                } else {
                    e.path.addPolygon(poly);
                    if (!n.has("fill")) e.style.fill.reset();
                    if (!n.has("stroke")) e.style.stroke = QColor(0x2B, 0x2B, 0x2B);
                }
            } else {
                if (n.args.empty()) return fail(n, "'path' needs path data");
                std::string why;
                if (!parseSvgPath(n.args[0].text, e.path, why)) return fail(n.args[0], "bad path data: " + why);
            }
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
            return array(n, out);
        } else {
            return false;
        }
        if (!define(n, 1)) return false;
        out.push_back(std::move(e));
        return true;
    }

    bool array(const Node& n, std::vector<ElementDef>& out) {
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
        if (count < 0 || count > 1000 || cols < 1 || cols > 100 || rows.size() > 26 || from < 0 || from > 1e6)
            return fail(n, "'" + n.kind + "' has too many elements");
        std::vector<std::string> texts;
        if (auto* v = n.prop("texts")) texts = splitWords(v->text);
        ElementDef base;
        base.kind = ElementDef::Kind::Place;
        base.symbol = n.args[0].text;
        if (!common(n, base)) return false;
        if (n.has("name")) return fail(n, "'" + n.kind + "' names its elements by 'prefix'");
        double f = 1;
        if (!propNum(n, "frame", f)) return false;
        base.startFrame = toInt(f, 1);
        if (!propBool(n, "stop", base.startStopped)) return false;
        if (auto* v = n.prop("text")) base.text = v->text;
        if (!define(n, grid ? rows.size() * static_cast<size_t>(toInt(cols)) : static_cast<size_t>(toInt(count))))
            return false;
        int idx = 0;
        if (grid) {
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
                e.name = prefix + std::to_string(toInt(from) + i);
                e.x = base.x + dx * i;
                e.y = base.y + dy * i;
                if (i < static_cast<int>(texts.size())) e.text = texts[i];
                out.push_back(std::move(e));
            }
        }
        return true;
    }

    bool action(const Node& n, SymbolDef& s) {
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
                a.frame = toInt(g);
            } else {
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
            a.label = n.args[2].text;
        } else {
            return fail(n.args[1], "unknown action '" + what + "': use stop, play, goto or sound");
        }
        s.actions.emplace(toInt(f), a);
        return true;
    }

    bool timeline(const std::vector<Node>& nodes, SymbolDef& s, int depth, bool allowKeys) {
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
                s.data = n;
            } else if (n.kind == "key" && allowKeys) {
                continue;  // keys of an inline clip move the clip itself
            } else {
                size_t before = s.children.size();
                if (!element(n, s.children, depth)) {
                    if (!error.empty()) return false;
                    return fail(n, "unknown node '" + n.kind + "'");
                }
                for (size_t i = before; i < s.children.size(); ++i) {
                    const ElementDef& e = s.children[i];
                    if (e.to != INT_MAX) last = std::max(last, e.to);
                    else last = std::max(last, e.from);
                    for (const Key& k : e.keys) last = std::max(last, k.frame);
                }
            }
        }
        for (const auto& a : s.actions)
            if (a.second.kind != Action::Kind::Sound && !a.second.label.empty() && !s.labels.count(a.second.label))
                return fail(s.line, 0, "an action goes to the unknown label '" + a.second.label + "'");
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

    bool sound(const Node& n, std::map<std::string, SoundDef>& sounds) {
        if (n.args.empty()) return fail(n, "'sound' needs a name");
        SoundDef s;
        s.name = n.args[0].text;
        s.sourceFile = file;
        s.line = n.line;
        for (const auto& p : n.props) {
            static const std::set<std::string> ok = {"say", "file", "voice", "speed", "pitch"};
            if (!ok.count(p.first)) return fail(p.second, "unknown property '" + p.first + "' on 'sound'");
        }
        if (auto* v = n.prop("say")) {
            s.say = v->text;
            if (s.say.empty()) return fail(*v, "a narration needs words");
            if (auto* vv = n.prop("voice")) s.voice = vv->text;
            for (char c : s.voice)
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '+')
                    return fail(n, "'voice' takes a voice name such as en-us");
            double d;
            if (n.has("speed")) {
                if (!propNum(n, "speed", d)) return false;
                s.speed = toInt(d, 80, 400);
            }
            if (n.has("pitch")) {
                if (!propNum(n, "pitch", d)) return false;
                s.pitch = toInt(d, 0, 99);
            }
            if (!lib.voiceDir().empty()) s.file = lib.voiceDir() + "/" + voiceFileName(s);
        } else if (auto* v = n.prop("file")) {
            std::string why;
            s.file = lib.resolve(v->text, why);
            if (s.file.empty()) return fail(*v, why);
            why = notRegularFile(s.file);
            if (!why.empty()) return fail(*v, "the sound file '" + v->text + "' " + why);
        } else {
            return fail(n, "'sound' needs say=\"...\" or file=...");
        }
        sounds[s.name] = s;
        return true;
    }

    bool symbol(const Node& n, std::map<std::string, std::shared_ptr<SymbolDef>>& symbols) {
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
        if (!timeline(n.children, *s, 0, false)) return false;
        if (auto* v = n.prop("frames")) {
            double f;
            if (!num(n, *v, f)) return false;
            if (f < 1 || f > kMaxFrame) return fail(*v, "'frames' must be 1 or more");
            s->frames = toInt(f);
        }
        symbols[s->name] = s;
        return true;
    }
};

std::shared_ptr<const SceneLibrary::Lib> SceneLibrary::library(const std::string& rel, std::string& error,
                                                                std::vector<std::string>& importing) {
    std::string why;
    std::string abs = resolve(rel + ".lib", why);
    if (abs.empty()) {
        error = why;
        return nullptr;
    }
    auto it = libs_.find(abs);
    if (it != libs_.end()) return it->second;
    for (size_t i = 0; i < importing.size(); ++i)
        if (importing[i] == abs) {
            std::string cycle;
            for (size_t k = i; k < importing.size(); ++k) cycle += contentName(importing[k]) + " > ";
            error = "the library '" + contentName(abs) + "' imports itself: " + cycle + contentName(abs);
            return nullptr;
        }
    if (importing.size() >= kMaxImportDepth) {
        error = "imports nest more than " + std::to_string(kMaxImportDepth) + " deep at '" + rel + "'";
        return nullptr;
    }
    importing.push_back(abs);
    struct Leave {
        std::vector<std::string>& v;
        ~Leave() { v.pop_back(); }
    } leave{importing};
    std::string text;
    if (!readFile(abs, "content/" + rel + ".lib", text, error)) return nullptr;
    std::vector<Node> nodes;
    ParseError pe;
    std::string shown = "content/" + rel + ".lib";
    if (!parseNodes(text, shown, nodes, pe)) {
        error = pe.str();
        return nullptr;
    }
    auto lib = std::make_shared<Lib>();
    DefBuilder b(*this, shown);
    for (const Node& n : nodes) {
        if (n.kind == "symbol") {
            if (!b.symbol(n, lib->symbols)) break;
        } else if (n.kind == "sound") {
            if (!b.sound(n, lib->sounds)) break;
        } else if (n.kind == "import") {
            if (n.args.empty()) {
                b.fail(n, "'import' needs a library path");
                break;
            }
            std::string err;
            auto sub = library(n.args[0].text, err, importing);
            if (!sub) {
                b.fail(n, err);
                break;
            }
            for (auto& s : sub->symbols) lib->symbols.insert(s);
            for (auto& s : sub->sounds) lib->sounds.insert(s);
        } else {
            b.fail(n, "a library holds only 'symbol', 'sound' and 'import', not '" + n.kind + "'");
            break;
        }
    }
    if (!b.error.empty()) {
        error = b.error;
        return nullptr;
    }
    libs_[abs] = lib;
    return lib;
}

namespace {

// Checks what building the scene's symbols takes: every placed symbol is defined, no symbol places
// itself (directly or through others), nesting stays shallow, every instance stays under the
// element cap, and every mask names an element beside its user. Each symbol is looked at once,
// so the check is linear in the definitions however often symbols place each other.
class SymbolCheck {
public:
    SymbolCheck(const std::map<std::string, std::shared_ptr<SymbolDef>>& syms, std::string& error)
        : syms_(syms), error_(error) {}

    bool check(const SymbolDef& s) { return info_[&s].done || visit(s); }

private:
    struct Info {
        bool done = false, onPath = false;
        int depth = 1;                        // nesting levels of an instance, itself included
        uint64_t elements = 0;                // elements an instance builds, up to the cap and one more
        const SymbolDef* deepest = nullptr;  // the symbol inside it that nests deepest
    };

    static std::string shownName(const SymbolDef& s) {
        return s.name.empty() ? "(clip at line " + std::to_string(s.line) + ")" : s.name;
    }
    static std::string place(const ElementDef& e) { return e.sourceFile + ":" + std::to_string(e.line) + ": "; }

    // The names from path_[from] on, then `next`, then (when `descend`) the deepest symbols in it.
    std::string chain(size_t from, const SymbolDef* next, bool descend) const {
        std::string c;
        for (size_t i = from; i < path_.size(); ++i) c += shownName(*path_[i]) + " > ";
        c += shownName(*next);
        if (descend)
            for (const SymbolDef* d = info_.at(next).deepest; d; d = info_.at(d).deepest) c += " > " + shownName(*d);
        return c;
    }

    bool visit(const SymbolDef& s) {
        Info* info = &info_[&s];
        info->onPath = true;
        path_.push_back(&s);
        std::set<std::string> names;
        for (const ElementDef& e : s.children)
            if (!e.name.empty()) names.insert(e.name);
        uint64_t elements = 0;
        for (const ElementDef& e : s.children) {
            elements = std::min(elements + 1, kCapPlusOne);
            const SymbolDef* sub = nullptr;
            if (e.kind == ElementDef::Kind::Place) {
                auto it = syms_.find(e.symbol);
                if (it == syms_.end()) {
                    error_ = place(e) + "the symbol '" + e.symbol + "' is not defined" +
                             (e.name.empty() ? "" : " (element '" + e.name + "')");
                    return false;
                }
                sub = it->second.get();
            } else if (e.inlineSym) {
                sub = e.inlineSym.get();
            }
            if (sub) {
                Info& si = info_[sub];
                if (si.onPath) {
                    size_t at = static_cast<size_t>(std::find(path_.begin(), path_.end(), sub) - path_.begin());
                    error_ = place(e) + "the symbol '" + shownName(*sub) + "' places itself: " + chain(at, sub, false);
                    return false;
                }
                if (!si.done && path_.size() >= kMaxNesting) {
                    error_ = place(e) + "symbols and clips nest more than " + std::to_string(kMaxNesting) +
                             " deep: " + chain(0, sub, false);
                    return false;
                }
                if (!si.done && !visit(*sub)) return false;
                if (path_.size() + static_cast<size_t>(si.depth) > kMaxNesting) {
                    error_ = place(e) + "symbols and clips nest more than " + std::to_string(kMaxNesting) +
                             " deep: " + chain(0, sub, true);
                    return false;
                }
                elements = std::min(elements + si.elements, kCapPlusOne);
                if (si.depth + 1 > info->depth) {
                    info->depth = si.depth + 1;
                    info->deepest = sub;
                }
            }
            if (!e.mask.empty() && !names.count(e.mask)) {
                error_ = place(e) + "the mask '" + e.mask + "' is not an element beside '" + e.name + "'";
                return false;
            }
        }
        if (elements > kMaxElements) {
            error_ = s.sourceFile + ":" + std::to_string(s.line) + ": " +
                     (s.line ? "an instance of '" + shownName(s) + "'" : std::string("the scene")) +
                     " would build more than " + std::to_string(kMaxElements) + " elements";
            return false;
        }
        info->elements = elements;
        info->onPath = false;
        info->done = true;
        path_.pop_back();
        return true;
    }

    static constexpr size_t kMaxNesting = 32;
    static constexpr uint64_t kMaxElements = SceneLibrary::kMaxElements;
    static constexpr uint64_t kCapPlusOne = kMaxElements + 1;
    const std::map<std::string, std::shared_ptr<SymbolDef>>& syms_;
    std::string& error_;
    std::map<const SymbolDef*, Info> info_;
    std::vector<const SymbolDef*> path_;
};

// The raster pictures that the scene can show, on any of its frames and in any symbol it places,
// decoded together stay within what a screen may hold.
bool screenPictures(const SceneLibrary& lib, const SceneDef& def, std::string& error) {
    std::set<const SymbolDef*> seen;
    std::set<std::string> files;
    std::vector<const SymbolDef*> todo{def.root.get()};
    uint64_t total = 0;
    while (!todo.empty()) {
        const SymbolDef* sym = todo.back();
        todo.pop_back();
        if (!seen.insert(sym).second) continue;
        for (const ElementDef& e : sym->children) {
            if (e.inlineSym) todo.push_back(e.inlineSym.get());
            if (e.kind == ElementDef::Kind::Place)
                if (auto it = def.symbols.find(e.symbol); it != def.symbols.end()) todo.push_back(it->second.get());
            if (e.kind != ElementDef::Kind::Image || !files.insert(e.file).second) continue;
            total += rasterDecodedBytes(e.file);
            if (total > kMaxScreenPictures) {
                error = e.sourceFile + ":" + std::to_string(e.line) + ": with the picture '" + lib.contentName(e.file) +
                        "' the scene's pictures take " + std::to_string(total >> 20) + " MiB decoded, more than the " +
                        std::to_string(kMaxScreenPictures >> 20) + " MiB a screen may show";
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::shared_ptr<const SceneDef> SceneLibrary::parseScene(const std::string& text,
                                                         const std::string& file,
                                                         const std::string& path,
                                                         std::string& error) {
    std::vector<Node> nodes;
    ParseError pe;
    if (!parseNodes(text, file, nodes, pe)) {
        error = pe.str();
        return nullptr;
    }
    auto def = std::make_shared<SceneDef>();
    def->path = path;
    def->sourceFile = file;
    def->root = std::make_shared<SymbolDef>();
    def->root->name = path;
    def->root->sourceFile = file;
    DefBuilder b(*this, file);
    std::vector<Node> timelineNodes;
    std::map<std::string, std::shared_ptr<SymbolDef>> own;
    std::map<std::string, SoundDef> ownSounds;
    bool sawScene = false;
    for (const Node& n : nodes) {
        if (n.kind == "scene") {
            if (sawScene) {
                b.fail(n, "a file has one 'scene' line");
                break;
            }
            sawScene = true;
            for (const auto& p : n.props) {
                static const std::set<std::string> ok = {"width", "height", "fps", "class", "frames", "bg"};
                if (!ok.count(p.first)) {
                    b.fail(p.second, "unknown property '" + p.first + "' on 'scene'");
                    break;
                }
            }
            if (!b.error.empty()) break;
            if (!b.propNum(n, "width", def->width) || !b.propNum(n, "height", def->height) ||
                !b.propNum(n, "fps", def->fps))
                break;
            if (def->fps < 1 || def->fps > 120) {
                b.fail(n, "'fps' must be between 1 and 120");
                break;
            }
            if (def->width < 1 || def->height < 1 || def->width > 8192 || def->height > 8192) {
                b.fail(n, "the scene size is out of range");
                break;
            }
            if (auto* v = n.prop("class")) def->cls = v->text;
            if (auto* v = n.prop("bg")) {
                std::optional<QColor> c;
                if (!b.colour(*v, c)) break;
                def->bg = c;
            }
        } else if (n.kind == "import") {
            if (n.args.empty()) {
                b.fail(n, "'import' needs a library path");
                break;
            }
            std::string err;
            std::vector<std::string> importing;
            auto lib = library(n.args[0].text, err, importing);
            if (!lib) {
                b.fail(n, err);
                break;
            }
            for (auto& s : lib->symbols) def->symbols[s.first] = s.second;
            for (auto& s : lib->sounds) def->sounds[s.first] = s.second;
            def->imports.push_back(n.args[0].text);
        } else if (n.kind == "sound") {
            if (!b.sound(n, ownSounds)) break;
        } else if (n.kind == "symbol") {
            if (!b.symbol(n, own)) break;
        } else if (n.kind == "data") {
            def->data = n;
        } else {
            timelineNodes.push_back(n);
        }
    }
    if (b.error.empty() && !sawScene) b.fail(1, 1, "a scene file must have a 'scene' line");
    if (b.error.empty()) b.timeline(timelineNodes, *def->root, 0, false);
    if (!b.error.empty()) {
        error = b.error;
        return nullptr;
    }
    for (auto& s : own) def->symbols[s.first] = s.second;
    for (auto& s : ownSounds) def->sounds[s.first] = s.second;
    for (const Node& n : nodes)
        if (n.kind == "scene" && n.has("frames")) {
            double f = 1;
            b.propNum(n, "frames", f);
            def->root->frames = toInt(f, 1, DefBuilder::kMaxFrame);
        }
    SymbolCheck check(def->symbols, error);
    if (!check.check(*def->root)) return nullptr;
    for (auto& s : def->symbols)
        if (!check.check(*s.second)) return nullptr;
    // A frame's sound action names one of the scene's sounds.
    std::function<bool(const SymbolDef&, int)> sounds = [&](const SymbolDef& sym, int depth) {
        for (const auto& [frame, a] : sym.actions)
            if (a.kind == Action::Kind::Sound && !def->sounds.count(a.label)) {
                error = sym.sourceFile + ":" + std::to_string(sym.line) + ": frame " + std::to_string(frame) +
                        " plays the sound '" + a.label + "', which the scene does not have";
                return false;
            }
        for (const auto& c : sym.children)
            if (c.inlineSym && depth < 64 && !sounds(*c.inlineSym, depth + 1)) return false;
        return true;
    };
    if (!sounds(*def->root, 0)) return nullptr;
    for (auto& s : def->symbols)
        if (!sounds(*s.second, 0)) return nullptr;
    if (!screenPictures(*this, *def, error)) return nullptr;
    return def;
}

std::shared_ptr<const SceneDef> SceneLibrary::addScene(const std::string& path, const std::string& text,
                                                       std::string& error) {
    auto def = parseScene(text, "content/" + path + ".scene", path, error);
    if (def) added_[path] = def;
    return def;
}

std::shared_ptr<const SceneDef> SceneLibrary::scene(const std::string& path, std::string& error) {
    if (auto a = added_.find(path); a != added_.end()) return a->second;
    auto it = cache_.find(path);
    if (it != cache_.end()) {
        uses_.splice(uses_.end(), uses_, it->second.use);
        return it->second.def;
    }
    std::string why;
    std::string rel = path + ".scene";
    std::string shown = "content/" + rel;
    std::string abs = resolve(rel, why);
    if (abs.empty()) {
        error = "cannot load the scene '" + path + "': " + why;
        return nullptr;
    }
    std::string text;
    if (!readFile(abs, shown, text, error)) {
        error = "cannot load the scene '" + path + "': " + error;
        return nullptr;
    }
    auto def = parseScene(text, shown, path, error);
    if (!def) return nullptr;
    uses_.push_back(path);
    cache_[path] = {def, std::prev(uses_.end())};
    if (cache_.size() > kKeptScenes) {
        cache_.erase(uses_.front());
        uses_.pop_front();
    }
    return def;
}

}  // namespace stage
