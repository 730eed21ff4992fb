// The stored launch counters: read afresh and written at once through the engine's settings store,
// one launch counted by the rules for the same, a newer and an older build, and a damaged settings
// file read as the defaults with the damaged bytes kept aside.
#include <gtest/gtest.h>

#include <climits>

#include "SettingsFolder.h"
#include "Utils/Defaults.h"
#include "engine/Log.h"

using namespace eng;

namespace {

class DefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogToStderr(false);
        sink = addLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        removeLogSink(sink);
        setLogToStderr(true);
    }
    bool logged(const std::string& a, const std::string& b) const {
        for (const std::string& l : lines) {
            if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    static Defaults* defaults() { return Defaults::getInstance(); }
    static void store(int sessions, int versionSessions, int lastVersion) {
        defaults()->setSessionCounter(sessions);
        defaults()->setCurrentVersionSessionCounter(versionSessions);
        defaults()->setLastInstalledVersion(lastVersion);
    }

    SettingsFolder folder;
    std::vector<std::string> lines;
    int sink = 0;
};

TEST_F(DefaultsTest, AbsentKeysReadZeroAndEverySetterReachesTheFileAtOnce) {
    EXPECT_EQ(defaults()->getSessionCounter(), 0);
    EXPECT_EQ(defaults()->currentVersionSessionCounter(), 0);
    EXPECT_EQ(defaults()->lastInstalledVersion(), 0);

    store(3, 2, 1);
    EXPECT_EQ(folder.storedOnDisk("session_counter"), 3);
    EXPECT_EQ(folder.storedOnDisk("version_session_counter"), 2);
    EXPECT_EQ(folder.storedOnDisk("last_version"), 1);

    // Nothing is cached in Defaults: what the store holds now is what the getters say.
    Settings::getInstance()->setIntegerForKey("session_counter", 9);
    EXPECT_EQ(defaults()->getSessionCounter(), 9);
}

TEST_F(DefaultsTest, ALaunchIsCountedByTheRulesOfTheBuild) {
    struct Case {
        const char* name;
        bool stored;  // false: a first launch, nothing stored
        int sessions, versionSessions, lastVersion;
        int build;
        int wantSessions, wantVersionSessions, wantLastVersion;
    };
    const Case cases[] = {
        {"first launch", false, 0, 0, 0, kInternalVersion, 1, 1, kInternalVersion},
        {"second launch of the same build", true, 1, 1, 1, 1, 2, 2, 1},
        {"a newer build over an older one", true, 7, 7, 1, 2, 8, 1, 2},
        {"an older build after a newer one", true, 5, 4, 3, 1, 6, 5, 3},
        {"counts stop at the top instead of wrapping", true, INT_MAX, INT_MAX, 1, 1, INT_MAX, INT_MAX, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings::getInstance()->clear();
        if (c.stored) {
            store(c.sessions, c.versionSessions, c.lastVersion);
        }
        defaults()->recordLaunch(c.build);
        EXPECT_EQ(defaults()->getSessionCounter(), c.wantSessions);
        EXPECT_EQ(defaults()->currentVersionSessionCounter(), c.wantVersionSessions);
        EXPECT_EQ(defaults()->lastInstalledVersion(), c.wantLastVersion);
        // The next launch finds the same on disk.
        EXPECT_EQ(folder.storedOnDisk("session_counter"), c.wantSessions);
        EXPECT_EQ(folder.storedOnDisk("version_session_counter"), c.wantVersionSessions);
        EXPECT_EQ(folder.storedOnDisk("last_version"), c.wantLastVersion);
    }
}

TEST_F(DefaultsTest, ADamagedFileReadsTheDefaultsAndIsKeptAside) {
    store(4, 4, 1);
    std::string damaged = folder.read(Settings::kFileName);
    ASSERT_FALSE(damaged.empty());
    damaged.replace(damaged.find("session_counter=4"), 17,
                    "session_counter=5");  // the checksum no longer fits
    folder.write(Settings::kFileName, damaged);

    folder.relaunch();
    EXPECT_TRUE(logged(folder.settingsFile(), "checksum")) << "the line names the file and the reason";
    EXPECT_EQ(defaults()->getSessionCounter(), 0);
    EXPECT_EQ(defaults()->currentVersionSessionCounter(), 0);
    EXPECT_EQ(defaults()->lastInstalledVersion(), 0);
    EXPECT_EQ(folder.read(std::string(Settings::kFileName) + ".corrupt"), damaged);

    defaults()->recordLaunch();  // counted as a first launch, in a new file beside the kept one
    EXPECT_EQ(folder.storedOnDisk("session_counter"), 1);
    EXPECT_EQ(folder.storedOnDisk("version_session_counter"), 1);
    EXPECT_EQ(folder.storedOnDisk("last_version"), kInternalVersion);
    EXPECT_EQ(folder.read(std::string(Settings::kFileName) + ".corrupt"), damaged);
}

}  // namespace
