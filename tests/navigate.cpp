/*
 * Turns a content path into a screen on show: a feedback movie is loaded directly, while any other
 * path starts the shell and becomes field values followed by a loader call. Time must then advance
 * before the slots are searched, because a holder still loading is passed over.
 */
#include "tests/navigate.h"

#include <QDirIterator>
#include <algorithm>

namespace testing_support {

std::vector<std::string> contentScreens() {
    std::vector<std::string> paths;
    QDir root(QString::fromStdString(stage::defaultContentDir()));
    QDirIterator it(root.path(), {"*.scene"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString rel = root.relativeFilePath(it.next());
        rel.chop(6);
        if (rel != "start") paths.push_back(rel.toStdString());
    }
    // Directory iteration promises no order; sorting keeps the list the same between runs.
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool isFeedbackMovie(const std::string& path) {
    return path.rfind("menu/dui", 0) == 0 || path.rfind("menu/cuo", 0) == 0;
}

void openPage(courseware::Shell& s, int lesson, const std::string& page) {
    s.setField(courseware::Field::lessionNum, lesson);
    if (page == "caidan") {
        s.caidanLoader();
    } else if (page == "mofa" || page == "lian1") {
        s.setField(courseware::Field::neirongIndex, page == "mofa" ? 1 : 4);
        s.neirongLoader();
    } else if (page.rfind("ketang", 0) == 0) {
        // "ketang2" gives 2; std::stoi throws when no digit follows the prefix.
        s.setField(courseware::Field::ketangID, std::stoi(page.substr(6)));
        s.ketangLoader();
    } else if (page.rfind("tiandi", 0) == 0) {
        s.setField(courseware::Field::tiandiID, std::stoi(page.substr(6)));
        s.tiandiLoader();
    }
}

courseware::Shell* startShell(stage::Headless& h) {
    h.runShell();
    h.advance(courseware::Shell::kStartDelayMs + 100);
    return screenIn<courseware::Shell>(h.top());
}

stage::Clip* shownScreen(const courseware::Shell& s) {
    auto shows = [](stage::Holder* h) { return h && h->holdsScene() && !h->loading(); };
    int i = s.lastSlot();
    // The latest slot comes first, then its partner, then 0: from 2 the order is 2, 1, 0. From 0
    // the partner would be 3, which the range check rejects.
    for (int k : {i, 3 - i, 0})
        if (k >= 0 && k <= 2 && shows(s.slot(k))) return s.slot(k)->contentRoot();
    return nullptr;
}

void askShellFor(courseware::Shell& shell, const std::string& path) {
    if (path == "menu") shell.menuLoader();
    if (path.rfind("menu/lession", 0) == 0) {
        // Searching past "menu/" finds the second slash: at 14 in "menu/lession14/mofa", so the
        // lesson is "14" and the page "mofa".
        size_t slash = path.find('/', 5);
        openPage(shell, std::stoi(path.substr(12, slash - 12)), path.substr(slash + 1));
    }
}

stage::Clip* openScreen(stage::Headless& h, const std::string& path) {
    if (isFeedbackMovie(path)) return h.load(path).contentRoot();
    courseware::Shell* shell = startShell(h);
    if (!shell) return nullptr;
    // "face" matches no branch there, so the cover stays.
    askShellFor(*shell, path);
    h.advance(100);
    return shownScreen(*shell);
}

}  // namespace testing_support
