#include "engine/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "engine/FileOpen.h"
#include "engine/Log.h"

namespace eng {

namespace {

constexpr const char* kHeader = "settings 1";
constexpr const char* kChecksumKey = "checksum=";

uint32_t fnv1a(const char* data, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 16777619u;
    }
    return h;
}

bool validKey(const std::string& key) {
    return !key.empty() && key.find_first_of("=\n\r") == std::string::npos && key != "checksum";
}

bool parseInt(const std::string& text, int& out) {
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX ||
        std::isspace(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

// Parses the whole file; on failure `reason` says why and `out` is untouched.
bool parse(const std::string& data, std::map<std::string, int>& out, std::string& reason) {
    if (data.empty()) {
        reason = "the file is empty";
        return false;
    }
    // The header first, so that zeros or someone else's bytes are not reported as a short file.
    const std::string headerLine = std::string(kHeader) + "\n";
    if (data.compare(0, headerLine.size(), headerLine) != 0) {
        reason = headerLine.compare(0, data.size(), data) == 0
                     ? "the file is truncated (it ends inside the header line)"
                     : "it is not a settings file (the first line is not \"" + std::string(kHeader) + "\")";
        return false;
    }
    if (data.back() != '\n') {
        reason = "the file is truncated (no final line break)";
        return false;
    }
    size_t checksumAt = data.rfind(std::string("\n") + kChecksumKey);
    if (checksumAt == std::string::npos) {
        reason = "the checksum line is missing";
        return false;
    }
    size_t bodySize = checksumAt + 1;
    std::string checksumText = data.substr(bodySize + std::strlen(kChecksumKey));
    checksumText.pop_back();  // the final line break
    char expected[16];
    std::snprintf(expected, sizeof expected, "%08x", fnv1a(data.data(), bodySize));
    if (checksumText != expected) {
        reason = "the checksum does not match the contents";
        return false;
    }
    std::istringstream lines(data.substr(0, bodySize));
    std::string line;
    std::getline(lines, line);  // the header, checked above
    std::map<std::string, int> values;
    int lineNumber = 1;
    while (std::getline(lines, line)) {
        ++lineNumber;
        size_t eq = line.find('=');
        int value = 0;
        if (eq == std::string::npos || !validKey(line.substr(0, eq)) ||
            !parseInt(line.substr(eq + 1), value)) {
            reason = formatString("line %d is not key=integer", lineNumber);
            return false;
        }
        values[line.substr(0, eq)] = value;
    }
    out = std::move(values);
    return true;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Moves a damaged file out of the way under a name nothing else uses, so it can still be examined.
void setAside(const std::string& path) {
    std::string target = path + ".corrupt";
    struct stat st {};
    for (int n = 1; ::stat(target.c_str(), &st) == 0 && n < 1000; ++n) {
        target = path + ".corrupt." + std::to_string(n);
    }
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        log("settings: could not move %s aside to %s: %s", path.c_str(), target.c_str(),
            std::strerror(errno));
    } else {
        log("settings: kept the damaged file as %s", target.c_str());
    }
}

// Writes the store's text to `path` atomically (see the header); false, logged, when it cannot.
bool writeAtomically(const std::string& path, const std::string& data) {
    std::string tmp = path + ".tmp";
    // Without blocking: a FIFO made in its place must not hold the game up.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644);
    if (fd < 0) {
        log("settings: cannot write %s: %s", tmp.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    int err = errno;
    ::close(fd);
    if (!ok) {
        log("settings: cannot write %s: %s", tmp.c_str(), std::strerror(err));
        ::unlink(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        log("settings: cannot replace %s: %s", path.c_str(), std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself lives in the folder's entry list; flush that too so it survives power loss.
    int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

// One thread writing the latest text it was handed; the main thread waits for it only in flush().
struct Settings::Writer {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::optional<std::pair<std::string, std::string>> next;  // path, text
    bool writing = false;
    bool quit = false;
    std::thread thread{[this] { loop(); }};

    ~Writer() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        wake.notify_one();
        thread.join();  // writes what is still waiting first
    }
    void post(std::string path, std::string text) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            next.emplace(std::move(path), std::move(text));
        }
        wake.notify_one();
    }
    void waitIdle() {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return !next && !writing; });
    }
    void loop() {
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            wake.wait(lock, [this] { return quit || next; });
            if (!next) {
                return;  // quit, nothing left
            }
            auto [path, text] = std::move(*next);
            next.reset();
            writing = true;
            lock.unlock();
            writeAtomically(path, text);
            lock.lock();
            writing = false;
            idle.notify_all();
        }
    }
};

namespace {

// Writes what is still waiting when the program ends.
struct SettingsExitGuard {
    ~SettingsExitGuard() { Settings::getInstance()->setWritesInBackground(false); }
};

}  // namespace

Settings::Settings() = default;
Settings::Settings(const std::string& filePath) {
    open(filePath);
}
Settings::~Settings() = default;  // the writer's own end writes what waits

Settings* Settings::getInstance() {
    static Settings* settings = new Settings();  // lives for the whole process
    static SettingsExitGuard guard;
    return settings;
}

void Settings::setWritesInBackground(bool on) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    on = false;
#endif
    if (on && !_writer) {
        _writer = std::make_unique<Writer>();
    } else if (!on) {
        _writer.reset();
    }
}

void Settings::flush() {
    if (_writer) {
        _writer->waitIdle();
    }
}

bool Settings::openInFolder(const std::string& folder) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return open(path + kFileName);
}

bool Settings::open(const std::string& filePath) {
    flush();  // a write still on its way must land before the file is read
    _path = filePath;
    _values.clear();

    // A leftover temporary file means a write was interrupted before its rename: the real file still
    // holds everything stored before that write, so the leftover is only clutter.
    std::string tmp = _path + ".tmp";
    if (::unlink(tmp.c_str()) == 0) {
        log("settings: removed %s left by an interrupted write", tmp.c_str());
    }

    struct stat st {};
    const bool found = ::stat(_path.c_str(), &st) == 0;
    if (!found && errno == ENOENT) {
        return true;  // first launch: nothing stored yet
    }
    // A few counters take a hundred bytes; anything far bigger is damage, and reading it whole could
    // take more memory than a phone gives the game.
    if (found && (!S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes)) {
        if (!S_ISREG(st.st_mode)) {
            log("settings: %s is not a file (a folder or a device is in its place); using defaults",
                _path.c_str());
        } else {
            log("settings: %s is corrupt (the file is too large: %lld bytes, more than %lld); using defaults",
                _path.c_str(), static_cast<long long>(st.st_size), kMaxFileBytes);
        }
        setAside(_path);
        return false;
    }
    std::string reason;
    std::FILE* in = openPlainStream(_path, FileOpenMode::Read, reason);
    std::string text;
    if (in) {
        char chunk[4096];
        size_t n = 0;
        while (text.size() <= size_t(kMaxFileBytes) && (n = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
            text.append(chunk, n);
        }
        if (std::ferror(in)) {
            reason = std::strerror(errno);
        }
        std::fclose(in);
    }
    if (!reason.empty()) {
        // Set aside like a damaged file: the next write must not replace what could not be read.
        log("settings: cannot read %s: %s; using defaults", _path.c_str(), reason.c_str());
        setAside(_path);
        return false;
    }
    if (!parse(text, _values, reason)) {
        log("settings: %s is corrupt (%s); using defaults", _path.c_str(), reason.c_str());
        setAside(_path);
        return false;
    }
    return true;
}

int Settings::getIntegerForKey(const std::string& key, int defaultValue) const {
    auto it = _values.find(key);
    return it == _values.end() ? defaultValue : it->second;
}

bool Settings::setIntegerForKey(const std::string& key, int value) {
    if (!validKey(key)) {
        log("settings: refused the key \"%s\" (empty, reserved, or holding '=' or a line break)",
            key.c_str());
        return false;
    }
    _values[key] = value;
    return write();
}

bool Settings::clear() {
    _values.clear();
    return write();
}

bool Settings::write() {
    if (_path.empty()) {
        return true;  // in-memory store
    }
    std::string data = std::string(kHeader) + "\n";
    for (const auto& [key, value] : _values) {
        data += key + "=" + std::to_string(value) + "\n";
    }
    data += formatString("%s%08x\n", kChecksumKey, fnv1a(data.data(), data.size()));
    if (_writer) {
        _writer->post(_path, std::move(data));
        return true;
    }
    return writeAtomically(_path, data);
}

}  // namespace eng
