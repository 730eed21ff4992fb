// A fresh writable folder for one test, with the engine's settings store opened in it, and small
// readers of what was stored there. The folder is removed with everything in it at the end.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Settings.h"

class SettingsFolder {
public:
    SettingsFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "toyworkshop-test-XXXXXX").string();
        _path = ::mkdtemp(pattern.data()) ? pattern + "/" : "";
        eng::FileUtils::getInstance()->setWritablePath(_path);
        eng::Settings::getInstance()->openInFolder(_path);
    }
    ~SettingsFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;

    // The folder, ending in '/'.
    const std::string& path() const { return _path; }
    // The settings file inside it.
    std::string settingsFile() const { return _path + eng::Settings::kFileName; }
    // Opens the store on the folder again, as the next launch of the program does.
    void relaunch() const { eng::Settings::getInstance()->openInFolder(_path); }
    // What a fresh reader of the file finds under `key` (-1 when absent), as a later launch would.
    int storedOnDisk(const std::string& key) const {
        eng::Settings reader(settingsFile());
        return reader.hasKey(key) ? reader.getIntegerForKey(key) : -1;
    }
    // The bytes of a file in the folder ("" when it is missing).
    std::string read(const std::string& name) const {
        std::ifstream in(_path + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(_path + name, std::ios::binary) << bytes;
    }

private:
    std::string _path;
};
