// Checks every scene of the content folder: it parses, every import and asset exists, every
// placed symbol is defined, its class is a registered screen kind, and its screen finds every
// element and sound it asks for, and its art can be shown. Then the content rules (tools/contentrules.h): nothing a child
// presses lies under the shell's window buttons, pictures keep their proportions, stories keep
// step with their words and spoken instructions stay short. Prints one line per problem and fails
// when there is any. `contentcheck [--timing-warnings] [CONTENT_DIR [VOICE_DIR]]`: the story and
// instruction lengths are read from the spoken files in VOICE_DIR; without them story drift is not
// checked. With --timing-warnings the two timing rules only warn (another speech engine's voice
// may run a little longer or shorter, and the program still runs): the build that ./run.sh makes.
// `contentcheck --write-data-reference FILE` writes the data reference of every kind, from the
// kinds' declarations, into FILE between its markers (docs/scene-format.md) and checks nothing.
#include <QGuiApplication>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <set>
#include <vector>

#include "app/kinds.h"
#include "stage/files.h"
#include "stage/headless.h"
#include "tests/navigate.h"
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
    // A sound is blamed where its file is named: a shared one in its library, with the scene that
    // brought it in.
    for (const auto& s : def.sounds) {
        const stage::SoundDef& sd = s.second;
        if (sd.isNarration() || sd.file.empty() || !checkedFiles.insert(sd.file).second) continue;
        double ms = 0;
        std::string problem = stage::wavProblem(sd.file, ms);
        if (!problem.empty())
            lines.push_back(sd.sourceFile + ":" + std::to_string(sd.line) + ": the sound '" + sd.name + "' (" +
                            lib.contentName(sd.file) + ") " + problem +
                            (sd.sourceFile == def.sourceFile ? "" : " (imported by " + def.sourceFile + ")"));
    }
    return lines;
}

// Every scene that a press can open: the shell shows each screen in turn, from the cover on, and
// every element there that takes a click is clicked; whatever a slot of the shell or a holder of
// the screen starts to load then is a link, and each link is checked as a scene the library can
// read (a deleted page, a dangling link, a FIFO or a folder in a page's place cannot be).
class LinkWalk {
public:
    LinkWalk(stage::Headless& h, courseware::Shell& shell) : h_(h), shell_(shell) {}

    void run(const std::function<void(const std::string&)>& report) {
        std::vector<std::string> todo{"face"};
        seen_.insert("face");
        while (!todo.empty()) {
            std::string path = todo.back();
            todo.pop_back();
            if (path != "face") testing_support::askShellFor(shell_, path);
            h_.advance(100);
            stage::Clip* root = testing_support::shownScreen(shell_);
            if (!root || root->scene()->def().path != path) continue;  // it did not load: said elsewhere
            const std::string from = root->scene()->def().sourceFile;
            for (const auto& [button, to] : links(*root)) {
                if (!seen_.insert(to).second) continue;
                std::string err;
                if (!h_.library->scene(to, err)) {
                    report(from + ": the element '" + button + "' opens '" + to + "', which cannot load: " + err);
                    continue;
                }
                if (!testing_support::isFeedbackMovie(to)) todo.push_back(to);
            }
        }
    }
    size_t reached() const { return seen_.size(); }

private:
    // What each clickable element under `root` starts to load, by the element's name.
    std::vector<std::pair<std::string, std::string>> links(stage::Clip& root) {
        std::vector<stage::ElementPtr> clickable;
        collect(root, clickable);
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& e : clickable) {
            if (!e->parent() || !root.scene() || !root.scene()->alive) break;
            stage::PointerEvent ev;
            ev.type = stage::PointerType::Click;
            ev.window = e->mapToWindow(QPointF(0, 0));
            ev.target = e.get();
            e->dispatch(ev);
            std::vector<stage::Holder*> holders;
            for (int k = 1; k <= 2; ++k) holders.push_back(shell_.slot(k));
            loadingHolders(root, holders);
            for (stage::Holder* hold : holders)
                if (hold && hold->loading() && !hold->path().empty()) {
                    out.emplace_back(e->name(), hold->path());
                    hold->unload();  // the screen stays shown for the next press
                }
        }
        return out;
    }
    static void collect(stage::Element& e, std::vector<stage::ElementPtr>& out) {
        for (const auto& c : e.children()) {
            if (c->hasHandlers(stage::PointerType::Click)) out.push_back(c);
            collect(*c, out);
        }
    }
    static void loadingHolders(stage::Element& e, std::vector<stage::Holder*>& out) {
        for (const auto& c : e.children()) {
            if (c->kind() == stage::Element::Kind::Holder) out.push_back(static_cast<stage::Holder*>(c.get()));
            loadingHolders(*c, out);
        }
    }
    stage::Headless& h_;
    courseware::Shell& shell_;
    std::set<std::string> seen_;
};

int writeDataReference(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream doc;
    doc << in.rdbuf();
    stage::Registry kinds;
    courseware::registerKinds(kinds);
    std::string written = stage::withReference(doc.str(), kinds.dataReference());
    if (!in || written.empty()) {
        std::cerr << file << ": no data reference to write (it needs the lines " << stage::kReferenceBegin << " and "
                  << stage::kReferenceEnd << ")";
        return 1;
    }
    in.close();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << written;
    return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--write-data-reference") return writeDataReference(args[1]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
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
    std::string paletteError;
    contentrules::Palette palette = contentrules::readPalette(*h.library, paletteError);
    if (!paletteError.empty()) report({paletteError});
    for (const auto& line : contentrules::paletteProblems(palette)) report({content + "/library/look.lib: " + line});
    size_t linked = 0;
    {
        stage::Headless nav(courseware::registerKinds, content, voices);
        nav.stage->quiet = true;
        if (courseware::Shell* shell = testing_support::startShell(nav)) {
            LinkWalk walk(nav, *shell);
            walk.run([&](const std::string& line) { report({line}); });
            linked = walk.reached();
        }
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
        report(contentrules::offPalette(*def, palette));
        report(contentrules::colouredSigns(*def));
        // Run the scene's set-up: the screen reports every element or sound it cannot find.
        h.clearDebug();
        h.load(path);
        h.advance(50);
        for (const auto& line : h.debugLines())
            if (line.find(def->sourceFile) != std::string::npos || line.find("cannot load") != std::string::npos)
                report({line});
        report(contentrules::smallCopyDigits(h, def->sourceFile));
        report(contentrules::crowdedTrays(h, def->sourceFile));
        report(contentrules::ownCoinsAndSigns(h));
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
    std::cout << "content: " << scenes << " scenes checked, " << linked << " of them opened by a press\n";
    return 0;
}
