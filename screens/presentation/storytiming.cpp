/*
 * Moves a story's pictures to the times at which its lines are spoken. spokenLines reads the
 * length of each line from a file beside the narration, lineStarts turns the lengths into start
 * times, and timedStory builds a copy of the story symbol with its frames moved to match. pictures
 * finds that symbol and the order of its pictures, which must be as many as the starts. Failures
 * come back as null or empty results, so a caller can keep the written timing.
 */
#include "screens/presentation/storytiming.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "stage/files.h"
#include "stage/number.h"

namespace courseware::storytiming {

bool isStory(const stage::SceneDef& def) {
    // The first frame line that has a slot decides; those without one are passed over.
    for (const auto& n : def.data.children)
        if (n.kind == "frame")
            if (const stage::Value* v = n.prop("slot")) return v->text == "mofa";
    return false;
}

const stage::SoundDef* words(const stage::SceneDef& def) {
    if (!isStory(def)) return nullptr;
    auto it = def.sounds.find("s_qj1");
    return it != def.sounds.end() && it->second.isNarration() ? &it->second : nullptr;
}

std::vector<stage::SoundDef> lines(const stage::SoundDef& s) {
    std::vector<stage::SoundDef> out;
    std::istringstream in(s.say);
    std::string line;
    while (std::getline(in, line)) {
        size_t a = line.find_first_not_of(' '), b = line.find_last_not_of(' ');
        if (a == std::string::npos) continue;
        stage::SoundDef l = s;
        l.say = line.substr(a, b - a + 1);
        l.file.clear();
        out.push_back(l);
    }
    return out;
}

// story points into the toggle's symbol and order holds indexes into story->children, so both
// depend on that symbol staying alive and unchanged.
Pictures pictures(const stage::SceneDef& def) {
    Pictures p;
    auto t = def.symbols.find("title_btn");
    if (t == def.symbols.end()) return p;
    p.toggle = t->second;
    const auto& kids = p.toggle->children;
    for (size_t i = 0; i < kids.size(); ++i)
        if (kids[i].name == "story" && kids[i].inlineSym && kids[i].from <= 2 && kids[i].to >= 2) {
            p.story = kids[i].inlineSym.get();
            p.storyIndex = i;
            break;
        }
    if (!p.story) return p;
    for (size_t i = 0; i < p.story->children.size(); ++i) {
        const stage::ElementDef& c = p.story->children[i];
        // A child present from frame 1 with no end is not counted as a picture and takes no spoken
        // line.
        if (c.from > 1 || c.to < INT_MAX) p.order.push_back(i);
    }
    std::stable_sort(p.order.begin(), p.order.end(),
                     [&](size_t a, size_t b) { return p.story->children[a].from < p.story->children[b].from; });
    return p;
}

std::string linesFile(const stage::SoundDef& s) {
    if (s.file.size() < 4 || s.file.compare(s.file.size() - 4, 4, ".wav") != 0) return {};
    return s.file.substr(0, s.file.size() - 4) + ".lines";
}

std::vector<double> spokenLines(const stage::SoundDef& s, std::string* why) {
    auto fail = [&](const std::string& w) {
        if (why) *why = w;
        return std::vector<double>();
    };
    std::string file = linesFile(s);
    if (file.empty()) return fail("the narration has no spoken file");
    std::string text, reason;
    uint64_t size = 0;
    if (!stage::readRegularFile(file, 64 * 1024, text, size, reason)) return fail(file + " " + reason);
    std::vector<double> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        double ms = 0;
        // The number must take up the whole line: "1200" gives 1.2 s, but "1200 ms" fails the
        // entire file, as does a length above one hour.
        if (stage::readNumber(line, ms) != line.size() || !std::isfinite(ms) || ms <= 0 || ms > 3.6e6)
            return fail(file + ": '" + line.substr(0, 40) + "' is not a length in milliseconds");
        out.push_back(ms / 1000);
    }
    size_t want = lines(s).size();
    if (out.size() != want)
        return fail(file + " holds " + std::to_string(out.size()) + " length(s) for " + std::to_string(want) +
                    " line(s)");
    return out;
}

