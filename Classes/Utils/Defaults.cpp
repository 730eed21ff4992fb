/*
 * Keeps launch counts, finished toys and sound switches as integers in the settings store.
 * Counters are read and written as they are, while flags go through readFlag(), which settles what
 * a missing or odd value means. Only recordLaunch() ties several keys together.
 */
#include "Utils/Defaults.h"

#include "Utils/AudioEngine.h"
#include "engine/Log.h"
#include "engine/Settings.h"

using namespace eng;

namespace {

// A damaged or hand-edited file may hold INT_MAX; one more must not wrap to a negative count.
int plusOne(int value) {
    return value < INT_MAX ? value + 1 : value;
}

}  // namespace

Defaults* Defaults::getInstance() {
    static Defaults* instance = new Defaults();
    return instance;
}

Defaults::Defaults() : _store(Settings::getInstance()) {}

int Defaults::getSessionCounter() const {
    return _store->getIntegerForKey(kSessionCounterKey, 0);
}

void Defaults::setSessionCounter(int value) {
    _store->setIntegerForKey(kSessionCounterKey, value);
}

int Defaults::currentVersionSessionCounter() const {
    return _store->getIntegerForKey(kVersionSessionCounterKey, 0);
}

void Defaults::setCurrentVersionSessionCounter(int value) {
    _store->setIntegerForKey(kVersionSessionCounterKey, value);
}

int Defaults::lastInstalledVersion() const {
    return _store->getIntegerForKey(kLastVersionKey, 0);
}

void Defaults::setLastInstalledVersion(int value) {
    _store->setIntegerForKey(kLastVersionKey, value);
}

void Defaults::recordLaunch(int internalVersion) {
    setSessionCounter(plusOne(getSessionCounter()));
    // With sessions 3, stored version 0 and build 1, this launch leaves sessions 4, build count 1
    // and version 1; the next finds 1 < 1 false and makes the build count 2. The version is
    // written last, so a run stopped between the two writes still sees the older version next time
    // and restarts the count.
    if (lastInstalledVersion() < internalVersion) {
        setCurrentVersionSessionCounter(1);
        setLastInstalledVersion(internalVersion);
    } else {
        setCurrentVersionSessionCounter(plusOne(currentVersionSessionCounter()));
    }
}

// The key is built from the toy's name, not its index, so reordering kLevelNames keeps progress
// but renaming a toy loses it. An index out of range gives an empty key, which both callers test
// for.
std::string Defaults::levelDoneKey(int level) {
    const bool known = level >= 0 && static_cast<size_t>(level) < kLevelNames.size();
    return known ? "done_" + kLevelNames[static_cast<size_t>(level)] : std::string();
}

// The fallback also decides for a damaged value: 7 under the music key reads as on, 7 under a
// toy's key as not done.
bool Defaults::readFlag(const std::string& key, bool fallback) const {
    if (!_store->hasKey(key)) {
        return fallback;
    }
    const int value = _store->getIntegerForKey(key, fallback ? 1 : 0);
    if (value == 0 || value == 1) {
        return value == 1;
    }
    log("Defaults: %s holds %d, which is neither 0 nor 1; reading it as %d", key.c_str(), value,
        fallback ? 1 : 0);
    return fallback;
}

bool Defaults::isLevelDone(int level) const {
    const std::string key = levelDoneKey(level);
    return !key.empty() && readFlag(key, false);
}

void Defaults::setLevelDone(int level) {
    const std::string key = levelDoneKey(level);
    if (key.empty()) {
        log("Defaults: level %d is no level; nothing kept", level);
        return;
    }
    _store->setIntegerForKey(key, 1);
}

bool Defaults::isMusicOn() const {
    return readFlag(kMusicOnKey, true);
}

void Defaults::setMusicOn(bool on) {
    _store->setIntegerForKey(kMusicOnKey, on ? 1 : 0);
}

bool Defaults::isEffectsOn() const {
    return readFlag(kEffectsOnKey, true);
}

void Defaults::setEffectsOn(bool on) {
    _store->setIntegerForKey(kEffectsOnKey, on ? 1 : 0);
}
