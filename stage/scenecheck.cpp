// The checks of a parsed scene that look across its symbols: every placed symbol defined, no symbol
// placing itself, nesting and instance sizes bounded, masks beside their users, every sound a frame
// plays among the scene's sounds, and the scene's pictures within what a screen may hold.
#include <algorithm>
#include <functional>
#include <set>

#include "stage/files.h"
#include "stage/scenecheck.h"

namespace stage {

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

bool checkScene(const SceneLibrary& lib, const SceneDef& def, std::string& error) {
    SymbolCheck check(def.symbols, error);
    if (!check.check(*def.root)) return false;
    for (auto& s : def.symbols)
        if (!check.check(*s.second)) return false;
    // A frame's sound action names one of the scene's sounds.
    std::function<bool(const SymbolDef&, int)> sounds = [&](const SymbolDef& sym, int depth) {
        for (const auto& [frame, a] : sym.actions)
            if (a.kind == Action::Kind::Sound && !def.sounds.count(a.label)) {
                error = sym.sourceFile + ":" + std::to_string(sym.line) + ": frame " + std::to_string(frame) +
                        " plays the sound '" + a.label + "', which the scene does not have";
                return false;
            }
        for (const auto& c : sym.children)
            if (c.inlineSym && depth < 64 && !sounds(*c.inlineSym, depth + 1)) return false;
        return true;
    };
    if (!sounds(*def.root, 0)) return false;
    for (auto& s : def.symbols)
        if (!sounds(*s.second, 0)) return false;
    return screenPictures(lib, def, error);
}

}  // namespace stage
