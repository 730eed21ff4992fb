// The values that survive a restart, in the engine's settings store: three launch counters, the
// finished toys and the two sound switches. Every getter reads the store afresh and every setter
// writes it to disk at once; nothing is kept here. A missing key, or a settings file the engine found
// damaged (and set aside), reads as on a first launch: counters 0, no toy done, both switches on.
#pragma once

#include <climits>
#include <string>

namespace eng {
class Settings;
}

// The build's internal version; a launch of a newer one restarts its own launch count.
constexpr int kInternalVersion = 1;

class Defaults {
public:
    static constexpr const char* kSessionCounterKey = "session_counter";
    static constexpr const char* kVersionSessionCounterKey = "version_session_counter";
    static constexpr const char* kLastVersionKey = "last_version";
    static constexpr const char* kMusicOnKey = "music_on";
    static constexpr const char* kEffectsOnKey = "effects_on";
    // "done_" + the toy's level name: 1 once the toy was finished.
    static std::string levelDoneKey(int level);

    // The one instance, made on first use and never destroyed; it uses the engine's settings store.
    static Defaults* getInstance();

    // Launches that reached the loading screen, every build counted.
    int getSessionCounter() const;
    void setSessionCounter(int value);
    // Launches of the current build, this one included once counted.
    int currentVersionSessionCounter() const;
    void setCurrentVersionSessionCounter(int value);
    // The internal version of the build that counted a launch last.
    int lastInstalledVersion() const;
    void setLastInstalledVersion(int value);

    // Counts one launch of the build `internalVersion`: one more session; the build's own count
    // starts again at 1 when the stored version is older, else goes up by one (a stored version
    // newer than this build is left alone). Counts stop at INT_MAX instead of wrapping.
    void recordLaunch(int internalVersion = kInternalVersion);

    // Whether the toy `level` (0 to 7) was ever finished; false for a value that is not 0 or 1.
    bool isLevelDone(int level) const;
    // Keeps the toy `level` finished (any other index is ignored with a log line).
    void setLevelDone(int level);
    // The sound menu's switches, on unless switched off; a value that is not 0 or 1 reads as on.
    bool isMusicOn() const;
    void setMusicOn(bool on);
    bool isEffectsOn() const;
    void setEffectsOn(bool on);

private:
    Defaults();
    // A stored 0 or 1 under `key`; `fallback` when absent or (logged) when it holds anything else.
    bool readFlag(const std::string& key, bool fallback) const;
    eng::Settings* _store;
};
