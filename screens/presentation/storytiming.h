// How a story's pictures keep step with its words. A story (its frame is the story slot `mofa`)
// writes its words `s_qj1` one line per picture; its pictures are the children with a frame span
// of the clip `story`, which lies on frame 2 of the scene's narration toggle `title_btn`, so that
// they start with the words. The voice build speaks each line alone too and keeps the lengths
// beside the words' spoken file (NAME.lines beside NAME.wav, one length in milliseconds a line):
// the story then times its pictures from the voice it has, whatever the speech engine's release,
// and the content check measures the scene's own timing against the same lengths.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "stage/scenedef.h"

namespace courseware::storytiming {

// Is this scene a story (its frame is the story slot)?
bool isStory(const stage::SceneDef& def);
// The story's words: the narration `s_qj1` of a story, or null.
const stage::SoundDef* words(const stage::SceneDef& def);

// The lines of a narration's words (split at "\n", blank lines left out), each a narration of its
// own with the same voice.
std::vector<stage::SoundDef> lines(const stage::SoundDef& s);

// Where the pictures are: the clip `story` on the sounding frame of the toggle.
struct Pictures {
    std::shared_ptr<const stage::SymbolDef> toggle;  // title_btn
    size_t storyIndex = 0;                           // the clip `story` among its children
    const stage::SymbolDef* story = nullptr;         // null: the pictures are not there
    std::vector<size_t> order;                       // the pictures (children of `story`) by first frame
};
Pictures pictures(const stage::SceneDef& def);

// The file that holds the lengths of a narration's lines spoken alone.
std::string linesFile(const stage::SoundDef& s);
// Those lengths in seconds; empty, with the reason in `why`, when the file is missing, unreadable
// or does not hold one length for each line.
std::vector<double> spokenLines(const stage::SoundDef& s, std::string* why = nullptr);
// Writes them (the voice build).
bool writeSpokenLines(const std::string& file, const std::vector<double>& seconds);

// When each line starts in the words' spoken file (seconds): the lines' own lengths, scaled so that
// together they last `total`, the length of the whole.
std::vector<double> lineStarts(const std::vector<double>& lineSeconds, double total);

// The clip `story` timed to its words: picture k starts on the frame where line k starts; what
// lies within a picture's span keeps its pace (it moves with the picture's start), and the last
// picture lasts at least until the words end. Keys and actions on the story's own timeline move
// with the frames they stand on.
std::shared_ptr<stage::SymbolDef> timedStory(const Pictures& p, const std::vector<double>& starts, double total,
                                             double fps);

}  // namespace courseware::storytiming
