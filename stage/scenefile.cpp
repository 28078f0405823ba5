// A scene file's top level: its scene line, imports, sounds, symbols, data and root timeline read
// into a scene definition, which is then checked as a whole.
#include <QColor>
#include <set>

#include "stage/defbuilder.h"
#include "stage/scenecheck.h"
#include "stage/scenedef.h"

namespace stage {

// Top-level nodes are handled in file order, and the first failure recorded in `b.error` ends the
// work. Elements are set aside and built after the loop, and the checks across symbols come last,
// on the merged definition. A failed parse returns null with `error` set.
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
    // Held apart from the imported symbols until the loop ends, so that the file's own definitions
    // win whether they stand before or after an `import`.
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
            // The `break` above leaves only the loop over properties, so the error is tested again
            // here to leave the loop over nodes.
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
            // Starts empty because a scene is not itself a library: the chain of imports begins
            // with this line.
            std::vector<std::string> importing;
            auto lib = library(n.args[0].text, err, importing);
            if (!lib) {
                b.fail(n, err);
                break;
            }
            // Assignment lets a later import replace an earlier one's symbol of the same name. The
            // pointers are shared with the library, so the symbols are not copied.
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
            // Every other kind counts as timeline content and keeps its order in the file.
            timelineNodes.push_back(n);
        }
    }
    // Reported at 1:1, as there is no node to point at.
    if (b.error.empty() && !sawScene) b.fail(1, 1, "a scene file must have a 'scene' line");
    if (b.error.empty()) b.timeline(timelineNodes, *def->root, 0, false);
    if (!b.error.empty()) {
        error = b.error;
        return nullptr;
    }
    // Must follow the loop: here the file's own names overwrite imported ones.
    for (auto& s : own) def->symbols[s.first] = s.second;
    for (auto& s : ownSounds) def->sounds[s.first] = s.second;
    // Read after the timeline is built, so that an explicit `frames` replaces whatever length the
    // root has by then.
    for (const Node& n : nodes)
        if (n.kind == "scene" && n.has("frames")) {
            double f = 1;
            b.propNum(n, "frames", f);
            def->root->frames = toInt(f, 1, DefBuilder::kMaxFrame);
        }
    // Needs the merged symbols and sounds and the final frame count, so it runs last.
    if (!checkScene(*this, *def, error)) return nullptr;
    return def;
}

}  // namespace stage
