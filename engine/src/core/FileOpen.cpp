#include "engine/FileOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

namespace {

// What a path holds when it is not a plain file, as a log line says it.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "it is a folder";
    }
    if (S_ISFIFO(mode)) {
        return "it is a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "it is a device";
    }
    if (S_ISSOCK(mode)) {
        return "it is a socket";
    }
    return "it is not a plain file";
}

bool checkKind(const struct stat& st, std::string& reason) {
    if (S_ISREG(st.st_mode)) {
        return true;
    }
    reason = kindOf(st.st_mode);
    return false;
}

}  // namespace

bool isPlainFile(const std::string& path, std::string& reason) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    return checkKind(st, reason);
}

int openPlainFile(const std::string& path, FileOpenMode mode, std::string& reason) {
    reason.clear();
    // First a look, so that nothing but a plain file is opened at all (opening some devices does
    // something by itself); a path that does not exist yet may be created by a write.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!checkKind(st, reason)) {
            return -1;
        }
    } else if (errno != ENOENT || mode == FileOpenMode::Read) {
        reason = std::strerror(errno);
        return -1;
    }
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (mode) {
        case FileOpenMode::Read:
            flags |= O_RDONLY;
            break;
        case FileOpenMode::Truncate:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            break;
        case FileOpenMode::Append:
            flags |= O_WRONLY | O_CREAT | O_APPEND;
            break;
        case FileOpenMode::ReadAppend:
            flags |= O_RDWR | O_CREAT | O_APPEND;
            break;
    }
    // Without blocking: a FIFO put in its place since the look must not hold the program up.
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        reason = errno == ENXIO ? "it is a FIFO" : std::strerror(errno);
        return -1;
    }
    // And a look at what was opened, which no later swap can change.
    if (::fstat(fd, &st) != 0 || !checkKind(st, reason)) {
        if (reason.empty()) {
            reason = std::strerror(errno);
        }
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::FILE* openPlainStream(const std::string& path, FileOpenMode mode, std::string& reason) {
    const int fd = openPlainFile(path, mode, reason);
    if (fd < 0) {
        return nullptr;
    }
    static const char* const kModes[] = {"rb", "wb", "ab", "a+b"};
    std::FILE* f = ::fdopen(fd, kModes[static_cast<int>(mode)]);
    if (!f) {
        reason = std::strerror(errno);
        ::close(fd);
    }
    return f;
}

}  // namespace eng
