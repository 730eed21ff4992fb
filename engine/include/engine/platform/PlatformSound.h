// The sound seam: what a backend must do for the sound player. The player resolves file names to
// full paths, hands out effect ids and writes the event log; a backend only makes (or records) the
// sound. A backend that cannot do something logs a line naming the file and the reason, returns
// false, and stays usable. Called on the main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace eng {

class PlatformSound {
public:
    virtual ~PlatformSound() = default;

    // Loads the song at `path` ahead of playing it. False when it cannot be loaded.
    virtual bool preloadMusic(const std::string& path) = 0;
    // Starts the song at `path` on the one music channel (replacing what plays there), looping or once.
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    // Stops the music channel; with `release` the song's data is freed as well.
    virtual void stopMusic(bool release) = 0;
    // Pauses / resumes the music channel where it is.
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // Music volume, 0 to 1.
    virtual void setMusicVolume(float volume) = 0;
    // Whether a song is started and not stopped (a paused song counts as playing).
    virtual bool isMusicPlaying() const = 0;

    // Loads an effect ahead of playing it. False when it cannot be loaded.
    virtual bool preloadEffect(const std::string& path) = 0;
    // Frees an effect's data (stopping its voices).
    virtual void unloadEffect(const std::string& path) = 0;
    // Plays an effect as voice `id` (given by the player, never 0): looping or once, at `pitch`
    // (1 = as recorded; other values may be resampled), `pan` (-1 left .. 1 right), `gain` (0 .. 1).
    virtual bool playEffect(uint32_t id, const std::string& path, bool loop, float pitch, float pan,
                            float gain) = 0;
    // Stops voice `id` if it still plays (a finished or unknown id is ignored).
    virtual void stopEffect(uint32_t id) = 0;
    virtual void stopAllEffects() = 0;
    // Whether voice `id` is still sounding.
    virtual bool isEffectPlaying(uint32_t id) const = 0;

    // The application went to the background / came back: everything pauses / resumes.
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
};

}  // namespace eng
