/*
 * Turns resource names into full paths, reads their bytes, and works out the folder for the
 * program's own data. Loading by name goes through fullPathForFilename, which tries the resolution
 * folders and then the root, and the path it finds goes to readWholeFile. Both steps ask readerFor
 * whether a ResourceReader serves that path, so lookup and reading agree on where the asset lives.
 * The settings sit in one Impl behind one mutex, which is released before a reader or the disk is
 * used.
 */
#include "engine/FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "engine/FileOpen.h"
#include "engine/Log.h"
#include "engine/PlistReader.h"

namespace eng {

namespace fs = std::filesystem;

// The settings shared by all callers. The mutex is mutable so that const lookups can lock it; it
// isn't recursive, so nothing holding it may call a method that locks it again.
struct FileUtils::Impl {
    mutable std::mutex mutex;
    // Kept without a trailing slash, because readerFor expects the separator right after it.
    std::string root;
    std::vector<std::string> resolutions;
    std::string writable;  // as set by the program; empty = the XDG default
    std::string appName = "toyworkshop";
    std::shared_ptr<ResourceReader> reader;

    // The reader and the name relative to the root when `path` lies under the root and a reader is set.
    std::shared_ptr<ResourceReader> readerFor(const std::string& path, std::string& relative) const {
        std::lock_guard<std::mutex> lock(mutex);
        // The path must go at least one character beyond the slash, so the root itself never
        // matches. With root "/g/Resources", "/g/Resources/ui/a.png" gives "ui/a.png", while
        // "/g/Resources2/a.png" shares the prefix but fails the slash test.
        if (!reader || path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
            path[root.size()] != '/') {
            return nullptr;
        }
        relative = path.substr(root.size() + 1);
        // The returned copy shares ownership, so a reader replaced by setResourceReader stays
        // alive until the caller has finished with it.
        return reader;
    }
};

namespace {

std::string withoutTrailingSlash(std::string s) {
    // Stops at one character so that "/" survives; "hd//" becomes "hd" and an empty string stays
    // empty.
    while (s.size() > 1 && s.back() == '/') {
        s.pop_back();
    }
    return s;
}

std::string defaultResourceRoot() {
    std::error_code ec;
    // The link names the running executable, so resources are found beside it whatever the working
    // directory is. If it can't be read, the fallback is relative to the working directory.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return "Resources";
    }
    return (exe.parent_path() / "Resources").string();
}

bool isPlainFile(const std::string& path) {
    // The error_code overload makes a missing or unreachable path a plain false instead of an
    // exception.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils* instance = new FileUtils();  // lives for the whole process
    return instance;
}

FileUtils::FileUtils() : _impl(new Impl()) {
    _impl->root = defaultResourceRoot();
}

void FileUtils::setResourceReader(std::shared_ptr<ResourceReader> reader) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->reader = std::move(reader);
}

bool FileUtils::isRegularFile(const std::string& path) const {
    std::string relative;
    // Once a reader covers the path its answer is final: the disk is not tried when the reader
    // lacks the file.
    if (auto reader = _impl->readerFor(path, relative)) {
        return reader->isFile(relative);
    }
    return isPlainFile(path);
}

void FileUtils::setResourceRoot(const std::string& directory) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->root = withoutTrailingSlash(directory);
}

std::string FileUtils::getResourceRoot() const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->root;
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& order) {
    std::vector<std::string> accepted;
    for (const std::string& dir : order) {
        // An empty entry is accepted and stands for the root itself, so the root can be placed
        // ahead of other folders in the order.
        if (!dir.empty() && !isSafeRelativeName(dir)) {
            log("FileUtils: resolution directory \"%s\" refused: it leaves the resource root", dir.c_str());
            continue;
        }
        accepted.push_back(withoutTrailingSlash(dir));
    }
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->resolutions = std::move(accepted);
}

std::vector<std::string> FileUtils::getSearchResolutionsOrder() const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->resolutions;
}

