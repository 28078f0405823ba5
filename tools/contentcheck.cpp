// Checks every scene of the content folder: it parses, every import and asset exists, every
// placed symbol is defined, its class is a registered screen kind, and its screen finds every
// element and sound it asks for, and its art can be shown. Prints one line per problem and fails
// when there is any.
#include <QDirIterator>
#include <QGuiApplication>
#include <iostream>
#include <set>

#include "screens/kinds.h"
#include "stage/headless.h"

namespace {

// Broken art: every picture of every scene and symbol (on any frame) can be shown, and every
// sound file is a WAV that can be played. Each file is checked once; the lines are those the stage
// writes when it meets the same fault at run time.
std::vector<std::string> brokenArt(const stage::SceneLibrary& lib, const stage::SceneDef& def,
                                   std::set<std::string>& checkedFiles) {
    std::vector<std::string> lines;
    std::vector<const stage::SymbolDef*> todo{def.root.get()};
    for (const auto& s : def.symbols) todo.push_back(s.second.get());
    std::set<const stage::SymbolDef*> seen;
    while (!todo.empty()) {
        const stage::SymbolDef* sym = todo.back();
        todo.pop_back();
        if (!seen.insert(sym).second) continue;
        for (const stage::ElementDef& e : sym->children) {
            if (e.inlineSym) todo.push_back(e.inlineSym.get());
            if (e.kind != stage::ElementDef::Kind::Image || !checkedFiles.insert(e.file).second) continue;
            const std::string& problem = stage::pictureProblem(e.file);
            if (!problem.empty())
                lines.push_back(e.sourceFile + ":" + std::to_string(e.line) + ": the picture '" +
                                lib.contentName(e.file) + "' " + problem);
        }
    }
    for (const auto& s : def.sounds) {
        const stage::SoundDef& sd = s.second;
        if (sd.isNarration() || sd.file.empty() || !checkedFiles.insert(sd.file).second) continue;
        if (stage::wavDurationMs(sd.file) <= 0)
            lines.push_back(def.sourceFile + ": the sound '" + sd.name + "' (" + lib.contentName(sd.file) +
                            ") is not a WAV file that can be played");
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::string content = argc > 1 ? argv[1] : stage::defaultContentDir();
    stage::Headless h(courseware::registerKinds, content);
    int problems = 0, scenes = 0;
    QDir root(QString::fromStdString(h.library->contentRoot()));
    QDirIterator it(root.path(), {"*.scene"}, QDir::Files, QDirIterator::Subdirectories);
    std::vector<std::string> paths;
    while (it.hasNext()) {
        QString rel = root.relativeFilePath(it.next());
        rel.chop(6);
        paths.push_back(rel.toStdString());
    }
    std::sort(paths.begin(), paths.end());
    std::set<std::string> artChecked;
    for (const auto& path : paths) {
        ++scenes;
        std::string err;
        auto def = h.library->scene(path, err);
        if (!def) {
            std::cerr << err << "\n";
            ++problems;
            continue;
        }
        if (!def->cls.empty() && !h.registry.hasScreen(def->cls)) {
            std::cerr << def->sourceFile << ": the screen kind '" << def->cls << "' is not registered\n";
            ++problems;
            continue;
        }
        for (const auto& s : def->symbols)
            if (!s.second->cls.empty() && !h.registry.hasClipKind(s.second->cls)) {
                std::cerr << s.second->sourceFile << ":" << s.second->line << ": the clip kind '" << s.second->cls
                          << "' of the symbol '" << s.first << "' is not registered\n";
                ++problems;
            }
        std::set<std::string> printed;
        for (const auto& line : brokenArt(*h.library, *def, artChecked)) {
            std::cerr << line << "\n";
            printed.insert(line);
            ++problems;
        }
        // Run the scene's set-up: the screen reports every element or sound it cannot find.
        h.clearDebug();
        h.load(path);
        h.advance(50);
        for (const auto& line : h.debugLines()) {
            if (printed.count(line)) continue;
            if (line.find(def->sourceFile) != std::string::npos || line.find("cannot load") != std::string::npos) {
                std::cerr << line << "\n";
                ++problems;
            }
        }
        h.top()->unload();
        h.settle();
    }
    if (problems) {
        std::cerr << problems << " problem(s) in " << scenes << " scenes\n";
        return 1;
    }
    std::cout << "content: " << scenes << " scenes checked\n";
    return 0;
}
