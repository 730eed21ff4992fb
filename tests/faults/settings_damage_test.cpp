// The program launched on a damaged settings file: for each kind of damage it starts, names the file
// and what is wrong with it in a log line, counts this launch as a first one (the counters start
// from nothing, no toy is done, the song plays), reaches the home screen, and the damaged bytes wait
// beside the new file untouched.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>

#include "FaultRun.h"
#include "engine/Log.h"
#include "engine/Settings.h"

using namespace faults;
namespace fs = std::filesystem;

namespace {

// The loading screen counts the launch at 5.58 s and the home screen runs from 5.88 s.
constexpr const char* kQuitAt = "5.95";
constexpr double kRunLimit = 60;

// The file format's checksum, so that a damage can pass it and reach the line parser.
std::string withChecksum(const std::string& body) {
    uint32_t h = 2166136261u;
    for (unsigned char c : body) {
        h ^= c;
        h *= 16777619u;
    }
    char line[32];
    std::snprintf(line, sizeof line, "checksum=%08x\n", h);
    return body + line;
}

class SettingsDamage : public ::testing::Test {
protected:
    void SetUp() override { eng::setLogToStderr(false); }
    void TearDown() override { eng::setLogToStderr(true); }

    // A folder of its own for the case, holding the settings file a launch of the program left.
    std::string folderFor(const std::string& name) {
        std::string dir = freshFolder(std::string(FAULTS_WORK) + "/settings_damage/" + name);
        eng::Settings store((dir + "/" + eng::Settings::kFileName));
        store.setIntegerForKey("session_counter", 4);
        store.setIntegerForKey("version_session_counter", 3);
        store.setIntegerForKey("last_version", 1);
        store.setIntegerForKey("done_castle", 1);
        store.setIntegerForKey("music_on", 0);
        store.setIntegerForKey("effects_on", 0);
        return dir;
    }

    // Launches the program on `dir` as its writable folder; the run must end by itself, cleanly.
    std::vector<LogLine> launch(const std::string& dir) {
        const std::string events = dir + ".jsonl";
        RunResult run =
            runProgram({FAULTS_PROGRAM, "--headless", "--seed", "1", "--size", "720x1280", "--resources",
                        FAULTS_RESOURCES, "--data-dir", dir, "--event-log", events, "--quit-at", kQuitAt},
                       kRunLimit, dir + ".stderr");
        EXPECT_TRUE(run.clean()) << run.describe() << " (" << dir << ".stderr)";
        return readEventLog(events);
    }

    // This launch was counted as the first one, and the file it wrote is sound.
    static void expectCountedAsFirst(const std::string& dir, const std::vector<LogLine>& log) {
        const std::vector<std::string> texts = fieldsOf(log, "log", "text");
        EXPECT_NE(
            std::find(texts.begin(), texts.end(),
                      "Loading: session_counter 0 -> 1, version_session_counter 0 -> 1, last_version 0 -> 1"),
            texts.end())
            << "the counters did not start from nothing";
        EXPECT_EQ(joined(fieldsOf(log, "scene", "name")), "Loading, Home");
        eng::Settings after;
        EXPECT_TRUE(after.open(dir + "/" + eng::Settings::kFileName)) << "the new file cannot be read back";
        EXPECT_EQ(after.getIntegerForKey("session_counter", -1), 1);
        EXPECT_EQ(after.getIntegerForKey("version_session_counter", -1), 1);
        EXPECT_EQ(after.getIntegerForKey("last_version", -1), 1);
        for (const char* key : {"done_castle", "music_on", "effects_on"}) {
            EXPECT_FALSE(after.hasKey(key)) << key << " came through the damage";
        }
        const std::vector<std::string> music = fieldsOf(log, "music", "op");
        EXPECT_NE(std::find(music.begin(), music.end(), "play"), music.end()) << "the music switch is not on";
    }

