/*
 * Plays one song and up to kMaxVoices effects, each through its own Player, which owns an OpenSL
 * object and the descriptor it reads from. A sound passes through openFile and makePlayer, is
 * given its loop, level, pan and rate, and only then starts. OpenSL's thread reports the end of a
 * file by setting the player's finished flag; the player itself is destroyed later by sweep, a
 * stop, an eviction or the destructor. createOpenSlSound must get through open before the object
 * is handed out, because every player needs the engine and the output mix made there.
 */
#include "OpenSlSound.h"

#include <SLES/OpenSLES.h>
#include <SLES/OpenSLES_Android.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <set>
#include <vector>

#include "AndroidAssets.h"
#include "SoundLevels.h"
#include "engine/Log.h"

namespace eng::android {

namespace {

// Android mixes a limited number of tracks for all apps together; beyond this the oldest effect
// makes room.
constexpr size_t kMaxVoices = 24;

// One OpenSL audio player on one file.
struct Player {
    // The object owns the interfaces below: they become invalid once it is destroyed and are not
    // released one by one. Seek, volume and rate stay null when the device does not offer them, so
    // they are tested before each use.
    SLObjectItf object = nullptr;
    SLPlayItf play = nullptr;
    SLSeekItf seek = nullptr;
    SLVolumeItf volume = nullptr;
    SLPlaybackRateItf rate = nullptr;
    int fd = -1;
    bool loop = false;
    bool pausedByApp = false;  // paused by pauseAll, to be resumed by resumeAll
    std::atomic<bool> finished{false};

