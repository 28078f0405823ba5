// Symbol libraries: the symbols and sounds of a library file and of the libraries it imports, read
// once and kept; an import that leads back to itself or nests too deep is refused.
#include "stage/defbuilder.h"
#include "stage/node.h"
#include "stage/scenedef.h"

namespace stage {

// Gives the kept library or reads it, calling itself for imports. `importing` holds the resolved
// paths of the libraries being read, outermost first, and is back as it was on return. Null means
// failure; a failed library is not kept, so asking again reads it again.
std::shared_ptr<const SceneLibrary::Lib> SceneLibrary::library(const std::string& rel, std::string& error,
                                                                std::vector<std::string>& importing) {
    std::string why;
    std::string abs = resolve(rel + ".lib", why);
    if (abs.empty()) {
        error = why;
        return nullptr;
    }
    // Keyed by resolved path and filled only once a library is complete, so a hit can't be one
    // still being read. Two libraries may thus import the same third one without it counting as a
    // cycle.
    auto it = libs_.find(abs);
    if (it != libs_.end()) return it->second;
    for (size_t i = 0; i < importing.size(); ++i)
        if (importing[i] == abs) {
            std::string cycle;
            // If a imports b and b imports a, the chain is a, b and the text reads "a > b > a".
            for (size_t k = i; k < importing.size(); ++k) cycle += contentName(importing[k]) + " > ";
            error = "the library '" + contentName(abs) + "' imports itself: " + cycle + contentName(abs);
            return nullptr;
        }
    if (importing.size() >= kMaxImportDepth) {
        error = "imports nest more than " + std::to_string(kMaxImportDepth) + " deep at '" + rel + "'";
        return nullptr;
    }
    importing.push_back(abs);
    // Takes the path off again on every return below, failures included.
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
            // insert keeps an entry already there, so of two imports giving the same name, the
            // first wins.
            for (auto& s : sub->symbols) lib->symbols.insert(s);
            for (auto& s : sub->sounds) lib->sounds.insert(s);
        } else {
            b.fail(n, "a library holds only 'symbol', 'sound' and 'import', not '" + n.kind + "'");
            break;
        }
    }
    // Any fault discards the whole library, including what was already gathered.
    if (!b.error.empty()) {
        error = b.error;
        return nullptr;
    }
    libs_[abs] = lib;
    return lib;
}

}  // namespace stage
