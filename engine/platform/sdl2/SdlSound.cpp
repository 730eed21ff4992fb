#include "SdlSound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/FileOpen.h"
#include "engine/Log.h"

namespace eng {

namespace {

constexpr int kChannels = 32;

// Checked before SDL sees the name: a failed open inside SDL leaves an error buffer that is never
// freed, and the plain reason reads better in the log.
bool readable(const std::string& path, const char* what) {
    std::string reason;
    const int fd = openPlainFile(path, FileOpenMode::Read, reason);
    if (fd < 0) {
        log("sound: cannot open the %s %s: %s", what, path.c_str(), reason.c_str());
        return false;
    }
    ::close(fd);
    return true;
}

// The file as an SDL source, opened as the engine opens every file (never a FIFO or a device, which
// SDL would wait on or read for ever); nullptr with the reason.
SDL_RWops* openSource(const std::string& path, std::string& error) {
    std::FILE* f = openPlainStream(path, FileOpenMode::Read, error);
    SDL_RWops* rw = f ? SDL_RWFromFP(f, SDL_TRUE) : nullptr;
    if (f && !rw) {
        error = SDL_GetError();
        std::fclose(f);
    }
    return rw;
}

class SdlSound final : public PlatformSound {
public:
    SdlSound() = default;
    ~SdlSound() override;
    bool open();

