// Parsed scene definitions: what a scene file describes, before it is instantiated into live
// elements. Definitions are immutable once loaded and are cached by path. The library's jobs have
// their files: contentpaths.cpp (paths and reading files), defbuilder.cpp with stage/defbuilder.h
// (the parser), scenefile.cpp (a scene file's top level), symbollibs.cpp (symbol libraries),
// scenecheck.cpp (the checks across symbols) and scenecache.cpp.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <climits>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stage/node.h"
#include "stage/number.h"

namespace stage {

enum class Ease { Linear, In, Out, InOut };

struct Key {
    int frame = 1;
    std::optional<double> x, y, sx, sy, rot, alpha;
    Ease ease = Ease::Linear;
};

struct Style {
    std::optional<QColor> fill;
    std::optional<QColor> stroke;
    double width = 3;
};

struct TextStyle {
    double size = 36;
    QColor color = QColor(0x2B, 0x2B, 0x2B);
    std::string font = "DejaVu Sans";
    bool bold = false;
    int halign = 0;  // -1 left, 0 centre, 1 right
    int valign = 0;  // -1 top, 0 middle, 1 bottom
};

struct Glow {
    QColor color = QColor(255, 0, 0);
    double alpha = 1, blur = 20, strength = 2;
    static constexpr double kMaxBlur = 100;
};

struct Tint {
    double rm = 1, gm = 1, bm = 1, am = 1;
    double ro = 0, go = 0, bo = 0, ao = 0;
};

struct SymbolDef;

struct ElementDef {
    enum class Kind { Place, Clip, Layer, Shape, Image, Text, Ink };
    Kind kind = Kind::Layer;
    std::string name;
    std::string symbol;                   // Place: the symbol's name
    std::shared_ptr<SymbolDef> inlineSym;  // Clip and Layer: the inline definition
    double x = 0, y = 0, sx = 1, sy = 1, rot = 0, alpha = 1;
    bool visible = true, enabled = true, hover = false, hand = false;
    int from = 1, to = INT_MAX;  // frame span on the parent's timeline
    std::string mask;
    std::optional<Glow> glow;
    std::optional<Tint> tint;
    int startFrame = 1;
    bool startStopped = false;
    std::optional<std::string> text;  // Place: text of the child field `txt`; Text: its text
    // Shapes and pictures, in the element's own coordinates.
    QPainterPath path;
    Style style;
    QRectF box;          // Image: the picture's box (empty: natural size); Text: its box
    bool naturalSize = false;
    bool stretch = false;  // Image: drawn out of its own proportions on purpose
    std::string file;    // Image: absolute path inside the content folder
    TextStyle textStyle;
    std::vector<Key> keys;
    std::string sourceFile;
    int line = 0;
};

struct Action {
    enum class Kind { Stop, Play, GotoPlay, GotoStop, Sound };
    Kind kind = Kind::Stop;
    int frame = 0;          // target frame for goto (0: use label)
    std::string label;      // target label for goto; the sound's name for a sound
};

struct SymbolDef {
    std::string name;
    std::string cls;  // clip kind bound from code, or empty
    int frames = 1;
    bool hover = false, hand = false;
    std::vector<ElementDef> children;
    std::map<std::string, int> labels;
    std::multimap<int, Action> actions;
    Node data;  // the clip kind's data
    std::string sourceFile;
    int line = 0;
};

struct SoundDef {
    std::string name;
    std::string say;   // narration text, spoken at build time
    std::string file;  // absolute path of the sound file (a narration's cached WAV)
    std::string voice = "en-us";
    int speed = 150, pitch = 60;
    std::string sourceFile;  // where it is written, for messages
    int line = 0;
    bool isNarration() const { return !say.empty(); }
};

struct SceneDef {
    std::string path;  // content path without extension
    std::string sourceFile;
    double width = 1280, height = 720, fps = 24;
    std::string cls;
    std::optional<QColor> bg;
    std::shared_ptr<SymbolDef> root;
    std::map<std::string, std::shared_ptr<SymbolDef>> symbols;  // own and imported
    std::map<std::string, SoundDef> sounds;
    Node data;
    std::vector<std::string> imports;  // absolute paths of imported libraries
};

// A file name for a narration's spoken WAV, derived from its text and voice settings.
std::string voiceFileName(const SoundDef& s);

// Loads and caches scene definitions from a content folder. Every problem is reported as one
// message naming the file, line and element; a scene with an error does not load.
class SceneLibrary {
public:
    explicit SceneLibrary(std::string contentRoot, std::string voiceDir = {});

    const std::string& contentRoot() const { return root_; }
    const std::string& voiceDir() const { return voiceDir_; }

    // Returns the definition of the scene at a content path (such as "menu/lession7/tiandi1"),
    // or null with the reason in `error`.
    std::shared_ptr<const SceneDef> scene(const std::string& path, std::string& error);

    // Parses scene text directly (tests and the fuzz target); `file` names it in messages.
    std::shared_ptr<const SceneDef> parseScene(const std::string& text, const std::string& file,
                                               const std::string& path, std::string& error);
    // Parses scene text and keeps it as the scene at `path`, as if it were a file of the content
    // folder (the fuzz target).
    std::shared_ptr<const SceneDef> addScene(const std::string& path, const std::string& text,
                                             std::string& error);

    // Resolves a relative asset path inside the content folder; empty with a reason if it is
    // absolute, climbs out, or leads out through a link.
    std::string resolve(const std::string& rel, std::string& why) const;
    // A file's path relative to the content folder, as content names it (absolute when outside).
    std::string contentName(const std::string& abs) const;

    static constexpr size_t kMaxFileSize = 1 << 20;
    // The most elements a file may define, and an instance of a scene or symbol may build.
    static constexpr size_t kMaxElements = 50000;
    static constexpr size_t kMaxImportDepth = 8;

private:
    struct Lib {
        std::map<std::string, std::shared_ptr<SymbolDef>> symbols;
        std::map<std::string, SoundDef> sounds;
    };
    // `importing`: the libraries whose import led here, outermost first.
    std::shared_ptr<const Lib> library(const std::string& rel, std::string& error, std::vector<std::string>& importing);
    bool readFile(const std::string& abs, const std::string& shown, std::string& text,
                  std::string& error) const;

    std::string root_, voiceDir_;
    // Scenes read from files, by path; past kKeptScenes the one asked for least recently goes
    // (a scene in use lives on with its instances).
    static constexpr size_t kKeptScenes = 32;
    struct Kept {
        std::shared_ptr<const SceneDef> def;
        std::list<std::string>::iterator use;
    };
    std::map<std::string, Kept> cache_;
    std::list<std::string> uses_;  // least recently asked for first
    std::map<std::string, std::shared_ptr<const SceneDef>> added_;  // by addScene: kept for good
    std::map<std::string, std::shared_ptr<const Lib>> libs_;
};

// The words of a text, split at spaces.
std::vector<std::string> splitWords(const std::string& s);

}  // namespace stage
