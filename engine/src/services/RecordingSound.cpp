/*
 * Keeps a time-stamped history of the sound calls it receives and plays nothing itself. The
 * playback operations go through add(), which checks a given path and appends an entry; the caller
 * then fills in its own fields through the returned reference. Beside that history sit a music
 * flag and two collections of effect ids, from which isEffectPlaying() answers. Pausing and
 * resuming are recorded but leave this state as it is.
 */
#include "engine/RecordingSound.h"

#include <algorithm>
#include <cstdio>

#include "engine/Director.h"
#include "engine/FileOpen.h"
#include "engine/Log.h"

namespace eng {

std::vector<RecordingSound::Call> RecordingSound::callsOf(const std::string& op) const {
    std::vector<Call> out;
    for (const Call& c : _calls) {
        if (c.op == op) {
            out.push_back(c);
        }
    }
    return out;
}

// Returns a reference to the newest entry, to be filled in before the next add(), which may drop
// old entries. Dropping before appending keeps the history within kWindow.
RecordingSound::Call& RecordingSound::add(const char* op, const std::string& path) {
    Call c;
    c.t = Director::getInstance()->getTotalTime();
    c.op = op;
    c.path = path;
    if (!path.empty()) {
        c.ok = fileOk(path);
    }
    if (_calls.size() >= kWindow) {
        _calls.pop_front();
    }
    _calls.push_back(std::move(c));
    return _calls.back();
}

bool RecordingSound::fileOk(const std::string& path) const {
    if (!_checkFiles) {
        return true;
    }
    // A look, not an open: a FIFO in a sound's place must not hold the run up.
    std::string reason;
    if (!isPlainFile(path, reason)) {
        log("sound: cannot open %s (%s)", path.c_str(), reason.c_str());
        return false;
    }
    return true;
}

bool RecordingSound::preloadMusic(const std::string& path) {
    return add("preloadMusic", path).ok;
}

bool RecordingSound::playMusic(const std::string& path, bool loop) {
    Call& c = add("playMusic", path);
    c.loop = loop;
    // A song that fails its file check also clears the flag an earlier song had set.
    _musicPlaying = c.ok;
    return c.ok;
}

void RecordingSound::stopMusic(bool release) {
    add("stopMusic").value = release ? 1.f : 0.f;
    _musicPlaying = false;
}

void RecordingSound::pauseMusic() {
    add("pauseMusic");
}
void RecordingSound::resumeMusic() {
    add("resumeMusic");
}
void RecordingSound::setMusicVolume(float volume) {
    add("setMusicVolume").value = volume;
}
bool RecordingSound::preloadEffect(const std::string& path) {
    return add("preloadEffect", path).ok;
}
void RecordingSound::unloadEffect(const std::string& path) {
    // Unloading succeeds whatever the file check in add() found.
    add("unloadEffect", path).ok = true;
}

bool RecordingSound::playEffect(uint32_t id, const std::string& path, bool loop, float pitch, float pan,
                                float gain) {
    Call& c = add("playEffect", path);
    c.loop = loop;
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    c.id = id;
    if (c.ok && loop) {
        _playing.insert(id);
    } else if (c.ok) {
        // Nothing reports the end of a one-shot, so the latest kVoices of them count as playing
        // and a further one pushes out the oldest. Loops stay in _playing until stopped.
        if (_oneShots.size() >= kVoices) {
            _oneShots.pop_front();
        }
        _oneShots.push_back(id);
    }
    return c.ok;
}

bool RecordingSound::isEffectPlaying(uint32_t id) const {
    return _playing.count(id) != 0 || std::find(_oneShots.begin(), _oneShots.end(), id) != _oneShots.end();
}

void RecordingSound::stopEffect(uint32_t id) {
    add("stopEffect").id = id;
    _playing.erase(id);
    std::erase(_oneShots, id);
}

void RecordingSound::stopAllEffects() {
    add("stopAllEffects");
    _playing.clear();
    _oneShots.clear();
}

void RecordingSound::pauseAll() {
    add("pauseAll");
}
void RecordingSound::resumeAll() {
    add("resumeAll");
}

}  // namespace eng
