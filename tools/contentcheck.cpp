// Checks every scene of the content folder: it parses, every import and asset exists, every
// placed symbol is defined, its class is a registered screen kind, and its screen finds every
// element and sound it asks for. Prints one line per problem and fails when there is any.
#include <QDirIterator>
#include <QGuiApplication>
#include <iostream>

#include "screens/kinds.h"
#include "stage/headless.h"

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
        // Run the scene's set-up: the screen reports every element or sound it cannot find.
        h.clearDebug();
        h.load(path);
        h.advance(50);
        for (const auto& line : h.debugLines()) {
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