// Works on the text alone, one slash-separated part at a time, and refuses a part that is exactly
// "..". So "a/../b" fails but "a..b" passes. An embedded NUL is refused because C file calls would
// stop there and open a different name from the one checked.
bool FileUtils::isSafeRelativeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    // With a trailing slash, start equals the size on the last round; compare accepts that
    // position and sees an empty part.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::string FileUtils::directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    // The slash stays on the result, so a file name can be appended directly: "ui/a.plist" gives
    // "ui/", and "a.plist" gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) {
        return {};
    }
    // An absolute path skips the resolution folders and the name check, but must still name an
    // existing file.
    if (filename.front() == '/') {
        return isRegularFile(filename) ? filename : std::string();
    }
    if (!isSafeRelativeName(filename)) {
        log("FileUtils: %s: refused: the name leaves the resource root", filename.c_str());
        return {};
    }
    std::string root;
    std::vector<std::string> resolutions;
    {
        // Copied out under the lock because isRegularFile locks the same mutex through readerFor;
        // holding it during the search would deadlock.
        std::lock_guard<std::mutex> lock(_impl->mutex);
        root = _impl->root;
        resolutions = _impl->resolutions;
    }
    // The first match wins. For "a.png" with the order "hd", "sd", the tries are root/hd/a.png,
    // root/sd/a.png, then root/a.png.
    for (const std::string& dir : resolutions) {
        std::string candidate = dir.empty() ? root + "/" + filename : root + "/" + dir + "/" + filename;
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    std::string candidate = root + "/" + filename;
    return isRegularFile(candidate) ? candidate : std::string();
}

bool FileUtils::isFileExist(const std::string& filename) const {
    return !fullPathForFilename(filename).empty();
}

// Takes a path already resolved, with no search. An empty result can mean either a failure, which
// is logged, or a file with no bytes.
std::vector<uint8_t> FileUtils::readWholeFile(const std::string& fullPath) {
    std::vector<uint8_t> bytes;
    std::string relative;
    if (auto reader = getInstance()->_impl->readerFor(fullPath, relative)) {
        if (!reader->read(relative, bytes)) {
            log("FileUtils: %s: cannot read the packed asset", fullPath.c_str());
            bytes.clear();
        }
        return bytes;
    }
    std::string reason;
    FILE* f = openPlainStream(fullPath, FileOpenMode::Read, reason);
    if (!f) {
        log("FileUtils: %s: cannot open (%s)", fullPath.c_str(), reason.c_str());
        return bytes;
    }
    uint8_t buffer[64 * 1024];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    // fread returns 0 both at the end and on an error, so only ferror tells them apart. What was
    // read before an error is dropped, so callers don't get a truncated file.
    if (std::ferror(f)) {
        log("FileUtils: %s: read error", fullPath.c_str());
        bytes.clear();
    }
    std::fclose(f);
    return bytes;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& filename) const {
    std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) {
        log("FileUtils: %s: file not found", filename.c_str());
        return {};
    }
    return readWholeFile(fullPath);
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    std::vector<uint8_t> bytes = getDataFromFile(filename);
    return std::string(bytes.begin(), bytes.end());
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    return PlistReader::readValueMapFromFile(filename);
}

// A folder set by the program is used as it is; the application name is added only to the default.
// With HOME=/home/u and no XDG_DATA_HOME, the default is /home/u/.local/share/toyworkshop/.
std::string FileUtils::getWritablePath() const {
    std::string dir;
    {
        std::lock_guard<std::mutex> lock(_impl->mutex);
        dir = _impl->writable;
        if (dir.empty()) {
            const char* xdg = std::getenv("XDG_DATA_HOME");
            const char* home = std::getenv("HOME");
            std::string base;
            if (xdg && xdg[0] == '/') {
                base = xdg;  // the XDG rules say a relative value is to be ignored
            } else if (home && home[0] != '\0') {
                base = std::string(home) + "/.local/share";
            } else {
                base = "/tmp";
            }
            dir = withoutTrailingSlash(base) + "/" + _impl->appName;
        }
    }
    std::error_code ec;
    // Runs on every call, outside the lock; a folder that already exists is not an error. If
    // creation fails the path is still returned, so a caller learns of it from the log or when its
    // own write fails.
    fs::create_directories(dir, ec);
    if (ec) {
        log("FileUtils: %s: cannot create the writable folder (%s)", dir.c_str(), ec.message().c_str());
    }
    // dir can't be empty here, since the default fills it in, so back() is valid.
    if (dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

void FileUtils::setWritablePath(const std::string& directory) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->writable = directory.empty() ? std::string() : withoutTrailingSlash(directory);
}

void FileUtils::setApplicationName(const std::string& name) {
    // The name becomes a single folder below the data directory, so a slash is refused too. A
    // refused name leaves the previous one in place.
    if (!isSafeRelativeName(name) || name.find('/') != std::string::npos) {
        log("FileUtils: application name \"%s\" refused", name.c_str());
        return;
    }
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->appName = name;
}

}  // namespace eng