    bool preloadMusic(const std::string& path) override { return music(path) != nullptr; }
    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic(bool release) override;
    void pauseMusic() override { Mix_PauseMusic(); }
    void resumeMusic() override { Mix_ResumeMusic(); }
    void setMusicVolume(float volume) override {
        Mix_VolumeMusic(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
    }
    bool isMusicPlaying() const override { return Mix_PlayingMusic() != 0; }

    bool preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    bool playEffect(uint32_t id, const std::string& path, bool loop, float pitch, float pan,
                    float gain) override;
    void stopEffect(uint32_t id) override;
    void stopAllEffects() override { Mix_HaltChannel(-1); }
    bool isEffectPlaying(uint32_t id) const override;

    void pauseAll() override {
        Mix_Pause(-1);
        Mix_PauseMusic();
    }
    void resumeAll() override {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }

private:
    Mix_Music* music(const std::string& path);
    Mix_Chunk* chunk(const std::string& path, float pitch);
    // The effect as the preloading worker decoded it (waiting while the worker is at it); false when
    // it is not the worker's (never queued, or taken off the queue for the caller to decode).
    // `error` says why a failed one failed.
    bool takePreloaded(const std::string& path, Mix_Chunk*& chunk, std::string& error);
    void preloadLoop();
    Mix_Chunk* resample(const Mix_Chunk* source, float pitch) const;
    int channelOf(uint32_t id) const;

    bool _open = false;
    int _frequency = 0;
    Uint16 _format = 0;
    int _deviceChannels = 0;
    struct Song {
        Mix_Music* music;
        SDL_RWops* source;
    };
    static void freeSong(Song& song) {
        Mix_FreeMusic(song.music);
        SDL_RWclose(song.source);
    }
    std::unordered_map<std::string, Song> _music;
    std::string _currentMusic;
    // Per file: the chunk at each pitch used (in hundredths; 100 is the file as loaded).
    std::unordered_map<std::string, std::map<int, Mix_Chunk*>> _chunks;
    std::vector<uint32_t> _channelIds = std::vector<uint32_t>(kChannels, 0);

    // Preloading decodes effects on a worker: all of them at once took longer than a whole start-up.
    struct Decoded {
        Mix_Chunk* chunk = nullptr;
        std::string error;
    };
    std::mutex _preloadMutex;
    std::condition_variable _preloadChanged;
    std::deque<std::string> _toDecode;
    std::unordered_set<std::string> _decoding;          // queued or being decoded
    std::unordered_map<std::string, Decoded> _decoded;  // done, not yet taken by chunk()
    bool _quitPreloading = false;
    std::thread _preloader;
};

// Decodes a whole effect into the device's format; nullptr and the reason when it cannot.
Mix_Chunk* decodeEffect(const std::string& path, std::string& error) {
    // freesrc 0 and our own close: SDL_mixer 2.6 does not free the source when the data is bad.
    SDL_RWops* rw = openSource(path, error);
    if (!rw) {
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
    SDL_RWclose(rw);
    if (!chunk) {
        error = Mix_GetError();
    }
    return chunk;
}

SdlSound::~SdlSound() {
    if (_preloader.joinable()) {
        {
            std::lock_guard<std::mutex> lock(_preloadMutex);
            _quitPreloading = true;
        }
        _preloadChanged.notify_all();
        _preloader.join();
    }
    for (auto& [path, decoded] : _decoded) {
        if (decoded.chunk) {
            Mix_FreeChunk(decoded.chunk);
        }
    }
    if (!_open) {
        return;
    }
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, song] : _music) {
        freeSong(song);
    }
    for (auto& [path, pitches] : _chunks) {
        for (auto& [p, c] : pitches) {
            Mix_FreeChunk(c);
        }
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        SDL_Quit();  // nothing else of SDL is in use: free its remaining state too
    }
}

bool SdlSound::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("sound: cannot start SDL audio: %s", SDL_GetError());
        return false;
    }
    int wanted = MIX_INIT_OGG | MIX_INIT_MP3;
    if ((Mix_Init(wanted) & wanted) != wanted) {
        log("sound: SDL_mixer lacks ogg or mp3 support: %s", Mix_GetError());  // wav still works
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("sound: cannot open the audio device: %s", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_QuerySpec(&_frequency, &_format, &_deviceChannels);
    Mix_AllocateChannels(kChannels);
    _open = true;
    return true;
}

Mix_Music* SdlSound::music(const std::string& path) {
    auto it = _music.find(path);
    if (it != _music.end()) {
        return it->second.music;
    }
    if (!readable(path, "song")) {
        return nullptr;
    }
    // The song streams from its source while it plays, so the source is kept open beside it and
    // closed by us (SDL_mixer 2.6 does not free it when the data is bad).
    std::string error;
    SDL_RWops* rw = openSource(path, error);
    Mix_Music* m = rw ? Mix_LoadMUS_RW(rw, 0) : nullptr;
    if (!m) {
        log("sound: cannot load the song %s: %s", path.c_str(), rw ? Mix_GetError() : error.c_str());
        if (rw) {
            SDL_RWclose(rw);
        }
        return nullptr;
    }
    _music[path] = Song{m, rw};
    return m;
}

bool SdlSound::playMusic(const std::string& path, bool loop) {
    Mix_Music* m = music(path);
    if (!m) {
        Mix_HaltMusic();  // the channel plays the new song or nothing, never the old one
        return false;
    }
    if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) {
        log("sound: cannot play the song %s: %s", path.c_str(), Mix_GetError());
        return false;
    }
    _currentMusic = path;
    return true;
}

void SdlSound::stopMusic(bool release) {
    Mix_HaltMusic();
    if (release && !_currentMusic.empty()) {
        auto it = _music.find(_currentMusic);
        if (it != _music.end()) {
            freeSong(it->second);
            _music.erase(it);
        }
    }
}

Mix_Chunk* SdlSound::chunk(const std::string& path, float pitch) {
    int key = static_cast<int>(std::lround(pitch * 100.f));
    if (key <= 0) {
        key = 100;
    }
    auto& pitches = _chunks[path];
    auto it = pitches.find(key);
    if (it != pitches.end()) {
        return it->second;
    }
    Mix_Chunk* base = nullptr;
    auto baseIt = pitches.find(100);
    if (baseIt != pitches.end()) {
        base = baseIt->second;
    } else {
        std::string error;
        if (!takePreloaded(path, base, error)) {
            if (!readable(path, "effect")) {
                return nullptr;
            }
            base = decodeEffect(path, error);
        }
        if (!base) {
            log("sound: cannot load the effect %s: %s", path.c_str(), error.c_str());
            if (pitches.empty()) {
                _chunks.erase(path);
            }
            return nullptr;
        }
        pitches[100] = base;
    }
    if (key == 100) {
        return base;
    }
    Mix_Chunk* shifted = resample(base, static_cast<float>(key) / 100.f);
    if (!shifted) {
        return base;  // plays at its own pitch rather than not at all
    }
    pitches[key] = shifted;
    return shifted;
}

bool SdlSound::preloadEffect(const std::string& path) {
    auto known = _chunks.find(path);
    if (known != _chunks.end() && known->second.count(100)) {
        return true;
    }
    if (!readable(path, "effect")) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(_preloadMutex);
        if (_decoding.count(path) || _decoded.count(path)) {
            return true;
        }
        _decoding.insert(path);
        _toDecode.push_back(path);
        if (!_preloader.joinable()) {
            _preloader = std::thread([this] { preloadLoop(); });
        }
    }
    _preloadChanged.notify_all();
    return true;
}

void SdlSound::preloadLoop() {
    std::unique_lock<std::mutex> lock(_preloadMutex);
    for (;;) {
        _preloadChanged.wait(lock, [this] { return _quitPreloading || !_toDecode.empty(); });
        if (_quitPreloading) {
            return;
        }
        const std::string path = std::move(_toDecode.front());
        _toDecode.pop_front();
        lock.unlock();
        Decoded decoded;
        decoded.chunk = decodeEffect(path, decoded.error);
        lock.lock();
        _decoded[path] = std::move(decoded);
        _decoding.erase(path);
        _preloadChanged.notify_all();
    }
}

bool SdlSound::takePreloaded(const std::string& path, Mix_Chunk*& chunk, std::string& error) {
    std::unique_lock<std::mutex> lock(_preloadMutex);
    // Still waiting its turn: it is wanted now, so it is decoded here rather than after the others.
    auto queued = std::find(_toDecode.begin(), _toDecode.end(), path);
    if (queued != _toDecode.end()) {
        _toDecode.erase(queued);
        _decoding.erase(path);
        return false;
    }
    _preloadChanged.wait(lock, [&] { return _decoding.count(path) == 0; });
    auto it = _decoded.find(path);
    if (it == _decoded.end()) {
        return false;
    }
    chunk = it->second.chunk;
    error = std::move(it->second.error);
    _decoded.erase(it);
    return true;
}