    // The object goes first because its decoder may still be reading from the descriptor. Both
    // tests let a half-built player from a failed makePlayer clean up after itself.
    ~Player() {
        if (object) {
            (*object)->Destroy(object);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

void onPlayEvent(SLPlayItf, void* context, SLuint32 event) {
    // OpenSL's own thread: only flag it; the main thread destroys the player on its next call.
    auto* p = static_cast<Player*>(context);
    // A looping player with a seek interface goes round by itself and must not be flagged. Without
    // that interface the loop cannot be set, so a sound asked to loop ends after one pass and is
    // flagged like a one-shot.
    if ((event & SL_PLAYEVENT_HEADATEND) && !(p->loop && p->seek)) {
        p->finished.store(true);
    }
}

class OpenSlSound final : public PlatformSound {
public:
    OpenSlSound(AAssetManager* manager, std::string root) : _assets(manager), _root(std::move(root)) {}
    ~OpenSlSound() override {
        // OpenSL wants objects destroyed in the reverse order of their making: the players play
        // into the mix, and the mix belongs to the engine, so the engine goes last.
        _voices.clear();
        _song.reset();
        if (_mix) {
            (*_mix)->Destroy(_mix);
        }
        if (_engineObject) {
            (*_engineObject)->Destroy(_engineObject);
        }
    }

    bool open() {
        // Each step uses what the one before it produced, and the || chain stops at the first
        // failure. Whatever was made by then stays in the members for the destructor to destroy.
        // Realize is called with false, so it has finished when it returns.
        if (slCreateEngine(&_engineObject, 0, nullptr, 0, nullptr, nullptr) != SL_RESULT_SUCCESS ||
            (*_engineObject)->Realize(_engineObject, SL_BOOLEAN_FALSE) != SL_RESULT_SUCCESS ||
            (*_engineObject)->GetInterface(_engineObject, SL_IID_ENGINE, &_engine) != SL_RESULT_SUCCESS ||
            (*_engine)->CreateOutputMix(_engine, &_mix, 0, nullptr, nullptr) != SL_RESULT_SUCCESS ||
            (*_mix)->Realize(_mix, SL_BOOLEAN_FALSE) != SL_RESULT_SUCCESS) {
            log("sound: OpenSL ES did not start; the game stays silent");
            return false;
        }
        return true;
    }

    bool preloadMusic(const std::string& path) override { return checkOpens(path, "song"); }

    bool playMusic(const std::string& path, bool loop) override {
        // The old song is released before the new one is opened, so a song that cannot be opened
        // leaves silence, not the previous song.
        _song.reset();
        _songPath.clear();
        _song = makePlayer(path, "song");
        if (!_song) {
            return false;
        }
        _songPath = path;
        setLoop(*_song, loop);
        setLevel(*_song, _musicVolume);
        return start(*_song);
    }

    void stopMusic(bool) override {
        // A player holds a descriptor, not decoded data: stopping frees it either way.
        _song.reset();
        _songPath.clear();
    }
    void pauseMusic() override {
        if (_song) {
            (*_song->play)->SetPlayState(_song->play, SL_PLAYSTATE_PAUSED);
        }
    }
    void resumeMusic() override {
        if (_song) {
            (*_song->play)->SetPlayState(_song->play, SL_PLAYSTATE_PLAYING);
        }
    }
    void setMusicVolume(float volume) override {
        _musicVolume = volume;
        if (_song) {
            setLevel(*_song, volume);
        }
    }
    // A paused song still counts as playing, since only reaching the end of the file sets
    // finished.
    bool isMusicPlaying() const override { return _song && !_song->finished.load(); }

    bool preloadEffect(const std::string& path) override {
        // Preloading decodes nothing; it only proves once that the file opens. A path already in
        // the set is not opened again, and playEffect works without any preload.
        if (_known.count(path)) {
            return true;
        }
        if (!checkOpens(path, "effect")) {
            return false;
        }
        _known.insert(path);
        return true;
    }
    void unloadEffect(const std::string& path) override {
        _known.erase(path);
        // Sounding voices of this file are cut off too, as dropping a voice destroys its player.
        std::erase_if(_voices, [&](const auto& v) { return v.second.path == path; });
    }

    bool playEffect(uint32_t id, const std::string& path, bool loop, float pitch, float pan,
                    float gain) override {
        sweep();
        // Finished voices were swept just before, so this only cuts off effects that still count
        // as playing. With 24 voices held, one is erased and the new one brings the count back to
        // 24. The song is not counted.
        while (_voices.size() >= kMaxVoices) {
            _voices.erase(_voices.begin());  // ids grow: the first is the oldest
        }
        std::unique_ptr<Player> p = makePlayer(path, "effect");
        if (!p) {
            return false;
        }
        setLoop(*p, loop);
        // Level, pan and rate are set before start, so that the first samples already sound right.
        setLevel(*p, gain);
        if (p->volume) {
            (*p->volume)->EnableStereoPosition(p->volume, SL_BOOLEAN_TRUE);
            (*p->volume)->SetStereoPosition(p->volume, panToPermille(pan));
        }
        // A pitch of 1.5 becomes 1500 and a pitch of 3 is held at 2000. At 1000 the player is left
        // alone, which is also the case for a pitch of zero, below zero or NaN.
        if (p->rate && pitchToRatePermille(pitch) != 1000) {
            (*p->rate)->SetRate(p->rate, static_cast<SLpermille>(pitchToRatePermille(pitch)));
        }
        if (!start(*p)) {
            return false;
        }
        // Moving the pointer leaves the Player at its address, which OpenSL's callback holds. An
        // id already in the map has its old voice replaced, and so stopped.
        _voices[id] = Voice{std::move(p), path};
        return true;
    }

    void stopEffect(uint32_t id) override { _voices.erase(id); }
    void stopAllEffects() override { _voices.clear(); }
    bool isEffectPlaying(uint32_t id) const override {
        auto it = _voices.find(id);
        return it != _voices.end() && !it->second.player->finished.load();
    }

    void pauseAll() override {
        forEachPlayer([](Player& p) {
            // Only players that are sounding now are marked, so a song stopped earlier by
            // pauseMusic stays paused after resumeAll.
            SLuint32 state = 0;
            (*p.play)->GetPlayState(p.play, &state);
            p.pausedByApp = state == SL_PLAYSTATE_PLAYING;
            if (p.pausedByApp) {
                (*p.play)->SetPlayState(p.play, SL_PLAYSTATE_PAUSED);
            }
        });
    }
    void resumeAll() override {
        forEachPlayer([](Player& p) {
            if (p.pausedByApp) {
                (*p.play)->SetPlayState(p.play, SL_PLAYSTATE_PLAYING);
                p.pausedByApp = false;
            }
        });
    }

private:
    struct Voice {
        std::unique_ptr<Player> player;
        std::string path;
    };

    template <typename F>
    void forEachPlayer(F f) {
        if (_song) {
            f(*_song);
        }
        for (auto& v : _voices) {
            f(*v.second.player);
        }
    }

    // Finished one-shot effects give their player back.
    void sweep() {
        std::erase_if(_voices, [](const auto& v) { return v.second.player->finished.load(); });
    }

    // A descriptor on the file: a packed asset under the root, or a plain file elsewhere.
    AssetFd openFile(const std::string& path) const {
        // The slash test keeps a mere common prefix out: with the root "res", "res/a.ogg" is the
        // asset "a.ogg", while "res2/a.ogg" is a plain file. The root must therefore come without
        // a slash at its end, and the root alone, with or without a slash, does not count as an
        // asset.
        if (path.size() > _root.size() + 1 && path.compare(0, _root.size(), _root) == 0 &&
            path[_root.size()] == '/') {
            return openAssetFd(_assets, path.substr(_root.size() + 1));
        }
        AssetFd f;
        f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (f.fd >= 0 && ::fstat(f.fd, &st) == 0) {
            f.length = st.st_size;
        }
        return f;
    }

    bool checkOpens(const std::string& path, const char* what) {
        AssetFd f = openFile(path);
        if (f.fd < 0) {
            log("sound: cannot open the %s %s (missing, or packed compressed)", what, path.c_str());
            return false;
        }
        ::close(f.fd);
        return true;
    }

    std::unique_ptr<Player> makePlayer(const std::string& path, const char* what) {
        if (!_engine) {
            return nullptr;
        }
        AssetFd f = openFile(path);
        if (f.fd < 0) {
            log("sound: cannot open the %s %s (missing, or packed compressed)", what, path.c_str());
            return nullptr;
        }
        auto p = std::make_unique<Player>();
        // From here the Player owns the descriptor, so each early return below closes it.
        p->fd = f.fd;
        SLDataLocator_AndroidFD locator = {SL_DATALOCATOR_ANDROIDFD, f.fd, static_cast<SLAint64>(f.start),
                                           static_cast<SLAint64>(f.length)};
        SLDataFormat_MIME format = {SL_DATAFORMAT_MIME, nullptr, SL_CONTAINERTYPE_UNSPECIFIED};
        SLDataSource source = {&locator, &format};
        SLDataLocator_OutputMix outLocator = {SL_DATALOCATOR_OUTPUTMIX, _mix};
        SLDataSink sink = {&outLocator, nullptr};
        const SLInterfaceID ids[] = {SL_IID_SEEK, SL_IID_VOLUME, SL_IID_PLAYBACKRATE};
        // Asking for the interfaces as not required lets the player be created even where one of
        // them is missing.
        const SLboolean required[] = {SL_BOOLEAN_FALSE, SL_BOOLEAN_FALSE, SL_BOOLEAN_FALSE};
        if ((*_engine)->CreateAudioPlayer(_engine, &p->object, &source, &sink, 3, ids, required) !=
                SL_RESULT_SUCCESS ||
            (*p->object)->Realize(p->object, SL_BOOLEAN_FALSE) != SL_RESULT_SUCCESS ||
            (*p->object)->GetInterface(p->object, SL_IID_PLAY, &p->play) != SL_RESULT_SUCCESS) {
            log("sound: the %s %s cannot be played (the decoder refused it)", what, path.c_str());
            return nullptr;
        }
        // Optional interfaces: without them the sound plays, only without that effect.
        if ((*p->object)->GetInterface(p->object, SL_IID_SEEK, &p->seek) != SL_RESULT_SUCCESS) {
            p->seek = nullptr;
        }
        if ((*p->object)->GetInterface(p->object, SL_IID_VOLUME, &p->volume) != SL_RESULT_SUCCESS) {
            p->volume = nullptr;
        }
        if ((*p->object)->GetInterface(p->object, SL_IID_PLAYBACKRATE, &p->rate) != SL_RESULT_SUCCESS) {
            p->rate = nullptr;
        }
        (*p->play)->RegisterCallback(p->play, onPlayEvent, p.get());
        (*p->play)->SetCallbackEventsMask(p->play, SL_PLAYEVENT_HEADATEND);
        return p;
    }

    static void setLoop(Player& p, bool loop) {
        // Set before start, because onPlayEvent reads the flag on OpenSL's thread. The loop runs
        // from 0 to SL_TIME_UNKNOWN, which means the end of the file.
        p.loop = loop;
        if (loop && p.seek) {
            (*p.seek)->SetLoop(p.seek, SL_BOOLEAN_TRUE, 0, SL_TIME_UNKNOWN);
        }
    }
    static void setLevel(Player& p, float gain) {
        // Gain is turned into hundredths of a decibel: 0.5 gives 2000 * log10(0.5), about -602,
        // and 1 or more gives 0.
        if (p.volume) {
            (*p.volume)->SetVolumeLevel(p.volume, gainToMillibel(gain));
        }
    }
    static bool start(Player& p) {
        return (*p.play)->SetPlayState(p.play, SL_PLAYSTATE_PLAYING) == SL_RESULT_SUCCESS;
    }

    AAssetManager* _assets;
    std::string _root;
    SLObjectItf _engineObject = nullptr;
    SLEngineItf _engine = nullptr;
    SLObjectItf _mix = nullptr;
    std::unique_ptr<Player> _song;
    std::string _songPath;
    // Kept apart from the song, so a volume set while nothing plays applies to the next one.
    float _musicVolume = 1.f;
    std::set<std::string> _known;  // effects that were found and opened once
    // Must stay ordered by id, since playEffect takes the first entry for the oldest.
    std::map<uint32_t, Voice> _voices;
};

}  // namespace

std::unique_ptr<PlatformSound> createOpenSlSound(AAssetManager* manager, const std::string& assetRoot) {
    auto sound = std::make_unique<OpenSlSound>(manager, assetRoot);
    if (!sound->open()) {
        return nullptr;
    }
    return sound;
}

}  // namespace eng::android
