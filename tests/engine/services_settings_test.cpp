/*
 * Checks a file-backed integer store across restarts, damaged files, refused keys, failed writes
 * and background writing. The fixture gives a test its own folder and settings path, and a log
 * sink gathers the engine's lines in _logged so a check can tie a reason to a file. A typical test
 * puts the file in some state, opens a store on it, then reads the result from disk or through a
 * second store, so that values held in the first store's memory cannot pass for written ones.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Settings.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    // An empty or unopened file inserts no characters, and str() then gives "", which is what the
    // empty-file case below compares with.
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& data) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next line opens it.
    std::ofstream(p, std::ios::binary) << data;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test programs running side by side out of each other's
        // folders.
        _dir = fs::temp_directory_path() / ("settings_test_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        _file = (_dir / Settings::kFileName).string();
        setLogToStderr(false);
        _sink = addLogSink([this](const std::string& line) { _logged.push_back(line); });
    }
    void TearDown() override {
        // The sink's lambda holds this, so it has to be gone before the fixture is destroyed.
        // Stores local to a test body have already ended here, while the folder still exists for
        // their last writes.
        removeLogSink(_sink);
        setLogToStderr(true);
        fs::remove_all(_dir);
    }
    // Both texts must stand in the same line: a path in one line and a reason in another do not
    // count.
    bool loggedContaining(const std::string& a, const std::string& b) const {
        for (const auto& l : _logged) {
            if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // A store with three values written, as a previous launch would leave it.
    void storeThree() {
        Settings s(_file);
        // The values cover a plain number, a negative one and the largest 32-bit signed integer,
        // so a lost sign or a narrowed type shows up when they are read back.
        s.setIntegerForKey("session_counter", 3);
        s.setIntegerForKey("version_session_counter", -7);
        s.setIntegerForKey("last_version", 2147483647);
    }

    fs::path _dir;
    std::string _file;
    int _sink = 0;
    std::vector<std::string> _logged;
};

TEST_F(SettingsTest, ValuesSurviveARestartOfTheStore) {
    {
        Settings first;
        EXPECT_TRUE(first.openInFolder(_dir.string()));
        EXPECT_EQ(first.getIntegerForKey("session_counter", 0), 0) << "first launch: defaults";
        EXPECT_EQ(first.getIntegerForKey("missing", 42), 42);
    }
    storeThree();
    Settings again(_file);
    EXPECT_EQ(again.getIntegerForKey("session_counter", 0), 3);
    EXPECT_EQ(again.getIntegerForKey("version_session_counter", 0), -7);
    EXPECT_EQ(again.getIntegerForKey("last_version", 0), 2147483647);
    // A missing file on first launch is a normal start, not damage, so nothing may have been
    // logged up to here.
    EXPECT_TRUE(_logged.empty());
    EXPECT_FALSE(fs::exists(_file + ".tmp")) << "no temporary file left after a write";

    again.setIntegerForKey("session_counter", 4);
    // The store that wrote the 4 is still alive, so a second one reading it proves the write
    // happened in the setter and not at destruction.
    EXPECT_EQ(Settings(_file).getIntegerForKey("session_counter", 0), 4)
        << "each write reaches the file at once";
}

TEST_F(SettingsTest, DamagedFilesGiveDefaultsAreLoggedAndKeptAside) {
    storeThree();
    const std::string good = readFile(_file);
    ASSERT_GT(good.size(), 30u);
    std::string flipped = good;
    // Of the three stored values just session_counter starts with a 3, so the search lands on it
    // and the line becomes session_counter=9, still well formed.
    flipped[flipped.find("=3") + 1] = '9';  // a changed digit the checksum must catch

    struct Case {
        const char* name;
        std::string data;
        const char* reason;
    };
    // The cut at a line end searches from offset 15, past the newline of an 11-byte header such as
    // "settings 1", so it keeps the header and one whole value line. The garbage gives its length,
    // 10, because a plain C string would end at the first zero byte. The last case exceeds the
    // size limit by exactly the length of the good file.
    const std::vector<Case> cases = {
        {"empty", "", "empty"},
        {"truncated mid-line", good.substr(0, good.size() / 2), "truncated"},
        {"truncated at a line end", good.substr(0, good.find('\n', 15) + 1), "checksum"},
        {"changed value", flipped, "checksum"},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0", 10) + "\n", "not a settings file"},
        {"zeros", std::string(4096, '\0'), "not a settings file"},
        {"cut in the header", "settin", "truncated"},
        {"too large to be ours", good + std::string(Settings::kMaxFileBytes, '\n'), "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a new folder, the .corrupt file of the previous case would still be there and
        // this one's would go to .corrupt.1 instead.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        writeFile(_file, c.data);
        _logged.clear();

        Settings s;
        EXPECT_FALSE(s.open(_file));
        // The default is -1, which no case stores, so neither the original 3 nor the altered 9 can
        // be mistaken for it.
        EXPECT_EQ(s.getIntegerForKey("session_counter", -1), -1);
        EXPECT_TRUE(loggedContaining(_file, c.reason)) << (_logged.empty() ? "nothing logged" : _logged[0]);
        EXPECT_EQ(readFile(_file + ".corrupt"), c.data) << "the damaged file is kept, unchanged";

        s.setIntegerForKey("session_counter", 1);
        EXPECT_EQ(Settings(_file).getIntegerForKey("session_counter", 0), 1) << "a fresh file replaces it";
    }
}

// Something at the file's place that cannot be read as the file is kept, not written over.
TEST_F(SettingsTest, AnUnreadableFileIsKeptAsideNotWrittenOver) {
    // A folder now stands at the settings path. The file placed inside it shows later that the
    // folder was moved aside with its contents.
    fs::create_directories(_file);
    writeFile(_file + "/inside", "kept");
    Settings s;
    EXPECT_FALSE(s.open(_file));
    EXPECT_TRUE(loggedContaining(_file, "settings"));
    EXPECT_TRUE(s.setIntegerForKey("session_counter", 1));
    EXPECT_EQ(readFile(_file + ".corrupt/inside"), "kept");
    EXPECT_EQ(Settings(_file).getIntegerForKey("session_counter", 0), 1);
}

TEST_F(SettingsTest, ASecondCorruptionDoesNotOverwriteTheFirstOneKeptAside) {
    writeFile(_file, "first damage");
    // The temporary store ends with this statement, and opening has moved the damaged file away,
    // so the next write creates a new one at the same path.
    Settings().open(_file);
    writeFile(_file, "second damage");
    Settings().open(_file);
    EXPECT_EQ(readFile(_file + ".corrupt"), "first damage");
    EXPECT_EQ(readFile(_file + ".corrupt.1"), "second damage");
}

TEST_F(SettingsTest, AnInterruptedWriteLosesNothingStoredBefore) {
    storeThree();
    // A crash after writing part of the temporary file and before the rename leaves this behind.
    writeFile(_file + ".tmp", "settings 1\nsession_counter=99\nlast_ver");
    Settings s(_file);
    // The leftover temporary file says 99; getting 3 shows that the store reads the main file and
    // does not adopt the unfinished one.
    EXPECT_EQ(s.getIntegerForKey("session_counter", 0), 3);
    EXPECT_EQ(s.getIntegerForKey("last_version", 0), 2147483647);
    EXPECT_FALSE(fs::exists(_file + ".tmp"));
    EXPECT_TRUE(loggedContaining(_file + ".tmp", "interrupted"));
}

TEST_F(SettingsTest, RefusesKeysThatWouldBreakTheFormat) {
    Settings s(_file);
    // An equals sign separates key from value and a newline ends an entry, so either inside a key
    // would change how the file is read back. The word checksum is reserved.
    for (const char* key : {"", "a=b", "two\nlines", "checksum"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(s.setIntegerForKey(key, 1));
        // A refused key is not kept in memory either, unlike a valid key whose write to disk
        // fails.
        EXPECT_FALSE(s.hasKey(key));
    }
    EXPECT_EQ(_logged.size(), 4u);
    s.setIntegerForKey("ok key", 5);
    EXPECT_EQ(Settings(_file).getIntegerForKey("ok key"), 5);
}

TEST_F(SettingsTest, AnUnwritableFolderKeepsValuesInMemoryAndLogs) {
    Settings s((_dir / "no such folder" / Settings::kFileName).string());
    // False here means the value did not reach the disk; the store still holds it, as the next
    // check shows.
    EXPECT_FALSE(s.setIntegerForKey("session_counter", 2));
    EXPECT_EQ(s.getIntegerForKey("session_counter", 0), 2);
    EXPECT_TRUE(loggedContaining("no such folder", "cannot write"));
}

// Written in the background, the store's file holds the last values once flushed or once the store
// is gone, and a write that fails is logged with the values kept in memory.
TEST_F(SettingsTest, BackgroundWritesLandWholeAndFailuresAreLogged) {
    {
        Settings s(_file);
        s.setWritesInBackground(true);
        for (int i = 1; i <= 20; ++i) {
            EXPECT_TRUE(s.setIntegerForKey("session_counter", i));
        }
        s.setIntegerForKey("last_version", 7);
        s.flush();
        // The first store is still open, so this read finds 20 only because flush waited for the
        // pending write.
        EXPECT_EQ(Settings(_file).getIntegerForKey("session_counter"), 20);
        // Left without a flush on purpose: the closing brace destroys the store, which must write
        // the 21 itself.
        s.setIntegerForKey("session_counter", 21);
    }
    Settings back(_file);
    EXPECT_EQ(back.getIntegerForKey("session_counter"), 21) << "the store's end writes what waits";
    EXPECT_EQ(back.getIntegerForKey("last_version"), 7);
    EXPECT_FALSE(fs::exists(_file + ".tmp"));

    Settings lost((_dir / "no such folder" / Settings::kFileName).string());
    lost.setWritesInBackground(true);
    // In background mode true means the value was accepted, not written. The same call without it
    // returns false for such a folder, and here the failure shows only in the log, after the
    // flush.
    EXPECT_TRUE(lost.setIntegerForKey("session_counter", 2));
    lost.flush();
    EXPECT_EQ(lost.getIntegerForKey("session_counter"), 2);
    EXPECT_TRUE(loggedContaining("no such folder", "cannot write"));
}

}  // namespace