    static bool loggedWith(const std::vector<LogLine>& log, const std::string& a, const std::string& b) {
        for (const std::string& text : fieldsOf(log, "log", "text")) {
            if (text.find(a) != std::string::npos && text.find(b) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(SettingsDamage, EachDamageIsNamedKeptAsideAndTheLaunchCountsAsTheFirst) {
    const std::string good = readFile(folderFor("probe") + "/" + eng::Settings::kFileName);
    ASSERT_EQ(good.rfind("settings 1\n", 0), 0u) << good;
    const size_t keyAt = good.find("session_counter=");
    const size_t valueAt = good.find('=', keyAt) + 1;
    const size_t checksumAt = good.find("checksum=");

    std::mt19937 random(7);
    std::string garbage(3000, '\0');
    for (char& c : garbage) {
        c = static_cast<char>(random());
    }
    std::string flipped = good;
    flipped[valueAt] = '8';

    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"empty", "", "the file is empty"},
        {"cut after one byte", good.substr(0, 1), "truncated"},
        {"cut inside a value", good.substr(0, valueAt), "truncated"},
        {"cut before the checksum", good.substr(0, checksumAt), "the checksum line is missing"},
        {"a digit changed", flipped, "the checksum does not match"},
        {"garbage", garbage, "not a settings file"},
        {"zeros", std::string(4096, '\0'), "not a settings file"},
        {"a word for a number", withChecksum("settings 1\nlast_version=1\nsession_counter=four\n"),
         "line 3 is not key=integer"},
        {"beyond the integers", withChecksum("settings 1\nsession_counter=2147483648\n"),
         "line 2 is not key=integer"},
        {"very large", good + std::string(2 << 20, '#'), "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        const std::string dir = folderFor(name);
        const std::string file = dir + "/" + eng::Settings::kFileName;
        writeFile(file, c.bytes);

        const std::vector<LogLine> log = launch(dir);
        EXPECT_TRUE(loggedWith(log, file, c.reason))
            << "no log line names " << file << " and '" << c.reason << "'";
        EXPECT_TRUE(fs::exists(file + ".corrupt")) << "the damaged file was not kept";
        EXPECT_TRUE(readFile(file + ".corrupt") == c.bytes) << "the kept file is not the damaged one";
        expectCountedAsFirst(dir, log);
    }
}

// Two damaged launches in a row: the second damage is kept beside the first, not over it.
TEST_F(SettingsDamage, ASecondDamageIsKeptBesideTheFirst) {
    const std::string dir = folderFor("twice");
    const std::string file = dir + "/" + eng::Settings::kFileName;
    writeFile(file + ".corrupt", "an older damage");
    writeFile(file, std::string(64, '\0'));
    const std::vector<LogLine> log = launch(dir);
    EXPECT_TRUE(loggedWith(log, file + ".corrupt.1", "kept the damaged file"));
    EXPECT_EQ(readFile(file + ".corrupt"), "an older damage");
    EXPECT_EQ(readFile(file + ".corrupt.1"), std::string(64, '\0'));
    expectCountedAsFirst(dir, log);
}

// Something else in the file's place is moved aside whole, with what it holds.
TEST_F(SettingsDamage, AFolderInTheFilesPlaceIsMovedAsideWithWhatItHolds) {
    const std::string dir = folderFor("folder");
    const std::string file = dir + "/" + eng::Settings::kFileName;
    fs::remove(file);
    fs::create_directories(file);
    writeFile(file + "/inside", "kept");
    const std::vector<LogLine> log = launch(dir);
    EXPECT_TRUE(loggedWith(log, file, "is not a file"));
    EXPECT_EQ(readFile(file + ".corrupt/inside"), "kept");
    expectCountedAsFirst(dir, log);
}

// A sound file holding the largest counts: this launch leaves them at the top instead of wrapping
// to negative numbers (which would read as a first launch and lose the count).
TEST_F(SettingsDamage, CountsAtTheTopStayThere) {
    const std::string dir = folderFor("top");
    eng::Settings store(dir + "/" + eng::Settings::kFileName);
    store.setIntegerForKey("session_counter", INT_MAX);
    store.setIntegerForKey("version_session_counter", INT_MAX);
    const std::vector<LogLine> log = launch(dir);
    EXPECT_TRUE(loggedWith(log, "session_counter 2147483647 -> 2147483647",
                           "version_session_counter 2147483647 -> 2147483647"));
    EXPECT_FALSE(fs::exists(dir + "/" + eng::Settings::kFileName + ".corrupt"));
    eng::Settings after(dir + "/" + eng::Settings::kFileName);
    EXPECT_EQ(after.getIntegerForKey("session_counter"), INT_MAX);
    EXPECT_EQ(after.getIntegerForKey("version_session_counter"), INT_MAX);
}

}  // namespace
