/*
 * Stands between the game and the sound player and applies the music and effects switches before a
 * sound starts. The switches are kept in memory; their setters also write them to Defaults, and
 * restoreSwitches reads them back. A music fade runs as a per-frame update on the scheduler and
 * ends by stopping the music.
 */
#include "Utils/AudioEngine.h"

#include "ToyList.h"
#include "Utils/Defaults.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/Scheduler.h"
#include "engine/SoundPlayer.h"

#include <iterator>

using namespace eng;

const std::vector<std::string> kLevelNames(std::begin(kToyList), std::end(kToyList));
const std::string kBackgroundMusicFilename = "sounds/christmas_song.mp3";
const char* const AudioEngine::kMusicStateToggledNotification = "kMusicStateToggledNotification";

AudioEngine* AudioEngine::getInstance() {
    // Never deleted, so the pointer stays valid until the program ends, and the scheduler's
    // callback may hold it.
    static AudioEngine* instance = new AudioEngine();
    return instance;
}

AudioEngine::AudioEngine() : _player(SoundPlayer::getInstance()), _musicOn(BoolBox::create(true)) {}

void AudioEngine::setEffectsOn(bool on) {
    _effectsOn = on;
    Defaults::getInstance()->setEffectsOn(on);
}

void AudioEngine::restoreSwitches() {
    // Sets the values directly, not through the setters: nothing is written back and no
    // notification is posted.
    _effectsOn = Defaults::getInstance()->isEffectsOn();
    _musicOn->setValue(Defaults::getInstance()->isMusicOn());
}

void AudioEngine::setMusicOn(bool on) {
    // The box is changed before the post, because observers receive that same box and read the new
    // state from it.
    _musicOn->setValue(on);
    Defaults::getInstance()->setMusicOn(on);
    NotificationCenter::getInstance()->post(kMusicStateToggledNotification, _musicOn.get());
}

void AudioEngine::playBackgroundMusic(const char* file, bool loop, bool force) {
    // The switch is asked only when music starts; setMusicOn itself does not stop what is already
    // playing.
    if (isMusicOn() || force) {
        _player->playBackgroundMusic(file, loop);
    }
}

void AudioEngine::stopBackgroundMusic() {
    _player->stopBackgroundMusic(false);
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    return _player->isBackgroundMusicPlaying();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    _player->setBackgroundMusicVolume(volume);
}

void AudioEngine::fadeOutBackgroundMusic(float duration) {
    _fadeElapsed = 0.f;
    _fadeDuration = duration;
    // Taken from the player, not assumed to be 1, so a fade restarted at 0.5 goes on down from 0.5
    // without a jump.
    _fadeStartVolume = _player->getBackgroundMusicVolume();
    _player->logMusicFade(duration);
    // One registration whatever ran before (a restarted fade, or a scheduler that was cleared).
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    scheduler->unscheduleUpdate(this);
    scheduler->scheduleUpdate(this, 0, false, [this](float dt) { fadeStep(dt); });
    _fading = true;
}

void AudioEngine::fadeStep(float dt) {
    _fadeElapsed += dt;
    // With the engine's slack, as actions have it: 60 float steps of 1/60 s sum to a little under 1 s,
    // and a one-second fade must still end on the 60th frame, not the 61st.
    const bool done = static_cast<double>(_fadeElapsed) + detail::timeEpsilon(_fadeDuration) >= _fadeDuration;
    // A duration of 0 counts as done on the first step, so the division below never meets it.
    if (!done) {
        const float p = _fadeElapsed / _fadeDuration;
        // Falls in a straight line: from 0.8, after 0.5 s of a 2 s fade, p is 0.25 and the volume
        // 0.6.
        _player->setBackgroundMusicVolume(_fadeStartVolume - _fadeStartVolume * p);
        return;
    }
    _fading = false;
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    _player->stopBackgroundMusic(false);
    // Back to full only after the stop, so the old track is not heard loud again and the next one
    // does not start silent.
    _player->setBackgroundMusicVolume(1.f);
}

void AudioEngine::preloadBackgroundMusic(const char* file) {
    _player->preloadBackgroundMusic(file);
}

void AudioEngine::preloadEffect(const char* file) {
    _player->preloadEffect(file);
}

uint32_t AudioEngine::playEffect(const char* file, bool loop, float pitch, float pan, float gain) {
    if (!_effectsOn) {
        // 0 stands for no sound; stopEffect ignores it, so a caller may hand back whatever it got
        // here.
        return 0;
    }
    return _player->playEffect(file, loop, pitch, pan, gain);
}

void AudioEngine::stopEffect(uint32_t id) {
    if (id != 0) {
        _player->stopEffect(id);
    }
}

void AudioEngine::reset() {
    if (_fading) {
        Director::getInstance()->getScheduler()->unscheduleUpdate(this);
        _fading = false;
    }
    // Changes the switches in memory only: the stored ones keep their values and observers are not
    // told.
    _effectsOn = true;
    _musicOn->setValue(true);
    _voiceOn = true;
}
