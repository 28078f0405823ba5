/*
 * Decides whether content files may be used and finds the folder they lie in. The sound check and
 * the decoded-size estimate both take their bytes from readRegularFile, then judge headers alone,
 * with no samples or pixels decoded. Problems travel as phrases that complete a sentence begun
 * with the file's name, and an empty string means there is none. The folder search needs only
 * stat-like checks, and its result for the running program is worked out once and kept.
 */
#include "stage/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace stage {

namespace {

std::string kindOf(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a FIFO (a named pipe), not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    return "is not a regular file";
}

}  // namespace

// Uses stat, which follows symbolic links, so a link to a regular file passes. The answer holds
// only for that moment, which is why readRegularFile checks the type again on what it opened.
std::string notRegularFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
    return kindOf(st.st_mode);
}

bool readRegularFile(const std::string& path, uint64_t maxBytes, std::string& out, uint64_t& size,
                     std::string& why) {
    out.clear();
    size = 0;
    // Non-blocking: a FIFO that appeared after any earlier check still opens at once, and is
    // refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    // Asks the open descriptor, not the path, so the file checked is the very one read even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        why = std::string("cannot be read (") + std::strerror(errno) + ")";
        ::close(fd);
        return false;
    }
    why = kindOf(st.st_mode);
    if (!why.empty()) {
        ::close(fd);
        return false;
    }
    size = static_cast<uint64_t>(st.st_size);
    // Only the buffer is capped: for a file of 10000 bytes and a limit of 4096, `size` is 10000
    // and `out` gets 4096 bytes. Callers compare `size` with their limit to notice a partial read.
    out.resize(static_cast<size_t>(std::min(size, maxBytes)));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        // A signal may interrupt the read before any byte arrives; that is no failure, so it is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::string("cannot be read (") + std::strerror(errno) + ")";
            ::close(fd);
            out.clear();
            return false;
        }
        if (n == 0) break;  // it shrank meanwhile
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    ::close(fd);
    return true;
}

std::string wavProblem(const std::string& path, double& ms) {
    ms = 0;
    std::string h, why;
    uint64_t fileSize = 0;
    // 4096 bytes are for the chunk headers only; a data chunk that starts beyond them is not
    // found, and the file is refused.
    if (!readRegularFile(path, 4096, h, fileSize, why)) return why;
    if (fileSize > kMaxSoundFile)
        return "is " + std::to_string(fileSize >> 20) + " MiB, more than the " + std::to_string(kMaxSoundFile >> 20) +
               " MiB a sound may have";
    const char* notWav = "is not a WAV file that can be played";
    // 44 bytes is the smallest plain header: 12 for RIFF and WAVE, 24 for a 16-byte format chunk,
    // 8 for the data chunk's header.
    if (h.size() < 44 || std::memcmp(h.data(), "RIFF", 4) != 0 || std::memcmp(h.data() + 8, "WAVE", 4) != 0)
        return notWav;
    // Reads little-endian whatever the machine's byte order. It checks no bounds: the caller makes
    // sure that at + 4 lies within `h`.
    auto u32 = [&](uint64_t at) {
        const auto* d = reinterpret_cast<const unsigned char*>(h.data() + at);
        return static_cast<uint32_t>(d[0] | (d[1] << 8) | (d[2] << 16) | (static_cast<uint32_t>(d[3]) << 24));
    };
    // Walk the chunks of the header; offsets are 64-bit, so no chunk size can wrap them.
    uint32_t byteRate = 0;
    uint64_t at = 12;
    while (at + 8 <= h.size()) {
        uint32_t size = u32(at + 4);
        // The byte rate lies 8 bytes into the chunk's body, hence 16 from its start, and ends at
        // 20.
        if (std::memcmp(h.data() + at, "fmt ", 4) == 0 && at + 20 <= h.size()) byteRate = u32(at + 16);
        if (std::memcmp(h.data() + at, "data", 4) == 0) {
            // The format must come before the data; this also keeps the division below from
            // dividing by zero.
            if (!byteRate) return notWav;
            // The bytes after this chunk's header; the min keeps the unsigned subtraction from
            // wrapping if the file is shorter than that.
            uint64_t held = fileSize - std::min(fileSize, at + 8);
            // espeak-ng writes an unknown length into a streamed header; the file's size tells then.
            uint64_t data = size == 0xFFFFFFFFu || size == 0 ? held : size;
            if (data > held)
                return "is cut short: its header gives " + std::to_string(data) + " bytes of sound, the file holds " +
                       std::to_string(held);
            // For example, 88200 bytes at 44100 bytes a second give 2000 ms.
            double length = 1000.0 * static_cast<double>(data) / byteRate;
            if (length > kMaxSoundMs)
                return "lasts " + std::to_string(static_cast<long long>(length / 1000)) + " s, more than the " +
                       std::to_string(static_cast<long long>(kMaxSoundMs / 1000)) + " s a sound may last";
            if (length <= 0) return notWav;
            ms = length;
            return {};
        }
        // Chunks are padded to an even length: one of size 5 takes 8 + 5 + 1 = 14 bytes.
        at += 8 + static_cast<uint64_t>(size) + (size & 1);
    }
    return notWav;
}

