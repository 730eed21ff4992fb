// The one way the game plays sound: the looping song, one-shot effects, the sound menu's switches
// (music and effects kept in the settings store, so a launch starts as the last one was left; voice
// in memory only) and a timed fade-out of the song.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace eng {
class SoundPlayer;
}

// The toys, in play order, as content/toys/toys.txt lists them.
extern const std::vector<std::string> kLevelNames;
// The song of the loading and home screens.
extern const std::string kBackgroundMusicFilename;
// The volume those screens play it at.
constexpr float kBackgroundMusicVolume = 0.33f;

// A reference-counted bool, posted as the object of the music notification.
class BoolBox : public eng::Ref {
public:
    static eng::RefPtr<BoolBox> create(bool value) { return eng::RefPtr<BoolBox>(new BoolBox(value)); }
    bool getValue() const { return _value; }
    void setValue(bool value) { _value = value; }

private:
    explicit BoolBox(bool v) : _value(v) {}
    bool _value;
};

class AudioEngine {
public:
    // Name of the notification posted whenever the music switch is set.
    static const char* const kMusicStateToggledNotification;

    // The one audio service, made on first use and never destroyed.
    static AudioEngine* getInstance();
    virtual ~AudioEngine() = default;

    bool isEffectsOn() const { return _effectsOn; }
    // Stores the switch (and keeps it for the next launch); nothing playing is stopped.
    void setEffectsOn(bool on);
    bool isMusicOn() const { return _musicOn->getValue(); }
    // Stores the switch (and keeps it for the next launch) and posts the music notification with the
    // switch's box; plays nothing itself.
    void setMusicOn(bool on);
    // Takes the music and effects switches the settings store kept (both on at a first launch),
    // posting nothing: the launch does this before any screen listens.
    void restoreSwitches();
    bool isVoiceOn() const { return _voiceOn; }
    void setVoiceOn(bool on) { _voiceOn = on; }

    // Starts the song when music is on, or when `force`.
    void playBackgroundMusic(const char* file, bool loop, bool force);
    // Stops the song (its data stays loaded).
    void stopBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float volume);
    // Lowers the song's volume in a straight line to 0 over `duration`, then stops it and puts the
    // volume back to 1. A new fade restarts from the current volume.
    void fadeOutBackgroundMusic(float duration);
    // Whether a fade is running.
    bool isFading() const { return _fading; }
    void preloadBackgroundMusic(const char* file);
    void preloadEffect(const char* file);
    // Plays an effect when effects are on; its id, or 0 when nothing was played.
    uint32_t playEffect(const char* file, bool loop, float pitch, float pan, float gain);
    // Stops an effect by id (0 is ignored).
    void stopEffect(uint32_t id);

    // Back to the launch state: every switch on, no fade (tests).
    void reset();

private:
    AudioEngine();
    void fadeStep(float dt);

    eng::SoundPlayer* _player;
    bool _effectsOn = true;
    eng::RefPtr<BoolBox> _musicOn;
    bool _voiceOn = true;
    float _fadeElapsed = 0.f;
    float _fadeDuration = 0.f;
    float _fadeStartVolume = 0.f;
    bool _fading = false;
};
