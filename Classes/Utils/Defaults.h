// The values that survive a restart: three launch counters in the engine's settings store. Every
// getter reads the store afresh and every setter writes it to disk at once; nothing is kept here.
// A missing key, or a settings file the engine found damaged (and set aside), reads 0.
#pragma once

#include <climits>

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

private:
    Defaults();
    eng::Settings* _store;
};
