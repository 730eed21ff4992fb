// Where assets and saved files live. Asset names are relative to the resource root (by default the
// folder "Resources" beside the program) and looked up first in each resolution directory, in order,
// then in the root itself: with the order {"sd"}, "a.png" is root/sd/a.png, else root/a.png.
// A relative name that climbs out of the root ("..") is refused with a log line. Absolute paths are
// taken as they are: only the program hands those over (data read from files must go through
// isSafeRelativeName first).
// Configure on the main thread at start-up; the read functions may then be called from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Value.h"

namespace eng {

// Where the files under the resource root come from when they are not plain files (Android: the
// assets packed in the app). Paths are relative to the root ("sd/a.png"). Any thread.
class ResourceReader {
public:
    virtual ~ResourceReader() = default;
    // Whether a file (not a folder) of that name exists.
    virtual bool isFile(const std::string& relativePath) const = 0;
    // The whole file; false (and `out` empty) when it cannot be read. Logs nothing: the caller does.
    virtual bool read(const std::string& relativePath, std::vector<uint8_t>& out) const = 0;
};

class FileUtils {
public:
    // The one instance of the process.
    static FileUtils* getInstance();

    // Sets the folder that holds the assets (the program's setting, tests).
    void setResourceRoot(const std::string& directory);
    // The resource root, without a trailing slash.
    std::string getResourceRoot() const;
    // Sets the resolution directories searched before the root, in order (e.g. {"sd"}).
    void setSearchResolutionsOrder(const std::vector<std::string>& order);
    std::vector<std::string> getSearchResolutionsOrder() const;

    // Reads everything under the resource root through `reader` (nullptr: plain files again). Full
    // paths keep the form root/name, so callers cannot tell the difference. Set at start-up.
    void setResourceReader(std::shared_ptr<ResourceReader> reader);

    // The full path of an asset, or "" when it exists nowhere or the name is refused (logged).
    std::string fullPathForFilename(const std::string& filename) const;
    // Whether fullPathForFilename finds the asset.
    bool isFileExist(const std::string& filename) const;
    // The whole file as bytes; empty (with a log line) when it cannot be read.
    std::vector<uint8_t> getDataFromFile(const std::string& filename) const;
    // The whole file as text; empty (with a log line) when it cannot be read.
    std::string getStringFromFile(const std::string& filename) const;
    // The property-list dictionary of the file; empty when it cannot be read (PlistReader).
    ValueMap getValueMapFromFile(const std::string& filename) const;

    // The folder for saved files, ending in '/': the one set by setWritablePath, else
    // $XDG_DATA_HOME/<app name>/ (or ~/.local/share/<app name>/). Created when missing.
    std::string getWritablePath() const;
    // Uses `directory` as the writable folder (the program's --data-dir); "" goes back to the default.
    void setWritablePath(const std::string& directory);
    // The application's folder name under the data folder.
    void setApplicationName(const std::string& name);

    // Whether a name read from data stays inside the folder it is relative to (not absolute, no "..").
    static bool isSafeRelativeName(const std::string& name);
    // The folder part of a path with its trailing '/' ("a/b.plist" -> "a/", "b.plist" -> "").
    static std::string directoryOf(const std::string& path);
    // Reads a file by its full path, without any lookup; empty (logged) when it cannot be read. A path
    // under the resource root goes through the resource reader when one is set.
    static std::vector<uint8_t> readWholeFile(const std::string& fullPath);

private:
    FileUtils();
    bool isRegularFile(const std::string& path) const;
    struct Impl;
    Impl* _impl;
};

}  // namespace eng
