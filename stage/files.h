// Reading content files safely: only regular files are ever opened. Opening a FIFO waits for a
// writer that never comes, and a folder or a device is no content.
#pragma once

#include <cstdint>
#include <string>

namespace stage {

// Why `path` cannot be read as a content file ("is a folder", "is a FIFO", ...), or empty when it
// is a regular file.
std::string notRegularFile(const std::string& path);

// Reads up to `maxBytes` bytes from the start of the regular file at `path` into `out`, and its
// whole size into `size`. Anything but a regular file is refused without waiting. False with the
// reason in `why` (a phrase to follow the file's name).
bool readRegularFile(const std::string& path, uint64_t maxBytes, std::string& out, uint64_t& size,
                     std::string& why);

}  // namespace stage
