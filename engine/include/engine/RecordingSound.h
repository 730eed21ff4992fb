// The sound backend of headless runs and tests: it makes no sound and keeps the latest calls (the
// last kWindow), with the director's time, so a test can read what was played while a run of
// millions of sounds stays in bounded memory. Music counts as playing from play to stop; a looping
// effect counts as playing until it is stopped; a one-shot effect until it is stopped or, the
// recorder knowing no lengths, until kVoices newer one-shots took the voices. A file that cannot be
// opened is logged with its name and the call is kept with ok = false.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/PlatformSound.h"

namespace eng {

class RecordingSound : public PlatformSound {
public:
    struct Call {
        double t = 0.0;    // director time of the call
        std::string op;    // the function's name: "playMusic", "stopEffect", ...
        std::string path;  // the resolved file, when the call has one
        bool loop = false;
        float pitch = 1.f, pan = 0.f, gain = 1.f;
        float value = 0.f;  // the volume of setMusicVolume
        uint32_t id = 0;    // the voice of effect calls
        bool ok = true;     // false when the file could not be opened
    };

    // Calls kept at most; older ones are forgotten first.
    static constexpr size_t kWindow = 20000;
    // One-shot effects that count as playing at once.
    static constexpr size_t kVoices = 64;

    // The latest calls (at most kWindow), oldest first.
    const std::deque<Call>& calls() const { return _calls; }
    // Only the calls of one kind (e.g. "playEffect").
    std::vector<Call> callsOf(const std::string& op) const;
    // Forgets the calls (the playing state stays).
    void clearCalls() { _calls.clear(); }
    // Whether files are checked for existence (on by default; tests of code without assets may turn it off).
    void setCheckFiles(bool check) { _checkFiles = check; }

    bool preloadMusic(const std::string& path) override;
    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic(bool release) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override { return _musicPlaying; }
    bool preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    bool playEffect(uint32_t id, const std::string& path, bool loop, float pitch, float pan,
                    float gain) override;
    void stopEffect(uint32_t id) override;
    void stopAllEffects() override;
    bool isEffectPlaying(uint32_t id) const override;
    void pauseAll() override;
    void resumeAll() override;

private:
    Call& add(const char* op, const std::string& path = {});
    bool fileOk(const std::string& path) const;

    std::deque<Call> _calls;
    std::set<uint32_t> _playing;     // looping effects
    std::deque<uint32_t> _oneShots;  // one-shot effects, oldest first
    bool _musicPlaying = false;
    bool _checkFiles = true;
};

}  // namespace eng
