/*
 * Keeps launch counters and the last installed version in the engine's settings store. Getters
 * read the store directly and treat a missing key as 0; no copy is held here. recordLaunch() ties
 * the values together and adds one per call, so it belongs once in each launch.
 */
#include "Utils/Defaults.h"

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
    // With 3 stored, a launch of version 5 sets the version's counter to 1 and stores 5; the next
    // launch of 5 makes it 2. A lower version also counts on and leaves the stored 5.
    if (lastInstalledVersion() < internalVersion) {
        setCurrentVersionSessionCounter(1);
        setLastInstalledVersion(internalVersion);
    } else {
        setCurrentVersionSessionCounter(plusOne(currentVersionSessionCounter()));
    }
}
