// The scenes a library has read, by path: each file read and parsed once and kept while it is asked
// for (the least recently asked for goes first), and the scenes added from text kept for good.
#include "stage/scenedef.h"

namespace stage {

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
