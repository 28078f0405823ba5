// Rules that every scene of the content must keep beyond parsing and binding: what a child can
// press, how pictures are drawn, how stories keep step with their words, how long a spoken
// instruction runs, how big a child's answer reads, which colours pens and ink take, where a pen
// tray takes the press, where coins and sign cards come from, and how signs are drawn. `contentcheck` runs them over
// every scene; tests run them on fixtures.
// Each rule returns one message per problem, naming the file and line (or the element).
#pragma once

#include <QRectF>
#include <functional>
#include <string>
#include <vector>

#include "stage/headless.h"

namespace contentrules {

// A box of the window that something takes, with the name of what takes it.
struct Area {
    std::string name;
    QRectF box;
};

// The shell's elements that stay above every screen: those of the shell's scene (`start`) stacked
// above the screen slots and still shown once the cover is up. Runs the shell on `h`.
std::vector<Area> shellTopAreas(stage::Headless& h);

// The parts of a loaded scene that take the pointer and do something with it: shown, enabled
// shapes, pictures and texts under an element with pointer handlers (after the screen's set-up).
std::vector<Area> pointerAreas(const stage::Element& root);

// Rule 1: no pointer-taking element of the scene loaded in `h` lies under a shell top area.
std::vector<std::string> underShell(stage::Headless& h, const std::string& sceneFile, const std::vector<Area>& top);

// Rule 2: a picture is drawn at its own proportions, within `tolerance` (0.05: five per cent),
// counting the scales of every element that holds it, unless its `image` node says `stretch=true`.
std::vector<std::string> distortedPictures(const stage::SceneDef& def, double tolerance = 0.05);

// The length of a narration in seconds, or a negative number when its spoken file is not there.
using Duration = std::function<double(const stage::SoundDef&)>;
// Reads the spoken WAV file of a narration.
double wavSeconds(const stage::SoundDef& s);
// An estimate from the words when there is no spoken file yet.
double estimatedSeconds(const stage::SoundDef& s);

// The lengths of a story's lines spoken alone (seconds), empty when they are not spoken; and what
// the voice build measured (screens/presentation/storytiming.h).
using LineLengths = std::function<std::vector<double>(const stage::SoundDef&)>;
std::vector<double> spokenLineSeconds(const stage::SoundDef& words);

// Rule 3: a story's pictures keep step with its words, as the scene times them (the program times
// them to the spoken lines; the scene's own timing is what shows without voices, and what the
// lines are written to). The words `s_qj1` are written one line per picture; the pictures are the
// children with a frame span of the clip `story` (in the scene's narration toggle `title_btn`,
// frame 2, so that they start with the words). Picture k starts when line k starts, within
// `tolerance` seconds, and the last picture lasts until the words end. Returns nothing when the
// scene is not a story. `skipped` is set when the words are not spoken.
std::vector<std::string> storyDrift(const stage::SceneDef& def, const Duration& length, const LineLengths& lines,
                                    double tolerance, bool* skipped = nullptr);

// Rule 4: every spoken instruction (every narration except a story's words) is at most
// `limit` seconds long: the spoken file's length, or an estimate when there is none.
std::vector<std::string> longInstructions(const stage::SceneDef& def, const Duration& length, double limit = 10);

// The palette of pens, swatches and ink (the symbol `palette` of `library/look`): each disc's fill
// is a colour, its outline the darker shade that pens and swatches of the colour are drawn with.
struct Palette {
    std::vector<QColor> colours, shades;
    bool hasColour(QColor c) const;
    bool hasColourOrShade(QColor c) const;
};
// Reads the palette from a content folder's shared library; empty with the reason in `error`.
Palette readPalette(stage::SceneLibrary& lib, std::string& error);
// The palette itself: no pure primary (#FF0000, #FFFF00, #0000FF, #00FF00), and every colour but
// white shows on white (a contrast of at least `contrast` to it, 1.5: the yellow too).
std::vector<std::string> paletteProblems(const Palette& p, double contrast = 1.5);

// Rule 5: every copy that a screen makes of a source (a tile's, a toy's) and that shows a number
// shows its digits at least `minPx` tall on the stage (1280 x 720): the font of the source's text
// field `txt` times every scale inside the symbol and the copy scale of the screen's `copies` lines.
// The sources are the screen data's `tiles` and `toys` items. Runs on the scene loaded in `h`.
std::vector<std::string> smallCopyDigits(stage::Headless& h, const std::string& sceneFile, double minPx = 28);

// Rule 6: every ink colour of the screen data (`pen ... colours=`, `tints`) is a colour of the
// palette, and every strong colour (saturated, not a grey or a wooden or pale tone) on a pen or
// swatch (the elements `mcPen`, `mcPen<k>`, `_pen`, `color<k>`, `btnC<k>`, on every frame) is a
// palette colour or its shade.
std::vector<std::string> offPalette(const stage::SceneDef& def, const Palette& p);

// Rule 7: the middle of every pen tray (`kuang`, `penBoard`, or a placed `pentray`: the box of
// half its width and height about its centre) is free: a press anywhere there reaches the tray,
// not a pen lying on it. A screen's only pen is in hand whenever it is put down, so it may lie
// there. Runs on the scene loaded in `h`.
std::vector<std::string> crowdedTrays(stage::Headless& h, const std::string& sceneFile);

// Rule 8: coins, notes and sign cards come from the shared library. No scene draws the coin and
// note pictures itself (they appear only in `library/money`'s symbols), and a screen (not a story
// or a menu) shows each coin or note of a value at one size, counting the scales of everything that
// holds it. A tile, card or toy that a child takes and that shows a sign (+ - = < >)
// is a shared library symbol, or a symbol of the scene that places the library's card. Runs on
// the scene loaded in `h`.
std::vector<std::string> ownCoinsAndSigns(stage::Headless& h);

// Rule 9: a sign written on its own (a text that is just + - = < >) is dark #2B2B2B, as every sign
// is: in the scene and in every symbol it places. A sum may take a place value's colour; a lone
// sign never does.
std::vector<std::string> colouredSigns(const stage::SceneDef& def);

// The content path of every scene in a content folder ("menu/lession7/tiandi1"), sorted.
std::vector<std::string> scenePaths(const std::string& contentRoot);

}  // namespace contentrules
