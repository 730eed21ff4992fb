// The stored launch counters: read afresh and written at once through the engine's settings store,
// one launch counted by the rules for the same, a newer and an older build, and a damaged settings
// file read as the defaults with the damaged bytes kept aside.
#include <gtest/gtest.h>

#include <climits>

#include "Scenes/Selector.h"
#include "SettingsFolder.h"
#include "Utils/AudioEngine.h"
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

// What the launch takes back from the store: the finished toys and the two sound switches, each value
// that is not 0 or 1 read as on a first launch (no toy done, both switches on), with a log line.
TEST_F(DefaultsTest, ALaunchTakesBackTheFinishedToysAndTheSwitches) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> stored;
        std::vector<int> wantDone;
        bool wantMusic, wantEffects;
        const char* wantLog;  // nullptr: nothing to say
    };
    const Case cases[] = {
        {"a first launch", {}, {}, true, true, nullptr},
        {"two toys done, both switched off",
         {{"done_castle", 1}, {"done_boat", 1}, {"music_on", 0}, {"effects_on", 0}},
         {1, 7},
         false,
         false,
         nullptr},
        {"switched on again",
         {{"music_on", 1}, {"effects_on", 1}, {"done_balloon", 0}},
         {},
         true,
         true,
         nullptr},
        {"a switch holding 7", {{"music_on", 7}, {"effects_on", 0}}, {}, true, false, "music_on holds 7"},
        {"a switch holding -1", {{"effects_on", -1}}, {}, true, true, "effects_on holds -1"},
        {"a toy holding 2", {{"done_dino", 2}, {"done_space", 1}}, {3}, true, true, "done_dino holds 2"},
        {"a key of no toy", {{"done_kite", 1}}, {}, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings::getInstance()->clear();
        for (const auto& [key, value] : c.stored) {
            Settings::getInstance()->setIntegerForKey(key, value);
        }
        folder.relaunch();
        lines.clear();
        Selector::_doneLevels = {};
        Selector::_lastCompletedLevel = 5;
        AudioEngine::getInstance()->reset();
        Selector::restoreDoneLevels();
        AudioEngine::getInstance()->restoreSwitches();

        std::vector<int> done;
        for (int i = 0; i < Selector::kLevelCount; ++i) {
            if (Selector::_doneLevels[static_cast<size_t>(i)]) {
                done.push_back(i);
            }
        }
        EXPECT_EQ(done, c.wantDone);
        EXPECT_EQ(Selector::_lastCompletedLevel, -1) << "a restored toy is not celebrated again";
        EXPECT_EQ(AudioEngine::getInstance()->isMusicOn(), c.wantMusic);
        EXPECT_EQ(AudioEngine::getInstance()->isEffectsOn(), c.wantEffects);
        if (c.wantLog) {
            EXPECT_TRUE(logged(c.wantLog, "neither 0 nor 1")) << "no line says '" << c.wantLog << "'";
        } else {
            EXPECT_TRUE(lines.empty()) << lines.front();
        }
    }
    AudioEngine::getInstance()->reset();
    Selector::_doneLevels = {};
}

// A toy finished and the switches flipped reach the file at once, so a launch after a crash has them.
TEST_F(DefaultsTest, AFinishedToyAndTheSwitchesReachTheFileAtOnce) {
    Selector::_doneLevels = {};
    Selector::levelDone(2);
    Selector::levelDone(9);  // no toy: nothing kept
    AudioEngine::getInstance()->setMusicOn(false);
    AudioEngine::getInstance()->setEffectsOn(false);
    EXPECT_EQ(folder.storedOnDisk("done_airplane"), 1);
    EXPECT_EQ(folder.storedOnDisk("music_on"), 0);
    EXPECT_EQ(folder.storedOnDisk("effects_on"), 0);
    AudioEngine::getInstance()->setMusicOn(true);
    EXPECT_EQ(folder.storedOnDisk("music_on"), 1);
    eng::Settings reader(folder.settingsFile());
    EXPECT_FALSE(reader.hasKey("done_")) << "an index beyond the toys wrote a key";
    AudioEngine::getInstance()->reset();
    Selector::_doneLevels = {};
    Selector::_lastCompletedLevel = -1;
}

}  // namespace
