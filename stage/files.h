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

// ---- Sounds --------------------------------------------------------------------------------

// A sound is a WAV file; the stage waits for it to end, and the speakers read all of it.
constexpr uint64_t kMaxSoundFile = 8ull << 20;  // as a picture's file
constexpr double kMaxSoundMs = 5 * 60 * 1000;    // far past any narration

// Why the file at `path` is no WAV that can be played whole (no regular file, no WAV header, cut
// short of the length its header gives, too large or too long), or empty with its length in `ms`.
std::string wavProblem(const std::string& path, double& ms);

// ---- Pictures ------------------------------------------------------------------------------

// A raster picture is decoded to four bytes a pixel: the file's size says little of that (a
// 67 KB PNG may hold 4000 x 4000 pixels). Each picture and each screen's pictures are bounded.
constexpr uint64_t kMaxPictureFile = 8ull << 20;     // the file itself
constexpr int kMaxPictureSide = 4096;                 // pixels on a side, past any display
constexpr uint64_t kMaxPictureDecoded = 32ull << 20;  // one picture decoded: a 4K screen's worth
constexpr uint64_t kMaxScreenPictures = 64ull << 20;  // all the raster pictures of a screen

// The pixel size that the header of raster picture bytes gives, read without decoding them;
// false when the bytes name no size.
bool rasterHeaderSize(const std::string& bytes, int& width, int& height);
// Why a raster picture of this size is refused, or empty when it may be shown.
std::string rasterSizeProblem(int width, int height);
// The bytes the raster picture at `path` takes decoded, from its header (0 for SVG, for what is no
// regular file and for what gives no size: those are refused or bounded when they are read).
uint64_t rasterDecodedBytes(const std::string& path);

// ---- The program's data ------------------------------------------------------------------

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