bool rasterHeaderSize(const std::string& bytes, int& width, int& height) {
    // Wraps the caller's bytes without copying them, so `bytes` must stay unchanged while the
    // reader is in use.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    QImageReader r(&buf);
    QSize size = r.size();  // the header only
    if (!size.isValid()) return false;
    width = size.width();
    height = size.height();
    return true;
}

std::string rasterSizeProblem(int width, int height) {
    // Negative sides count as 0, and the product is 64-bit so that it cannot overflow an int. Both
    // limits matter: 4096 x 4096 passes on its sides but takes 64 MiB decoded and is refused,
    // while 4096 x 2048 takes exactly 32 MiB and passes.
    uint64_t decoded = 4ull * static_cast<uint64_t>(std::max(width, 0)) * static_cast<uint64_t>(std::max(height, 0));
    if (width <= kMaxPictureSide && height <= kMaxPictureSide && decoded <= kMaxPictureDecoded) return {};
    return "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than a picture may have (" +
           std::to_string(kMaxPictureSide) + " on a side, " + std::to_string(kMaxPictureDecoded >> 20) +
           " MiB decoded)";
}

uint64_t rasterDecodedBytes(const std::string& path) {
    if (path.size() > 4 && (path.compare(path.size() - 4, 4, ".svg") == 0 || path.compare(path.size() - 4, 4, ".SVG") == 0))
        return 0;
    std::string bytes, why;
    uint64_t size = 0;
    if (!readRegularFile(path, kMaxPictureFile, bytes, size, why) || size > kMaxPictureFile) return 0;
    int w = 0, h = 0;
    if (!rasterHeaderSize(bytes, w, h)) return 0;
    return 4ull * static_cast<uint64_t>(std::max(w, 0)) * static_cast<uint64_t>(std::max(h, 0));
}

namespace {

#ifndef COURSEWARE_BUILD_DATA
#define COURSEWARE_BUILD_DATA "share/courseware"
#endif
#ifndef COURSEWARE_INSTALLED_DATA
#define COURSEWARE_INSTALLED_DATA "../share/courseware"
#endif

// canonicalFilePath is empty for a path that does not exist; the cleaned path then stands in, so
// the caller still has a folder to name.
std::string canonical(const QString& path) {
    QString c = QFileInfo(path).canonicalFilePath();
    return (c.isEmpty() ? QDir::cleanPath(path) : c).toStdString();
}

}  // namespace

DataFolders findDataFolders(const std::string& programDir) {
    QDir dir(QString::fromStdString(programDir));
    std::vector<QString> data;
    for (const QString& d : {dir.filePath(COURSEWARE_BUILD_DATA), dir.filePath(COURSEWARE_INSTALLED_DATA),
                             dir.filePath(QStringLiteral("../") + COURSEWARE_BUILD_DATA)}) {
        QString clean = QDir::cleanPath(d);
        // Candidates can coincide: with the default paths, the second and third are the same
        // folder, which is then tried once.
        if (std::find(data.begin(), data.end(), clean) == data.end()) data.push_back(clean);
    }
    DataFolders out;
    // Indexes into `data`, -1 while nothing is found. The loop runs to its end even after a hit,
    // so that `tried` lists every candidate.
    int found = -1, folder = -1;
    for (size_t i = 0; i < data.size(); ++i) {
        QString content = data[i] + "/content";
        out.tried.push_back(content.toStdString());
        if (found < 0 && notRegularFile((content + "/start.scene").toStdString()).empty()) found = static_cast<int>(i);
        if (folder < 0 && QFileInfo(content).isDir()) folder = static_cast<int>(i);
    }
    int pick = found >= 0 ? found : folder >= 0 ? folder : 0;
    out.found = found >= 0;
    out.content = canonical(data[static_cast<size_t>(pick)] + "/content");
    out.voice = canonical(data[static_cast<size_t>(pick)] + "/voice");
    return out;
}

const DataFolders& programData() {
    // Set on the first call and kept for the life of the process. Without an application object,
    // Qt cannot give the program's path, so the /proc link is resolved instead.
    static const DataFolders folders = [] {
        QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                   : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        return findDataFolders(QFileInfo(exe).absolutePath().toStdString());
    }();
    return folders;
}

}  // namespace stage
