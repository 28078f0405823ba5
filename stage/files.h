// Reading content files safely: only regular files are ever opened. Opening a FIFO waits for a
// writer that never comes, and a folder or a device is no content. And where the program's data
// lies, found relative to the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stage {

// Why `path` cannot be read as a content file ("is a folder", "is a FIFO", ...), or empty when it
// is a regular file.
std::string notRegularFile(const std::string& path);

// Reads up to `maxBytes` bytes from the start of the regular file at `path` into `out`, and its
// whole size into `size`. Anything but a regular file is refused without waiting. False with the
// reason in `why` (a phrase to follow the file's name).
bool readRegularFile(const std::string& path, uint64_t maxBytes, std::string& out, uint64_t& size,
                     std::string& why);

// Where the program's data lies: the content folder and the spoken narrations.
struct DataFolders {
    std::string content, voice;
    std::vector<std::string> tried;  // every content folder looked at, in order
    bool found = false;              // a start scene lies in `content`
};

// The data of a program that runs from the folder `programDir`, found relative to it: the folder
// share/courseware beside it (the build tree), bin/../share/courseware (an installed tree), or
// share/courseware beside the folder it is in (the build tree's tests/ and bench/). The first of
// them that holds a start scene; else the first content folder there is, else the first looked at.
DataFolders findDataFolders(const std::string& programDir);
// The same for the running program (the folder of its executable).
const DataFolders& programData();

}  // namespace stage