// Pitch by playing the samples faster or slower: linear interpolation between frames. Chunks are
// already in the device's format after loading, so only that format needs handling.
Mix_Chunk* SdlSound::resample(const Mix_Chunk* source, float pitch) const {
    int bytesPerSample = SDL_AUDIO_BITSIZE(_format) / 8;
    bool isFloat = SDL_AUDIO_ISFLOAT(_format);
    if (!(_format == AUDIO_S16SYS || _format == AUDIO_F32SYS) || _deviceChannels <= 0) {
        log("sound: pitch %.2f not available for the device's sample format; playing unshifted", pitch);
        return nullptr;
    }
    size_t frameBytes = static_cast<size_t>(bytesPerSample * _deviceChannels);
    size_t inFrames = source->alen / frameBytes;
    if (inFrames < 2) {
        return nullptr;
    }
    auto outFrames = static_cast<size_t>(static_cast<double>(inFrames - 1) / pitch) + 1;
    auto* buffer = static_cast<Uint8*>(SDL_malloc(outFrames * frameBytes));
    auto* result = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (!buffer || !result) {
        SDL_free(buffer);
        SDL_free(result);
        return nullptr;
    }
    const int ch = _deviceChannels;
    for (size_t f = 0; f < outFrames; ++f) {
        double pos = static_cast<double>(f) * pitch;
        auto i0 = static_cast<size_t>(pos);
        size_t i1 = std::min(i0 + 1, inFrames - 1);
        auto w = static_cast<float>(pos - static_cast<double>(i0));
        for (int c = 0; c < ch; ++c) {
            if (isFloat) {
                const auto* in = reinterpret_cast<const float*>(source->abuf);
                auto* out = reinterpret_cast<float*>(buffer);
                out[f * ch + c] = in[i0 * ch + c] * (1.f - w) + in[i1 * ch + c] * w;
            } else {
                const auto* in = reinterpret_cast<const Sint16*>(source->abuf);
                auto* out = reinterpret_cast<Sint16*>(buffer);
                out[f * ch + c] =
                    static_cast<Sint16>(std::lround(in[i0 * ch + c] * (1.f - w) + in[i1 * ch + c] * w));
            }
        }
    }
    result->allocated = 1;  // Mix_FreeChunk frees both with SDL_free
    result->abuf = buffer;
    result->alen = static_cast<Uint32>(outFrames * frameBytes);
    result->volume = source->volume;
    return result;
}

void SdlSound::unloadEffect(const std::string& path) {
    Mix_Chunk* preloaded = nullptr;
    std::string error;
    if (takePreloaded(path, preloaded, error) && preloaded) {
        Mix_FreeChunk(preloaded);
    }
    auto it = _chunks.find(path);
    if (it == _chunks.end()) {
        return;
    }
    for (auto& [p, c] : it->second) {
        Mix_FreeChunk(c);  // halts the channels playing it
    }
    _chunks.erase(it);
}

bool SdlSound::playEffect(uint32_t id, const std::string& path, bool loop, float pitch, float pan,
                          float gain) {
    Mix_Chunk* c = chunk(path, pitch);
    if (!c) {
        return false;
    }
    SDL_ClearError();
    int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) {
        // Busy voices are one reason among several (a chunk too short for one frame, a closed device).
        if (Mix_Playing(-1) >= Mix_AllocateChannels(-1)) {
            log("sound: no free voice for %s (all %d are playing)", path.c_str(), Mix_AllocateChannels(-1));
        } else {
            const char* why = Mix_GetError();
            log("sound: cannot play the effect %s: %s", path.c_str(),
                why && why[0] ? why : "SDL_mixer gives no reason");
        }
        return false;
    }
    // Volume and panning belong to the channel, so set both on every play.
    Mix_Volume(channel, static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)));
    auto left = static_cast<Uint8>(std::lround(255.f * (pan > 0.f ? 1.f - pan : 1.f)));
    auto right = static_cast<Uint8>(std::lround(255.f * (pan < 0.f ? 1.f + pan : 1.f)));
    Mix_SetPanning(channel, left, right);
    if (channel < kChannels) {
        _channelIds[static_cast<size_t>(channel)] = id;
    }
    return true;
}

int SdlSound::channelOf(uint32_t id) const {
    for (int ch = 0; ch < kChannels; ++ch) {
        if (_channelIds[static_cast<size_t>(ch)] == id) {
            return ch;
        }
    }
    return -1;
}

void SdlSound::stopEffect(uint32_t id) {
    int ch = channelOf(id);
    if (ch >= 0) {
        Mix_HaltChannel(ch);
        _channelIds[static_cast<size_t>(ch)] = 0;
    }
}

bool SdlSound::isEffectPlaying(uint32_t id) const {
    int ch = channelOf(id);
    return ch >= 0 && Mix_Playing(ch) != 0;
}

}  // namespace

std::unique_ptr<PlatformSound> createSdlSound() {
    auto sound = std::make_unique<SdlSound>();
    if (!sound->open()) {
        return nullptr;
    }
    return sound;
}

}  // namespace eng
