// Where content lies: a scene library's content folder, the paths content names resolved inside it
// (never out of it, by a climb or a link), and its scene and library files read within their size.
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "stage/files.h"
#include "stage/scenedef.h"

namespace stage {

SceneLibrary::SceneLibrary(std::string contentRoot, std::string voiceDir)
    : voiceDir_(std::move(voiceDir)) {
    QFileInfo fi(QString::fromStdString(contentRoot));
    // Canonical, because resolve compares canonical paths with this one as text. For a folder that
    // does not exist the result is empty, and the name is kept as given.
    QString canon = fi.canonicalFilePath();
    root_ = canon.isEmpty() ? contentRoot : canon.toStdString();
}

std::string SceneLibrary::resolve(const std::string& rel, std::string& why) const {
    if (rel.empty()) {
        why = "an empty path";
        return {};
    }
    if (rel[0] == '/' || rel[0] == '\\' || (rel.size() > 1 && rel[1] == ':')) {
        why = "the absolute path '" + rel + "' is not allowed; paths are relative to the content folder";
        return {};
    }
    if (rel.find('\\') != std::string::npos || rel.find('\0') != std::string::npos) {
        why = "the path '" + rel + "' has characters that are not allowed";
        return {};
    }
    // Walk the parts: no part may climb above the content folder.
    int depth = 0;
    size_t i = 0;
    // The `<=` lets the last part through the loop as well; after it, i is size + 1 and the loop
    // ends.
    while (i <= rel.size()) {
        size_t j = rel.find('/', i);
        if (j == std::string::npos) j = rel.size();
        std::string part = rel.substr(i, j - i);
        if (part == "..") {
            // The depth is checked at each step, not just at the end: "a/../../b" goes 1, 0, -1
            // and is refused, though its last part would bring it back to 0.
            if (--depth < 0) {
                why = "the path '" + rel + "' climbs out of the content folder";
                return {};
            }
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        i = j + 1;
    }
    QString abs = QDir(QString::fromStdString(root_)).filePath(QString::fromStdString(rel));
    QString clean = QDir::cleanPath(abs);
    QFileInfo fi(clean);
    // Follows links to the real place, which the walk over the text above cannot see; it is empty
    // when nothing exists there.
    QString canon = fi.canonicalFilePath();
    if (canon.isEmpty()) {
        why = "'" + rel + "' does not exist in the content folder";
        return {};
    }
    QString rootQ = QString::fromStdString(root_);
    // The added "/" keeps a neighbour out: with the root "/x/content", the path "/x/content2/a"
    // shares the prefix but is not inside.
    if (canon != rootQ && !canon.startsWith(rootQ + "/")) {
        why = "the path '" + rel + "' leads out of the content folder";
        return {};
    }
    return canon.toStdString();
}

std::string SceneLibrary::contentName(const std::string& abs) const {
    if (abs.size() > root_.size() && abs.compare(0, root_.size(), root_) == 0 && abs[root_.size()] == '/')
        return abs.substr(root_.size() + 1);
    return abs;
}

bool SceneLibrary::readFile(const std::string& abs, const std::string& shown, std::string& text,
                            std::string& error) const {
    uint64_t size = 0;
    std::string why;
    // One byte more than the limit is asked for, so that a file that is too long can be told from
    // one that just fits.
    if (!readRegularFile(abs, kMaxFileSize + 1, text, size, why)) {
        error = shown + ": " + why;
        return false;
    }
    if (size > kMaxFileSize || text.size() > kMaxFileSize) {
        error = shown + ": the file is " + std::to_string(std::max<uint64_t>(size, text.size())) +
                " bytes, more than the " + std::to_string(kMaxFileSize) + " a scene may have";
        // A refused file leaves no partial text with the caller.
        text.clear();
        return false;
    }
    return true;
}

}  // namespace stage
