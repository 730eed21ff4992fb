// The sound player: one background-music channel and any number of effect voices, over a sound
// backend (the recording one until the program installs a real one). File names are resolved to
// full paths first (through FileUtils by default). Every play and stop writes an event-log line:
// "sound" with file, loop, pitch, pan, gain and id for an effect played (a stopped one writes op
// "stop", file and id), and "music" with op (play, stop, volume, fade), file and value (play: 1
// looping / 0 once; volume: the volume; fade: its seconds). A file that cannot be found or read is
// logged with its name and plays nothing; the effect still gets a fresh id (stopping it is
// harmless). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/platform/PlatformSound.h"

namespace eng {

class SoundPlayer {
public:
    using PathResolver = std::function<std::string(const std::string& file)>;

    // The one sound player, created on first use.
    static SoundPlayer* getInstance();

    // Installs the backend (nullptr: a fresh recording backend). Stops what the old one played.
    void setBackend(std::unique_ptr<PlatformSound> backend);
    // The backend in use (never null).
    PlatformSound* getBackend() const { return _backend.get(); }
    // Turns a file name of the game into the path the backend opens, "" when there is none (default:
    // FileUtils::fullPathForFilename; an empty function restores it).
    void setPathResolver(PathResolver resolver);

    // --- music -----------------------------------------------------------------------------------
    // Loads a song ahead of its first play.
    void preloadBackgroundMusic(const std::string& file);
    // Starts `file` on the music channel, looping or once, replacing the current song.
    void playBackgroundMusic(const std::string& file, bool loop = false);
    // Stops the music channel; its data stays loaded unless `releaseData`.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Whether a song is started and not stopped (paused counts as playing).
    bool isBackgroundMusicPlaying() const;
    // Music volume, clamped to 0..1; kept across songs.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return _musicVolume; }
    // Notes in the event log that the caller starts fading the music out over `seconds` (the caller
    // lowers the volume itself).
    void logMusicFade(float seconds);

    // --- effects ---------------------------------------------------------------------------------
    // Plays an effect: `pitch` 1 as recorded, `pan` -1 left .. 1 right, `gain` 0..1. Returns its id,
    // unique and never 0.
    uint32_t playEffect(const std::string& file, bool loop = false, float pitch = 1.f, float pan = 0.f,
                        float gain = 1.f);
    // Stops the effect with this id; a finished, unknown or 0 id is ignored.
    void stopEffect(uint32_t id);
    void stopAllEffects();
    // Whether the effect with this id still sounds.
    bool isEffectPlaying(uint32_t id) const;
    // Loads an effect ahead of its first play.
    void preloadEffect(const std::string& file);
    // Frees an effect's data.
    void unloadEffect(const std::string& file);

    // Pauses / resumes everything (the application goes to the background / comes back).
    void pauseAll();
    void resumeAll();

    // Stops everything and starts over with a fresh recording backend (tests).
    void reset();

private:
    SoundPlayer();
    std::string resolve(const std::string& file) const;

    std::unique_ptr<PlatformSound> _backend;
    PathResolver _resolver;
    float _musicVolume = 1.f;
    std::string _musicFile;
    uint32_t _lastId = 0;
    std::unordered_map<uint32_t, std::string> _effectFiles;
    size_t _pruneAt = 256;  // the file of each started effect, for its stop line
};

}  // namespace eng
