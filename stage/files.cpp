#include "stage/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    out.resize(static_cast<size_t>(std::min(size, maxBytes)));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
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

namespace {

#ifndef COURSEWARE_BUILD_DATA
#define COURSEWARE_BUILD_DATA "share/courseware"
#endif
#ifndef COURSEWARE_INSTALLED_DATA
#define COURSEWARE_INSTALLED_DATA "../share/courseware"
#endif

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
        if (std::find(data.begin(), data.end(), clean) == data.end()) data.push_back(clean);
    }
    DataFolders out;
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
    static const DataFolders folders = [] {
        QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                   : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        return findDataFolders(QFileInfo(exe).absolutePath().toStdString());
    }();
    return folders;
}

}  // namespace stage
