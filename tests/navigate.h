// Reaching the screens of the content as a child does, through the shell's own navigation (for
// tests and benchmarks alike).
#pragma once

#include <string>
#include <vector>

#include "shell/shell.h"
#include "stage/headless.h"

namespace testing_support {

// Every scene of the content a screen shows ("face", "menu", "menu/lessionN/PAGE", the feedback
// movies "menu/duiN" and "menu/cuoN"): all but the shell's own.
std::vector<std::string> contentScreens();
// The feedback movies play over a page, loaded on their own by its answer check.
bool isFeedbackMovie(const std::string& path);
// The screen of the scene a holder shows, as kind T: null when it shows none (a refused scene) or a
// screen of another kind.
template <class T>
T* screenIn(const stage::Holder* h) {
    return h && h->content() ? dynamic_cast<T*>(h->content()->screen()) : nullptr;
}
// Runs the shell past its start-up delay until the cover shows; null when its scene did not load.
courseware::Shell* startShell(stage::Headless& h);
// The root of the screen the shell shows now (the slot of the latest completed load).
stage::Clip* shownScreen(const courseware::Shell& shell);
// Asks the shell for lesson N's page: "caidan", "mofa", "ketangN", "tiandiN" or "lian1".
void openPage(courseware::Shell& shell, int lesson, const std::string& page);
// Asks the shell for a screen by its path: "menu" or "menu/lessionN/PAGE" (the cover is the first
// screen; the feedback movies come with no navigation).
void askShellFor(courseware::Shell& shell, const std::string& path);
// Shows a screen: a feedback movie loaded on its own; any other through a started shell, and
// let it complete. Returns the root of the screen's scene (null when it did not load).
stage::Clip* openScreen(stage::Headless& h, const std::string& path);

}  // namespace testing_support
