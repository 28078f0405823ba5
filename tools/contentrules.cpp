#include "tools/contentrules.h"

#include "screens/presentation/storytiming.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <sstream>

namespace contentrules {

namespace storytiming = courseware::storytiming;

namespace {

std::string fmt(double v) {
    std::ostringstream o;
    o.precision(1);
    o << std::fixed << v;
    return o.str();
}

std::string where(const std::string& file, int line) { return file + ":" + std::to_string(line); }

// The dotted name of an element from the scene's root (unnamed elements are left out).
std::string nameOf(const stage::Element& e, const stage::Element& root) {
    std::string n;
    for (const stage::Element* p = &e; p && p != &root; p = p->parent()) {
        if (p->name().empty()) continue;
        n = n.empty() ? p->name() : p->name() + "." + n;
    }
    return n.empty() ? "(unnamed)" : n;
}

bool takesPointer(const stage::Element& e) {
    using T = stage::PointerType;
    return e.hasHandlers(T::Press) || e.hasHandlers(T::Release) || e.hasHandlers(T::Click) || e.hasHandlers(T::Move);
}

void collect(const stage::Element& e, const stage::Element& root, bool handled, std::vector<Area>& out) {
    if (!e.visible() || !e.enabled() || e.isMask()) return;
    if (e.kind() == stage::Element::Kind::Holder && &e != &root) return;  // another scene
    handled = handled || takesPointer(e);
    QRectF own = e.contentBounds();
    if (handled && own.width() > 0 && own.height() > 0)
        out.push_back({nameOf(e, root), e.windowTransform().mapRect(own)});
    for (const auto& c : e.children()) collect(*c, root, handled, out);
}

struct Scales {
    double sx = 1, sy = 1;
};

void walkPictures(const stage::SceneDef& def, const std::vector<stage::ElementDef>& kids, Scales s, int depth,
                  double tolerance, std::set<std::string>& seen, std::vector<std::string>& out) {
    if (depth > 32) return;
    for (const auto& e : kids) {
        // The scale it is placed at (a squash that its keys animate is motion, not its drawing).
        for (const Scales& o : {Scales{e.sx, e.sy}}) {
            Scales t{s.sx * o.sx, s.sy * o.sy};
            if (e.kind == stage::ElementDef::Kind::Image && !e.stretch && !e.file.empty()) {
                QSizeF nat = stage::pictureNaturalSize(e.file);
                QSizeF box = e.naturalSize || e.box.isEmpty() ? nat : e.box.size();
                if (nat.width() <= 0 || nat.height() <= 0 || box.width() <= 0 || box.height() <= 0) continue;
                double r = (box.width() * std::abs(t.sx) / (box.height() * std::abs(t.sy))) /
                           (nat.width() / nat.height());
                double d = std::max(r, 1 / r) - 1;
                std::string at = where(e.sourceFile, e.line);
                if (d > tolerance && seen.insert(at).second) {
                    // The box of the picture's own shape inside the one it has, about the same centre.
                    QRectF fit = box.width() > 0 && !e.naturalSize ? e.box : QRectF(e.box.topLeft(), box);
                    if (r > 1) fit.adjust(fit.width() * (1 - 1 / r) / 2, 0, -fit.width() * (1 - 1 / r) / 2, 0);
                    else fit.adjust(0, fit.height() * (1 - r) / 2, 0, -fit.height() * (1 - r) / 2);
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
                if (it != def.symbols.end()) sym = it->second.get();
            } else if (e.inlineSym) {
                sym = e.inlineSym.get();
            }
            if (sym) walkPictures(def, sym->children, t, depth + 1, tolerance, seen, out);
        }
    }
}

}  // namespace

std::vector<Area> shellTopAreas(stage::Headless& h) {
    h.runShell();
    h.advance(3000);  // past the start-up delay, until the cover shows
    std::vector<Area> out;
    stage::Clip* root = h.top() ? h.top()->contentRoot() : nullptr;
    if (!root) return out;
    int slot = root->indexOf(root->child("ld"));
    if (slot < 0) return out;
    const auto& kids = root->children();
    for (size_t i = static_cast<size_t>(slot) + 1; i < kids.size(); ++i) {
        const stage::Element& e = *kids[i];
        if (!e.visible() || e.kind() == stage::Element::Kind::Holder) continue;
        QRectF b = e.bounds(nullptr);
        if (b.width() > 0 && b.height() > 0) out.push_back({e.name().empty() ? "(unnamed)" : e.name(), b});
    }
    return out;
}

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
            if (both.width() <= 0 || both.height() <= 0 || !said.insert(a.name + "|" + t.name).second) continue;
            out.push_back(sceneFile + ": '" + a.name + "' lies under the shell's '" + t.name +
                          "', which stays above every screen and takes the press");
        }
    return out;
}

std::vector<std::string> distortedPictures(const stage::SceneDef& def, double tolerance) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    if (def.root) walkPictures(def, def.root->children, {}, 0, tolerance, seen, out);
    return out;
}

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
        rel.chop(6);
        paths.push_back(rel.toStdString());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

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
    for (size_t i : found.order) pictures.push_back(&story->children[i]);
    auto lines = storytiming::lines(*words);
    if (lines.size() != pictures.size()) {
        out.push_back(at + ": the story's words have " + std::to_string(lines.size()) + " line(s) and its clip 'story' " +
                      std::to_string(pictures.size()) + " picture(s); write one line of words for each picture");
        return out;
    }
    double total = length(*words);
    std::vector<double> each = lineLengths(*words);
    if (total <= 0 || each.size() != lines.size()) {
        if (skipped) *skipped = true;
        return out;
    }
    std::vector<double> starts = storytiming::lineStarts(each, total);
    double fps = def.fps > 0 ? def.fps : 24;
    for (size_t k = 0; k < pictures.size(); ++k) {
        const stage::ElementDef& p = *pictures[k];
        double shown = (p.from - 1) / fps, drift = shown - starts[k];
        if (std::abs(drift) > tolerance)
            out.push_back(where(p.sourceFile, p.line) + ": picture " + std::to_string(k + 1) +
                          (p.name.empty() ? "" : " (" + p.name + ")") + " comes " + fmt(std::abs(drift)) + " s " +
                          (drift > 0 ? "after" : "before") + " its words (\"" + lines[k].say.substr(0, 40) +
                          "...\" at " + fmt(starts[k]) + " s)");
    }
    int last = pictures.back()->to == INT_MAX ? story->frames : std::min(pictures.back()->to, story->frames);
    double end = last / fps;
    if (end < total - tolerance)
        out.push_back(at + ": the story's pictures end at " + fmt(end) + " s and its words at " + fmt(total) + " s");
    return out;
}

std::vector<std::string> longInstructions(const stage::SceneDef& def, const Duration& length, double limit) {
    std::vector<std::string> out;
    const stage::SoundDef* words = storytiming::words(def);
    for (const auto& [name, s] : def.sounds) {
        if (!s.isNarration() || &s == words) continue;
        double sec = length(s);
        bool estimated = sec < 0;
        if (estimated) sec = estimatedSeconds(s);
        if (sec <= limit) continue;
        out.push_back(where(s.sourceFile, s.line) + ": the narration '" + name + "' runs " +
                      fmt(sec) + " s" + (estimated ? " (estimated)" : "") + "; keep a spoken instruction under " +
                      fmt(limit) + " s: split it or say one part at a time");
    }
    return out;
}

}  // namespace contentrules