bool writeSpokenLines(const std::string& file, const std::vector<double>& seconds) {
    // Written beside the target and renamed only once all writes and the close have succeeded, so
    // a failed write leaves an existing file as it was.
    std::string part = file + ".part";
    FILE* f = std::fopen(part.c_str(), "w");
    if (!f) return false;
    bool ok = true;
    for (double s : seconds) ok = ok && std::fprintf(f, "%lld\n", static_cast<long long>(std::llround(s * 1000))) > 0;
    // fclose stands first so that the file is closed even after a failed write.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(part.c_str(), file.c_str()) == 0;
    if (!ok) std::remove(part.c_str());
    return ok;
}

std::vector<double> lineStarts(const std::vector<double>& lineSeconds, double total) {
    double sum = 0;
    for (double l : lineSeconds) sum += std::max(l, 0.0);
    std::vector<double> starts;
    double at = 0;
    for (double l : lineSeconds) {
        starts.push_back(at);
        // Scales the lengths to fill the total: lines of 2 s and 3 s in a total of 6 s start at 0
        // and 2.4.
        at += sum > 0 ? std::max(l, 0.0) * total / sum : 0;
    }
    return starts;
}

std::shared_ptr<stage::SymbolDef> timedStory(const Pictures& p, const std::vector<double>& starts, double total,
                                             double fps) {
    if (!p.story || p.order.empty() || starts.size() != p.order.size()) return nullptr;
    auto out = std::make_shared<stage::SymbolDef>(*p.story);
    const auto& kids = p.story->children;
    size_t n = p.order.size();
    std::vector<int> was(n), now(n);  // each picture's first frame as written, and timed
    for (size_t k = 0; k < n; ++k) {
        was[k] = kids[p.order[k]].from;
        // At 24 fps, starts of 0 and 2.4 s give frames 1 and 59. The next line keeps the starts
        // strictly rising even when two round to the same frame.
        now[k] = stage::toInt(1 + std::round(starts[k] * fps), 1, 1000000);
        if (k > 0) now[k] = std::max(now[k], now[k - 1] + 1);
    }
    const stage::ElementDef& last = kids[p.order.back()];
    int oldEnd = std::max(last.to == INT_MAX ? p.story->frames : std::min(last.to, p.story->frames), was[n - 1]);
    // The last picture keeps at least its written length, and the story lasts at least as long as
    // the sound. With pictures written at 1 and 50, an old end of 100 and 6 s of sound, this is
    // max(59 + 50, 144) = 144.
    int newEnd = std::max(now[n - 1] + (oldEnd - was[n - 1]), stage::toInt(std::ceil(total * fps), 1, 1000000));
    // A frame as written to its frame timed: within picture k's span it moves with the picture's
    // start (and is cut where the next picture now starts); from the story's old end on, with the end.
    auto map = [&](int f) {
        if (f >= oldEnd) return f + (newEnd - oldEnd);
        if (f < was[0]) return std::min(f, now[0]);
        // f is at least was[0] here, so upper_bound is past the first entry and the subtraction
        // cannot go below 0.
        size_t k = static_cast<size_t>(std::upper_bound(was.begin(), was.end(), f) - was.begin()) - 1;
        int moved = f + (now[k] - was[k]);
        return k + 1 < n ? std::min(moved, now[k + 1] - 1) : std::min(moved, newEnd);
    };
    for (auto& c : out->children) {
        if (c.from == 1 && c.to == INT_MAX) {
            // A child that spans the whole story has each key mapped on its own, so its changes
            // follow the pictures they were written against.
            for (auto& key : c.keys) key.frame = std::max(1, map(key.frame));
            continue;
        }
        int shift = map(c.from) - c.from;
        c.from += shift;
        // Maps the frame after the end, then steps back one, so pictures that touched still touch:
        // with the next start moved from 50 to 59, an end of 49 becomes 58, where mapping 49
        // itself would leave a gap.
        if (c.to != INT_MAX) c.to = std::max(c.from, map(c.to + 1) - 1);
        // Its animation keeps its pace.
        for (auto& key : c.keys) key.frame = std::max(1, key.frame + shift);
    }
    out->frames = std::max(1, p.story->frames + (newEnd - oldEnd));
    // Cutting can bring several frames together on one; the multimap keeps all their actions, in
    // their old order.
    std::multimap<int, stage::Action> actions;
    for (const auto& [f, a] : p.story->actions) actions.emplace(map(f), a);
    out->actions = std::move(actions);
    for (auto& [label, f] : out->labels) f = map(f);
    return out;
}

}  // namespace courseware::storytiming
