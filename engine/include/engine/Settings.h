// The settings store: integer values by key, kept in one text file in the writable folder.
// Every write goes to disk at once and atomically (a temporary file is written, flushed to disk and
// renamed over the old one, then the folder is flushed), so a crash mid-write loses nothing stored
// before it. A corrupt or truncated file, one larger than kMaxFileBytes, or something that is not a
// file at its place is set aside as "<file>.corrupt" (never deleted), logged with its name and the
// reason, and the store starts from the defaults. Main thread only (its writer thread, when it has
// one, touches only the text it is handed).
//
// File format, one entry a line: a header "settings 1", then "key=value" lines (decimal integers),
// then "checksum=<8 hex digits>", the FNV-1a hash of every byte before that line.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace eng {

class Settings {
public:
    // Name of the store's file inside the writable folder.
    static constexpr const char* kFileName = "settings.txt";
    // A bigger file is taken for damage and set aside unread.
    static constexpr long long kMaxFileBytes = 1 << 20;

    // The process-wide store; it keeps values in memory only until open() or openInFolder() is called.
    static Settings* getInstance();

    // A store with no file yet (values live in memory until open()).
    Settings();
    // A store on the file at `filePath`, loaded at once.
    explicit Settings(const std::string& filePath);
    // Waits for the writes asked for.
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Uses the file at `filePath`: loads it (missing: empty store; corrupt: set aside, empty store).
    // Returns false when the file was corrupt or unreadable; the store is usable either way.
    bool open(const std::string& filePath);
    // Uses kFileName inside `folder`.
    bool openInFolder(const std::string& folder);
    // The file in use, or "" when none.
    const std::string& getFilePath() const { return _path; }

    // The value stored under `key`, or `defaultValue` when there is none.
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    // Stores `value` under `key` and writes the file at once. A key holding '=', a line break or
    // nothing at all is refused with a log line. Returns false when the file could not be written
    // (the value is kept in memory).
    bool setIntegerForKey(const std::string& key, int value);
    // Whether a value is stored under `key`.
    bool hasKey(const std::string& key) const { return _values.count(key) != 0; }
    // Forgets every value and writes the empty store.
    bool clear();

    // Writes go to a thread of their own, so that the flush to disk (often longer than a frame) does
    // not hold the game up; each write is the whole store, so of several waiting only the last is
    // written. The setters then say only whether the value was taken: a write that fails is logged.
    // Off again, it waits for the writes first. Without threads (a browser build) writes stay here.
    void setWritesInBackground(bool on);
    // Waits until every write asked for is on disk, or has failed and been logged.
    void flush();

private:
    bool write();

    std::string _path;
    std::map<std::string, int> _values;
    struct Writer;
    std::unique_ptr<Writer> _writer;
};

}  // namespace eng
