// Checks every scene of the content folder: it parses, every import and asset exists, every
// placed symbol is defined, its class is a registered screen kind, and its screen finds every
// element and sound it asks for, and its art can be shown. Then the content rules (tools/contentrules.h): nothing a child
// presses lies under the shell's window buttons, pictures keep their proportions, stories keep
// step with their words and spoken instructions stay short. Prints one line per problem and fails
// when there is any. `contentcheck [--timing-warnings] [CONTENT_DIR [VOICE_DIR]]`: the story and
// instruction lengths are read from the spoken files in VOICE_DIR; without them story drift is not
// checked. With --timing-warnings the two timing rules only warn (another speech engine's voice
// may run a little longer or shorter, and the program still runs): the build that ./run.sh makes.
#include <QGuiApplication>
#include <algorithm>
#include <iostream>
#include <set>
#include <vector>

#include "screens/kinds.h"
#include "stage/headless.h"
#include "tools/contentrules.h"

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
    std::vector<std::string> args(argv + 1, argv + argc);
    bool timingWarns = !args.empty() && args[0] == "--timing-warnings";
    if (timingWarns) args.erase(args.begin());
    std::string content = !args.empty() ? args[0] : stage::defaultContentDir();
    std::string voices = args.size() > 1 ? args[1] : std::string();
    stage::Headless h(courseware::registerKinds, content, voices);
    std::set<std::string> problems;
    auto report = [&](const std::vector<std::string>& lines) {
        for (const auto& l : lines)
            if (problems.insert(l).second) std::cerr << l << "\n";
    };
    std::set<std::string> warnings;
    auto timing = [&](const std::vector<std::string>& lines) {
        if (!timingWarns) return report(lines);
        for (const auto& l : lines)
            if (warnings.insert(l).second) std::cerr << "warning: " << l << "\n";
    };
    int scenes = 0, unspoken = 0;
    std::set<std::string> artChecked;
    std::vector<contentrules::Area> top;
    {
        stage::Headless shell(courseware::registerKinds, content, voices);
        top = contentrules::shellTopAreas(shell);
        if (top.empty()) report({content + "/start.scene: the shell shows nothing above its screen slots"});
    }
    for (const auto& path : contentrules::scenePaths(h.library->contentRoot())) {
        ++scenes;
        std::string err;
        auto def = h.library->scene(path, err);
        if (!def) {
            report({err});
            continue;
        }
        if (!def->cls.empty() && !h.registry.hasScreen(def->cls)) {
            report({def->sourceFile + ": the screen kind '" + def->cls + "' is not registered"});
            continue;
        }
        for (const auto& s : def->symbols)
            if (!s.second->cls.empty() && !h.registry.hasClipKind(s.second->cls))
                report({s.second->sourceFile + ":" + std::to_string(s.second->line) + ": the clip kind '" +
                        s.second->cls + "' of the symbol '" + s.first + "' is not registered"});
        report(brokenArt(*h.library, *def, artChecked));
        report(contentrules::distortedPictures(*def));
        bool skipped = false;
        // A story whose pictures are not where its words start them is wrong in any voice; how far
        // they drift depends on the voice.
        auto unspokenLength = [](const stage::SoundDef&) { return -1.0; };
        auto noLines = [](const stage::SoundDef&) { return std::vector<double>(); };
        std::vector<std::string> shape = contentrules::storyDrift(*def, unspokenLength, noLines, 0.5);
        report(shape);
        std::vector<std::string> drift;
        for (const auto& l : contentrules::storyDrift(*def, contentrules::wavSeconds, contentrules::spokenLineSeconds, 0.5, &skipped))
            if (std::find(shape.begin(), shape.end(), l) == shape.end()) drift.push_back(l);
        timing(drift);
        unspoken += skipped;
        timing(contentrules::longInstructions(*def, contentrules::wavSeconds));
        // Run the scene's set-up: the screen reports every element or sound it cannot find.
        h.clearDebug();
        h.load(path);
        h.advance(50);
        for (const auto& line : h.debugLines())
            if (line.find(def->sourceFile) != std::string::npos || line.find("cannot load") != std::string::npos)
                report({line});
        // At entry, and once the entry animations (a contents menu opening, say) have settled.
        if (path != "start") {
            report(contentrules::underShell(h, def->sourceFile, top));
            h.advance(6000);
            report(contentrules::underShell(h, def->sourceFile, top));
        }
        h.top()->unload();
        h.settle();
    }
    if (!warnings.empty())
        std::cerr << warnings.size() << " timing warning(s): the story pictures follow the spoken lines as they "
                     "are; ./test.sh fails on these\n";
    if (unspoken) std::cout << "content: story drift not checked on " << unspoken << " stories (no spoken files)\n";
    if (!problems.empty()) {
        std::cerr << problems.size() << " problem(s) in " << scenes << " scenes\n";
        return 1;
    }
    std::cout << "content: " << scenes << " scenes checked\n";
    return 0;
}
