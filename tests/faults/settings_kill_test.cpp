// The settings store under SIGKILL: settings_writer counts launches into one folder and is killed at
// a random moment, a few hundred times in a row (seeded). After each kill the engine reads the file
// as the next launch would: it must be whole (never set aside as damaged), and the counters must be
// what the writer last announced, or that plus part of the launch it was counting when it died.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "FaultRun.h"
#include "engine/Log.h"
#include "engine/Settings.h"

using namespace faults;
namespace fs = std::filesystem;

namespace {

constexpr int kKills = 300;

struct Counts {
    int sessions = 0;
    int versionSessions = 0;
    int lastVersion = 0;
    bool operator==(const Counts&) const = default;
    std::string text() const {
        return std::to_string(sessions) + " " + std::to_string(versionSessions) + " " +
               std::to_string(lastVersion);
    }
};

int plusOne(int v) {
    return v < INT_MAX ? v + 1 : v;
}

// What the file may hold when a launch counted from `a` is cut short after any of its writes: the
// session first, then the build's own count, then (on a first launch of this build) the version.
std::vector<Counts> statesOfOneLaunch(Counts a) {
    std::vector<Counts> states{a};
    a.sessions = plusOne(a.sessions);
    states.push_back(a);
    if (a.lastVersion < 1) {
        a.versionSessions = 1;
        states.push_back(a);
        a.lastVersion = 1;
    } else {
        a.versionSessions = plusOne(a.versionSessions);
    }
    states.push_back(a);
    return states;
}

// "open S V L" or "counted S V L".
bool parseAnnouncement(const std::string& line, Counts& out) {
    char what[16];
    return std::sscanf(line.c_str(), "%15s %d %d %d", what, &out.sessions, &out.versionSessions,
                       &out.lastVersion) == 4;
}

// The writer's server on a folder: it forks a writer when asked, and reaps it after the kill.
class Writers {
public:
    explicit Writers(const std::string& folder) {
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = FAULTS_SETTINGS_WRITER;
        char* argv[] = {program.data(), const_cast<char*>(folder.c_str()), nullptr};
        if (posix_spawn(&_server, argv[0], &actions, nullptr, argv, environ) != 0) {
            _server = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        _in = in[1];
        _out = out[0];
    }
    ~Writers() {
        ::close(_in);  // the server ends at the end of its input
        if (_server > 0) {
            ::waitpid(_server, nullptr, 0);
        }
        ::close(_out);
    }

    // Starts a writer and waits for its "open" line; false when that did not come.
    bool start(std::string& openLine) {
        _lines.clear();
        _child = -1;
        if (_server <= 0 || ::write(_in, "g", 1) != 1) {
            return false;
        }
        while (_child < 0 || _lines.empty()) {
            std::string line;
            if (!nextLine(line)) {
                return false;
            }
            if (line.rfind("child ", 0) == 0) {
                _child = std::stoi(line.substr(6));
            } else {
                _lines.push_back(line);
            }
        }
        openLine = _lines.front();
        return true;
    }
    // Kills the writer and returns the last line it wrote.
    std::string kill() {
        ::kill(_child, SIGKILL);
        std::string line;
        if (::write(_in, "r", 1) == 1) {
            while (nextLine(line) && line != "reaped") {
                _lines.push_back(line);
            }
        }
        return _lines.back();
    }

private:
    bool nextLine(std::string& line) {
        size_t end;
        while ((end = _text.find('\n')) == std::string::npos) {
            char buffer[4096];
            ssize_t n = ::read(_out, buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            _text.append(buffer, static_cast<size_t>(n));
        }
        line = _text.substr(0, end);
        _text.erase(0, end + 1);
        return true;
    }

    pid_t _server = -1;
    pid_t _child = -1;
    int _in = -1;
    int _out = -1;
    std::string _text;
    std::vector<std::string> _lines;
};

// Under tmpfs when there is one: a kill tests the write's steps, and the disk's flushes only slow
// them down (they guard against power loss, which no kill can show).
std::string scratchFolder() {
    std::error_code ec;
    const std::string base = fs::is_directory("/dev/shm", ec) ? "/dev/shm" : FAULTS_WORK;
    return freshFolder(base + "/faults_settings_kill_" + std::to_string(::getpid()));
}

TEST(SettingsKill, EveryKillLeavesAWholeFileWithAtMostTheLastLaunchCutShort) {
    eng::setLogToStderr(false);
    const std::string folder = scratchFolder();
    const std::string file = folder + "/" + eng::Settings::kFileName;
    Writers writers(folder);

    // How long one counted launch takes here, so that the kills fall across a few of them.
    std::string line;
    ASSERT_TRUE(writers.start(line)) << "the writer did not start";
    const timespec pause{0, 20'000'000};
    nanosleep(&pause, nullptr);
    Counts probed;
    ASSERT_TRUE(parseAnnouncement(writers.kill(), probed));
    const double launchMicros = 20'000.0 / std::max(1, probed.sessions);
    fs::remove(file);
    fs::remove(file + ".tmp");

    std::mt19937 random(20261224);
    std::uniform_real_distribution<double> moment(0.0, 4.0 * launchMicros);
    int cutShort = 0;
    int tempLeft = 0;
    Counts previous;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        ASSERT_TRUE(writers.start(line)) << "the writer did not start";
        Counts announced;
        ASSERT_TRUE(parseAnnouncement(line, announced)) << line;
        ASSERT_EQ(announced, previous) << "the writer read other counters than the engine here";
        const timespec wait{0, static_cast<long>(moment(random) * 1000)};
        nanosleep(&wait, nullptr);
        ASSERT_TRUE(parseAnnouncement(writers.kill(), announced));

        tempLeft += fs::exists(file + ".tmp") ? 1 : 0;
        eng::Settings after;
        ASSERT_TRUE(after.open(file)) << "the file was found damaged and set aside";
        ASSERT_FALSE(fs::exists(file + ".corrupt"));
        const Counts found{after.getIntegerForKey("session_counter"),
                           after.getIntegerForKey("version_session_counter"),
                           after.getIntegerForKey("last_version")};
        const std::vector<Counts> allowed = statesOfOneLaunch(announced);
        ASSERT_NE(std::find(allowed.begin(), allowed.end(), found), allowed.end())
            << "the file holds " << found.text() << " after the writer announced " << announced.text();
        cutShort += found == announced ? 0 : 1;
        previous = found;
    }
    std::printf(
        "%d kills: %d in the middle of a counted launch, %d with a temporary file left behind; %d launches "
        "counted (%.0f us each)\n",
        kKills, cutShort, tempLeft, previous.sessions, launchMicros);
    // Kills that only ever fell between launches would prove nothing about the writes.
    EXPECT_GT(cutShort + tempLeft, 0);
    fs::remove_all(folder);
}

}  // namespace
