/*
 * Turns the game's requests, made with file names, into calls on a replaceable sound backend that
 * takes resolved paths. A play request is written to the event log first, then its file is
 * resolved, and the backend is asked to play only if a path was found. Effects get ids from a
 * running counter, and _effectFiles remembers the file behind each started id so that a later stop
 * can be logged by name. The backend pointer is never null, which is why the methods use it
 * unchecked.
 */
#include "engine/SoundPlayer.h"

#include <algorithm>

#include "engine/EventLog.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/RecordingSound.h"
#include "engine/Types.h"

namespace eng {

SoundPlayer* SoundPlayer::getInstance() {
    static SoundPlayer* player = new SoundPlayer();  // lives for the whole process
    return player;
}

SoundPlayer::SoundPlayer() : _backend(std::make_unique<RecordingSound>()) {}

// Silences the old backend before letting it go; null selects a fresh RecordingSound. The volume
// carries over, but the effect table is emptied because its ids were started on the old backend.
// _lastId runs on, so a stale id does not soon match a new effect.
void SoundPlayer::setBackend(std::unique_ptr<PlatformSound> backend) {
    _backend->stopAllEffects();
    _backend->stopMusic(true);
    _backend = backend ? std::move(backend) : std::make_unique<RecordingSound>();
    _backend->setMusicVolume(_musicVolume);
    _effectFiles.clear();
}

void SoundPlayer::setPathResolver(PathResolver resolver) {
    _resolver = std::move(resolver);
}

std::string SoundPlayer::resolve(const std::string& file) const {
    std::string path = _resolver ? _resolver(file) : FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        log("sound: cannot find %s", file.c_str());
    }
    return path;
}

void SoundPlayer::preloadBackgroundMusic(const std::string& file) {
    std::string path = resolve(file);
    if (!path.empty()) {
        _backend->preloadMusic(path);
    }
}

void SoundPlayer::playBackgroundMusic(const std::string& file, bool loop) {
    EventLog::record("music",
                     {{"op", std::string("play")}, {"file", file}, {"value", int64_t{loop ? 1 : 0}}});
    // Set before the file is resolved, so later stop, volume and fade records name the song last
    // asked for, even if it was not found.
    _musicFile = file;
    std::string path = resolve(file);
    if (path.empty()) {
        _backend->stopMusic(false);  // the channel plays the new song or nothing, never the old one
        return;
    }
    _backend->playMusic(path, loop);
}

void SoundPlayer::stopBackgroundMusic(bool releaseData) {
    EventLog::record("music", {{"op", std::string("stop")}, {"file", _musicFile}, {"value", int64_t{0}}});
    _backend->stopMusic(releaseData);
}

void SoundPlayer::pauseBackgroundMusic() {
    _backend->pauseMusic();
}
void SoundPlayer::resumeBackgroundMusic() {
    _backend->resumeMusic();
}
bool SoundPlayer::isBackgroundMusicPlaying() const {
    return _backend->isMusicPlaying();
}

void SoundPlayer::setBackgroundMusicVolume(float volume) {
    _musicVolume = clampValue(volume, 0.f, 1.f);
    EventLog::record(
        "music",
        {{"op", std::string("volume")}, {"file", _musicFile}, {"value", static_cast<double>(_musicVolume)}});
    _backend->setMusicVolume(_musicVolume);
}

void SoundPlayer::logMusicFade(float seconds) {
    EventLog::record(
        "music",
        {{"op", std::string("fade")}, {"file", _musicFile}, {"value", static_cast<double>(seconds)}});
}

// The id is returned even when the file is missing or the backend refuses. Such an id never enters
// _effectFiles, so stopEffect() ignores it.
uint32_t SoundPlayer::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    if (++_lastId == 0) {
        ++_lastId;  // 0 means "nothing played" to callers; skip it when the counter wraps
    }
    uint32_t id = _lastId;
    pan = clampValue(pan, -1.f, 1.f);
    gain = clampValue(gain, 0.f, 1.f);
    EventLog::record("sound", {{"file", file},
                               {"loop", loop},
                               {"pitch", static_cast<double>(pitch)},
                               {"pan", static_cast<double>(pan)},
                               {"gain", static_cast<double>(gain)},
                               {"id", int64_t{id}}});
    std::string path = resolve(file);
    if (!path.empty() && _backend->playEffect(id, path, loop, pitch, pan, gain)) {
        if (_effectFiles.size() >= _pruneAt) {
            // One-shot effects end on their own; forget those so the table stays small.
            std::erase_if(_effectFiles,
                          [this](const auto& entry) { return !_backend->isEffectPlaying(entry.first); });
            // The limit follows what survived, so pruning stays rare: 300 effects still playing
            // set it to 600, while 100 set it to the floor of 256.
            _pruneAt = std::max<size_t>(256, _effectFiles.size() * 2);
        }
        _effectFiles[id] = file;
    }
    return id;
}

void SoundPlayer::stopEffect(uint32_t id) {
    auto it = _effectFiles.find(id);
    // A one-shot that has ended but is not yet pruned is still in the table, so stopping it is
    // logged and passed on as usual.
    if (id == 0 || it == _effectFiles.end()) {
        return;
    }
    EventLog::record("sound", {{"op", std::string("stop")}, {"file", it->second}, {"id", int64_t{id}}});
    _effectFiles.erase(it);
    _backend->stopEffect(id);
}

void SoundPlayer::stopAllEffects() {
    for (const auto& [id, file] : _effectFiles) {
        EventLog::record("sound", {{"op", std::string("stop")}, {"file", file}, {"id", int64_t{id}}});
    }
    _effectFiles.clear();
    _backend->stopAllEffects();
}

bool SoundPlayer::isEffectPlaying(uint32_t id) const {
    return id != 0 && _backend->isEffectPlaying(id);
}

void SoundPlayer::preloadEffect(const std::string& file) {
    std::string path = resolve(file);
    if (!path.empty()) {
        _backend->preloadEffect(path);
    }
}

void SoundPlayer::unloadEffect(const std::string& file) {
    // Asks the resolver directly instead of through resolve(), so unloading a file that cannot be
    // found logs nothing.
    std::string path = _resolver ? _resolver(file) : FileUtils::getInstance()->fullPathForFilename(file);
    if (!path.empty()) {
        _backend->unloadEffect(path);
    }
}
void SoundPlayer::pauseAll() {
    _backend->pauseAll();
}
void SoundPlayer::resumeAll() {
    _backend->resumeAll();
}

void SoundPlayer::reset() {
    setBackend(nullptr);
    _musicVolume = 1.f;
    // setBackend() has just applied the old volume to the new backend, so the default must be sent
    // again.
    _backend->setMusicVolume(_musicVolume);
    _musicFile.clear();
    // The cast holds because setBackend(nullptr) installed a RecordingSound. Clearing comes last,
    // so that the volume calls made during the reset do not stay in its history.
    static_cast<RecordingSound*>(_backend.get())->clearCalls();
}

}  // namespace eng
