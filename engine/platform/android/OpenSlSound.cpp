/*
 * Plays one streamed song and a fixed pool of effect voices through OpenSL ES, leaving slow work
 * to a single worker thread. Public calls take the lock, change the shared state and, where
 * something must be decoded, built or destroyed, leave a job or a retired song for the worker. The
 * worker drops the lock for the slow part and takes it again to publish the result, so each result
 * is checked against what was asked meanwhile. An effect goes from a queued decode to PCM held in
 * a map, then to a voice; a song goes from a queued job to a player started by the worker.
 * OpenSL's callbacks only touch atomics in a voice or song.
 */
#include "OpenSlSound.h"

#include <SLES/OpenSLES.h>
#include <SLES/OpenSLES_Android.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "AndroidAssets.h"
#include "MediaDecoder.h"
#include "SoundLevels.h"
#include "engine/Log.h"

namespace eng::android {

namespace {

using Clock = std::chrono::steady_clock;

// Android mixes a limited number of tracks for all apps together; beyond this the oldest effect
// makes room.
constexpr size_t kMaxVoices = 16;
// The longest effect kept in memory (longer ones are cut): 20 s of mono 16-bit sound, 1.7 MB.
constexpr size_t kMaxEffectFrames = size_t(kVoiceRate) * 20;
// An effect asked for before its decoding finished still starts if it is ready within this time;
// later it would no longer fit what the child did.
constexpr auto kLatePlay = std::chrono::milliseconds(300);

// The volume keys and the game's sound go through the media stream.
void useMediaStream(SLObjectItf object) {
    // Both callers run this between creating the player and realizing it, because the stream type
    // can no longer be changed once the player is realized. If the configuration interface is
    // missing, the player just keeps its default stream.
    SLAndroidConfigurationItf config = nullptr;
    if ((*object)->GetInterface(object, SL_IID_ANDROIDCONFIGURATION, &config) == SL_RESULT_SUCCESS &&
        config) {
        SLint32 stream = SL_ANDROID_STREAM_MEDIA;
        (*config)->SetConfiguration(config, SL_ANDROID_KEY_STREAM_TYPE, &stream, sizeof(stream));
    }
}

// An effect decoded once into the voices' format; shared by the voices that play it.
struct Effect {
    // Stays Decoding until finishEffect sets the outcome. A Failed entry remains in the map, so
    // the path is not decoded again until unloadEffect removes it.
    enum class State { Decoding, Ready, Failed } state = State::Decoding;
    // Null unless the state is Ready.
    std::shared_ptr<const std::vector<int16_t>> pcm;
};

// One OpenSL player on a buffer queue of mono 16-bit PCM, made once and reused for every effect.
// The queue's callback (OpenSL's thread) touches only the atomics: the backend's lock is never
// taken there, so stopping a voice under the lock cannot wait on a callback that waits on the lock.
struct Voice {
    // Owns the player. The interfaces below belong to it and become invalid when it is destroyed.
    SLObjectItf object = nullptr;
    SLPlayItf play = nullptr;
    SLAndroidSimpleBufferQueueItf queue = nullptr;
    // Null when the player offers no volume control; startVoice then skips gain and pan.
    SLVolumeItf volume = nullptr;
    uint32_t id = 0;  // the sound player's id of what it plays; 0 when free
    std::shared_ptr<const std::vector<int16_t>> source;  // keeps the played samples alive
    std::vector<int16_t> pitched;                        // the samples at another pitch
    // What the callback queues again for a loop. It points into source or pitched, so it must be
    // cleared before either is released.
    std::atomic<const int16_t*> data{nullptr};
    std::atomic<uint32_t> bytes{0};
    std::atomic<bool> loop{false};
    // Set by the callback at the natural end while id keeps its value, so a voice can be reused
    // when its id is 0 or when this is true.
    std::atomic<bool> finished{true};
    // True when resumeAll has to start this voice again.
    bool pausedByApp = false;

    // The player goes first: this body runs before the members are destroyed, so the sample
    // buffers outlive the player that reads them.
    ~Voice() {
        if (object) {
            (*object)->Destroy(object);
        }
    }
};

// Runs when the queued buffer has been played to its end. A loop is the same buffer queued again
// each time; otherwise the voice is only marked finished, and its cleanup waits for the next call
// that stops or reuses it under the lock.
void onVoiceBufferDone(SLAndroidSimpleBufferQueueItf queue, void* context) {
    auto* v = static_cast<Voice*>(context);
    const int16_t* data = v->data.load();
    if (v->loop.load() && data) {
        (*queue)->Enqueue(queue, data, v->bytes.load());
    } else {
        v->finished.store(true);
    }
}

// The song: an OpenSL player streaming the file from its descriptor (the platform decodes it as it
// plays, a little at a time).
struct Song {
    SLObjectItf object = nullptr;
    SLPlayItf play = nullptr;
    SLSeekItf seek = nullptr;
    SLVolumeItf volume = nullptr;
    // Owned by the song and open as long as the player streams from it.
    int fd = -1;
    bool pausedByApp = false;
    // Only the end-of-file event sets this, and makeSong does not register that event for a song
    // looping through the seek interface.
    std::atomic<bool> finished{false};

    // The player is destroyed before the descriptor it reads from is closed.
    ~Song() {
        if (object) {
            (*object)->Destroy(object);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

void onSongEvent(SLPlayItf, void* context, SLuint32 event) {
    if (event & SL_PLAYEVENT_HEADATEND) {
        // The context is the Song's heap address, which stays the same while its unique_ptr moves
        // from makeSong to _song and on to _retired.
        static_cast<Song*>(context)->finished.store(true);
    }
}

// The public methods may wait for the lock but not for a decoder. Methods under the private "under
// _lock" heading expect the caller to hold the lock already; the mutex is not recursive, so they
// must not take it themselves.
class OpenSlSound final : public PlatformSound {
public:
    OpenSlSound(AAssetManager* manager, std::string root) : _assets(manager), _root(std::move(root)) {}

    // The order matters. The worker uses the engine, the mix and the maps, so it is joined first;
    // then the players go, then the output mix they play into, and the engine that made them last.
    // The null and joinable checks let this also clean up after an open() that stopped halfway.
    ~OpenSlSound() override {
        {
            std::lock_guard<std::mutex> lock(_lock);
            _quit = true;
            _work.notify_all();
        }
        if (_worker.joinable()) {
            _worker.join();
        }
        _voices = {};
        _song.reset();
        _retired.clear();
        if (_mix) {
            (*_mix)->Destroy(_mix);
        }
        if (_engineObject) {
            (*_engineObject)->Destroy(_engineObject);
        }
    }

    // Must succeed before any other call. The worker starts last, when the engine, mix and voices
    // it relies on exist.
    bool open() {
        if (slCreateEngine(&_engineObject, 0, nullptr, 0, nullptr, nullptr) != SL_RESULT_SUCCESS ||
            (*_engineObject)->Realize(_engineObject, SL_BOOLEAN_FALSE) != SL_RESULT_SUCCESS ||
            (*_engineObject)->GetInterface(_engineObject, SL_IID_ENGINE, &_engine) != SL_RESULT_SUCCESS ||
            (*_engine)->CreateOutputMix(_engine, &_mix, 0, nullptr, nullptr) != SL_RESULT_SUCCESS ||
            (*_mix)->Realize(_mix, SL_BOOLEAN_FALSE) != SL_RESULT_SUCCESS) {
            log("sound: OpenSL ES did not start; the game stays silent");
            return false;
        }
        size_t made = 0;
        for (auto& v : _voices) {
            v = std::make_unique<Voice>();
            if (!makeVoice(*v)) {
                // Destroys whatever part of the player was made. The slot stays null, which is why
                // the loops over _voices test the pointer first.
                v.reset();
                continue;
            }
            ++made;
        }
        if (made == 0) {
            log("sound: OpenSL ES gave no effect voice; effects stay silent");
        }
        _worker = std::thread([this] { work(); });
        // Having no effect voice is not a failure here, since the song needs none of them.
        return true;
    }

    // --- the song -----------------------------------------------------------------------------------

    bool preloadMusic(const std::string& path) override { return checkOpens(path, "song"); }

    // True means the file opens and the song is queued, not that it can be decoded; a later
    // failure shows up in isMusicPlaying. The file check runs before the lock is taken.
    bool playMusic(const std::string& path, bool loop) override {
        if (!checkOpens(path, "song")) {
            return false;
        }
        std::lock_guard<std::mutex> lock(_lock);
        retireSong();
        _songWanted = true;
        _songPaused = false;
        // Makes any song job still queued or running out of date. If song A is asked for as
        // generation 1 and song B as 2, A's finished player arrives with 1, no longer matches and
        // is dropped by finishSong.
        ++_songGeneration;
        _jobs.push_back(Job{Job::Kind::Song, path, loop, _songGeneration});
        _work.notify_all();
        return true;
    }

    void stopMusic(bool) override {
        // A streaming player holds a descriptor, not decoded data: stopping frees it either way.
        std::lock_guard<std::mutex> lock(_lock);
        retireSong();
        _songWanted = false;
        ++_songGeneration;  // a song still being made is thrown away
    }
    void pauseMusic() override {
        std::lock_guard<std::mutex> lock(_lock);
        // Remembered even without a player, so a song still being made starts paused.
        _songPaused = true;
        if (_song) {
            (*_song->play)->SetPlayState(_song->play, SL_PLAYSTATE_PAUSED);
        }
    }
    void resumeMusic() override {
        std::lock_guard<std::mutex> lock(_lock);
        _songPaused = false;
        // While the whole app is paused only the flag changes here.
        if (_song && !_allPaused) {
            (*_song->play)->SetPlayState(_song->play, SL_PLAYSTATE_PLAYING);
        }
    }
    void setMusicVolume(float volume) override {
        std::lock_guard<std::mutex> lock(_lock);
        // Kept for songs made later; finishSong applies it before they start.
        _musicVolume = volume;
        if (_song && _song->volume) {
            (*_song->volume)->SetVolumeLevel(_song->volume, gainToMillibel(volume));
        }
    }
    bool isMusicPlaying() const override {
        std::lock_guard<std::mutex> lock(_lock);
        // With no player yet, the answer is whether one is on its way, so a caller polling right
        // after playMusic does not take the song for ended. A paused song counts as playing.
        return _song ? !_song->finished.load() : _songWanted;
    }

    // --- effects ------------------------------------------------------------------------------------

    bool preloadEffect(const std::string& path) override {
        std::lock_guard<std::mutex> lock(_lock);
        // True as soon as the decode is queued or the path is known, even if its decoding has
        // failed.
        return requestDecode(path);
    }

    void unloadEffect(const std::string& path) override {
        std::lock_guard<std::mutex> lock(_lock);
        auto it = _effects.find(path);
        if (it == _effects.end()) {
            return;
        }
        // Voices are matched by the identity of the shared samples, which also finds those playing
        // a repitched copy, because source is set for them too.
        for (auto& v : _voices) {
            if (v && v->id && v->source == it->second.pcm) {
                stopVoice(*v);
            }
        }
        // Without this, plays waiting for the decode would stay in the list and isEffectPlaying
        // would keep reporting them.
        std::erase_if(_pending, [&](const Pending& p) { return p.path == path; });
        _effects.erase(it);
    }

    // A first play queues the decode itself, so preloading is optional. True may mean the play is
    // only waiting; finishEffect drops it if the decode fails or takes too long.
    bool playEffect(uint32_t id, const std::string& path, bool loop, float pitch, float pan,
                    float gain) override {
        std::lock_guard<std::mutex> lock(_lock);
        if (!requestDecode(path)) {
            return false;
        }
        const Effect& effect = _effects[path];
        if (effect.state == Effect::State::Failed) {
            return false;
        }
        Pending play{id, path, loop, pitch, pan, gain, Clock::now()};
        if (effect.state == Effect::State::Decoding) {
            _pending.push_back(std::move(play));  // starts when the worker has it
            return true;
        }
        return startVoice(play, effect.pcm);
    }

    void stopEffect(uint32_t id) override {
        std::lock_guard<std::mutex> lock(_lock);
        // The id may not have a voice yet; removing the waiting play keeps it from starting after
        // it was stopped.
        std::erase_if(_pending, [&](const Pending& p) { return p.id == id; });
        for (auto& v : _voices) {
            if (v && v->id == id) {
                stopVoice(*v);
            }
        }
    }
    void stopAllEffects() override {
        std::lock_guard<std::mutex> lock(_lock);
        _pending.clear();
        for (auto& v : _voices) {
            if (v && v->id) {
                stopVoice(*v);
            }
        }
    }
    bool isEffectPlaying(uint32_t id) const override {
        std::lock_guard<std::mutex> lock(_lock);
        // A play still waiting for its decode counts as playing.
        for (const Pending& p : _pending) {
            if (p.id == id) {
                return true;
            }
        }
        for (const auto& v : _voices) {
            if (v && v->id == id) {
                return !v->finished.load();
            }
        }
        return false;
    }

    void pauseAll() override {
        std::lock_guard<std::mutex> lock(_lock);
        _allPaused = true;
        const auto pause = [](SLPlayItf play, bool& pausedByApp) {
            SLuint32 state = 0;
            (*play)->GetPlayState(play, &state);
            // Records only what was really playing. A song already paused by pauseMusic reads as
            // PAUSED here, gets false, and is therefore left paused by resumeAll.
            pausedByApp = state == SL_PLAYSTATE_PLAYING;
            if (pausedByApp) {
                (*play)->SetPlayState(play, SL_PLAYSTATE_PAUSED);
            }
        };
        if (_song) {
            pause(_song->play, _song->pausedByApp);
        }
        for (auto& v : _voices) {
            if (v && v->id) {
                pause(v->play, v->pausedByApp);
            }
        }
    }
    void resumeAll() override {
        std::lock_guard<std::mutex> lock(_lock);
        _allPaused = false;
        if (_song && _song->pausedByApp) {
            (*_song->play)->SetPlayState(_song->play, SL_PLAYSTATE_PLAYING);
            _song->pausedByApp = false;
        }
        for (auto& v : _voices) {
            if (v && v->pausedByApp) {
                (*v->play)->SetPlayState(v->play, SL_PLAYSTATE_PLAYING);
                v->pausedByApp = false;
            }
        }
    }

private:
    // One piece of work for the worker, taken in the order it was queued.
    struct Job {
        enum class Kind { Effect, Song } kind = Kind::Effect;
        std::string path;
        bool loop = false;
        uint64_t generation = 0;  // Song: which playMusic asked
    };
    // A play request, kept whole while its effect is still being decoded.
    struct Pending {
        uint32_t id;
        std::string path;
        bool loop;
        float pitch, pan, gain;
        Clock::time_point asked;
    };

    // --- under _lock --------------------------------------------------------------------------------

    // Silences the song at once; the worker destroys its player (which can take a while).
    void retireSong() {
        if (_song) {
            (*_song->play)->SetPlayState(_song->play, SL_PLAYSTATE_STOPPED);
            _retired.push_back(std::move(_song));
            _work.notify_all();
        }
    }

    // Queues the effect's decoding unless it is known; false when its file cannot be opened.
    bool requestDecode(const std::string& path) {
        // Also true for a failed effect; playEffect looks at the state afterwards.
        if (_effects.count(path)) {
            return true;
        }
        if (!checkOpens(path, "effect")) {
            return false;
        }
        // The entry is made before the job runs, so further requests for the path find it and
        // queue no second decode.
        _effects[path] = Effect{};
        _jobs.push_back(Job{Job::Kind::Effect, path, false, 0});
        _work.notify_all();
        return true;
    }

    // Puts the samples on a free voice, or on one taken from another effect, and starts it. The
    // caller must hold the lock and pass decoded samples.
    bool startVoice(const Pending& p, const std::shared_ptr<const std::vector<int16_t>>& pcm) {
        Voice* voice = nullptr;
        for (auto& v : _voices) {
            if (v && (v->id == 0 || v->finished.load())) {
                voice = v.get();
                break;
            }
        }
        if (!voice) {
            // Every voice busy: the oldest effect (smallest id) makes room.
            for (auto& v : _voices) {
                // Relies on ids growing with each play: with ids 7, 12 and 9 busy, 7 is taken.
                if (v && (!voice || v->id < voice->id)) {
                    voice = v.get();
                }
            }
        }
        if (!voice) {
            log("sound: no effect voice for %s (OpenSL ES gave none)", p.path.c_str());
            return false;
        }
        // Also needed for a voice that ended by itself: it empties the queue and releases the old
        // samples before new ones are set.
        stopVoice(*voice);
        voice->source = pcm;
        const std::vector<int16_t>* samples = pcm.get();
        // At the recorded pitch the shared samples are played directly. Otherwise the voice gets
        // its own copy: pitch 1.5 is 1500 per mille, so 44100 samples become 29400.
        if (pitchToRatePermille(p.pitch) != 1000) {
            voice->pitched = repitch(*pcm, p.pitch);
            samples = &voice->pitched;
        }
        if (samples->empty()) {
            return false;
        }
        voice->id = p.id;
        // The atomics are set before the buffer is queued, because the callback may run on
        // OpenSL's thread as soon as playback starts and must find the new values.
        voice->data.store(samples->data());
        voice->bytes.store(static_cast<uint32_t>(samples->size() * sizeof(int16_t)));
        voice->loop.store(p.loop);
        voice->finished.store(false);
        if (voice->volume) {
            (*voice->volume)->SetVolumeLevel(voice->volume, gainToMillibel(p.gain));
            (*voice->volume)->EnableStereoPosition(voice->volume, SL_BOOLEAN_TRUE);
            (*voice->volume)->SetStereoPosition(voice->volume, panToPermille(p.pan));
        }
        // The buffer goes in before the play state is set. While the app is paused the voice is
        // prepared but held, and pausedByApp below lets resumeAll start it.
        if ((*voice->queue)->Enqueue(voice->queue, samples->data(), voice->bytes.load()) !=
                SL_RESULT_SUCCESS ||
            (*voice->play)
                    ->SetPlayState(voice->play, _allPaused ? SL_PLAYSTATE_PAUSED : SL_PLAYSTATE_PLAYING) !=
                SL_RESULT_SUCCESS) {
            log("sound: the effect %s could not be started", p.path.c_str());
            stopVoice(*voice);
            return false;
        }
        voice->pausedByApp = _allPaused;
        return true;
    }

    // Stops the voice and empties its queue, so nothing of the old samples is read again.
    static void stopVoice(Voice& v) {
        // Cleared first, so that a callback arriving during the stop marks the voice finished
        // instead of queueing the buffer again. The samples are let go only after the player is
        // stopped and its queue cleared.
        v.loop.store(false);
        (*v.play)->SetPlayState(v.play, SL_PLAYSTATE_STOPPED);
        (*v.queue)->Clear(v.queue);
        v.data.store(nullptr);
        v.finished.store(true);
        v.id = 0;
        v.pausedByApp = false;
        v.source.reset();
        v.pitched = {};
    }

    // --- the worker: decoders and song players are made here, never on the frame thread -----------

    void work() {
        std::unique_lock<std::mutex> lock(_lock);
        for (;;) {
            _work.wait(lock, [this] { return _quit || !_jobs.empty() || !_retired.empty(); });
            // Tested before the jobs, so shutting down abandons whatever is still queued.
            if (_quit) {
                return;
            }
            // Retired songs go before new jobs, which frees their players and descriptors before
            // another song is made.
            if (!_retired.empty()) {
                // Moved to a local list so the players can be destroyed with the lock released.
                std::vector<std::unique_ptr<Song>> retired = std::move(_retired);
                _retired.clear();
                lock.unlock();
                retired.clear();
                lock.lock();
                continue;
            }
            Job job = std::move(_jobs.front());
            _jobs.pop_front();
            lock.unlock();
            if (job.kind == Job::Kind::Effect) {
                auto pcm = decodeEffect(job.path);
                lock.lock();
                finishEffect(job.path, std::move(pcm));
            } else {
                std::unique_ptr<Song> song = makeSong(job.path, job.loop);
                lock.lock();
                finishSong(job, std::move(song));
            }
        }
    }

    // Runs without the lock, so it touches only its arguments and members that do not change while
    // the worker lives. Null means failed, with the reason logged.
    std::shared_ptr<const std::vector<int16_t>> decodeEffect(const std::string& path) {
        AssetFd f = openFile(path);
        if (f.fd < 0) {
            log("sound: cannot open the effect %s (missing, or packed compressed)", path.c_str());
            return nullptr;
        }
        // The cap counts frames at the file's own rate, before resampling, hence the doubled
        // allowance: 20 s at 48 kHz is 960000 frames, above kMaxEffectFrames (882000) but within
        // twice that. The exact cut follows after conversion.
        DecodedSound d = decodeSound(f.fd, f.start, f.length, kMaxEffectFrames * 2);
        ::close(f.fd);
        if (!d.error.empty()) {
            log("sound: cannot decode the effect %s (%s); it stays silent", path.c_str(), d.error.c_str());
            return nullptr;
        }
        // The decoder returns interleaved samples, so they are divided by the channel count to get
        // frames: 200 stereo samples are 100 frames.
        auto pcm = std::make_shared<std::vector<int16_t>>(toVoiceFormat(
            d.samples.data(), d.samples.size() / static_cast<size_t>(d.channels), d.channels, d.rate));
        if (pcm->size() > kMaxEffectFrames) {
            log("sound: the effect %s is longer than %zu s; it is cut", path.c_str(),
                kMaxEffectFrames / kVoiceRate);
            pcm->resize(kMaxEffectFrames);
        }
        // toVoiceFormat returns nothing for a channel count or rate outside its limits.
        if (pcm->empty()) {
            log("sound: the effect %s decodes to an unusable format (%d channels, %d Hz)", path.c_str(),
                d.channels, d.rate);
            return nullptr;
        }
        return pcm;
    }

    // Publishes a decode under the lock and settles the plays that waited for it, whether it
    // succeeded or not.
    void finishEffect(const std::string& path, std::shared_ptr<const std::vector<int16_t>> pcm) {
        auto it = _effects.find(path);
        if (it == _effects.end()) {
            return;  // unloaded meanwhile
        }
        it->second.state = pcm ? Effect::State::Ready : Effect::State::Failed;
        it->second.pcm = pcm;
        const Clock::time_point now = Clock::now();
        std::vector<Pending> due;
        std::erase_if(_pending, [&](Pending& p) {
            if (p.path != path) {
                return false;
            }
            due.push_back(std::move(p));
            return true;
        });
        for (const Pending& p : due) {
            // The age is counted from the playEffect call: a play asked for 250 ms ago starts, one
            // from 350 ms ago is dropped silently.
            if (pcm && now - p.asked <= kLatePlay) {
                startVoice(p, pcm);
            }
        }
    }

    // Builds a player that is ready but not started; finishSong decides under the lock whether it
    // is still wanted. Runs without the lock.
    std::unique_ptr<Song> makeSong(const std::string& path, bool loop) {
        AssetFd f = openFile(path);
        if (f.fd < 0) {
            log("sound: cannot open the song %s (missing, or packed compressed)", path.c_str());
            return nullptr;
        }
        auto song = std::make_unique<Song>();
        // Handed over at once, so the early returns below close the descriptor through the Song's
        // destructor.
        song->fd = f.fd;
        SLDataLocator_AndroidFD locator = {SL_DATALOCATOR_ANDROIDFD, f.fd, static_cast<SLAint64>(f.start),
                                           static_cast<SLAint64>(f.length)};
        SLDataFormat_MIME format = {SL_DATAFORMAT_MIME, nullptr, SL_CONTAINERTYPE_UNSPECIFIED};
        SLDataSource source = {&locator, &format};
        SLDataLocator_OutputMix outLocator = {SL_DATALOCATOR_OUTPUTMIX, _mix};
        SLDataSink sink = {&outLocator, nullptr};
        const SLInterfaceID ids[] = {SL_IID_SEEK, SL_IID_VOLUME, SL_IID_ANDROIDCONFIGURATION};
        // None is required, so a device lacking one still gets a player; the missing ones are
        // handled below.
        const SLboolean required[] = {SL_BOOLEAN_FALSE, SL_BOOLEAN_FALSE, SL_BOOLEAN_FALSE};
        if ((*_engine)->CreateAudioPlayer(_engine, &song->object, &source, &sink, 3, ids, required) !=
            SL_RESULT_SUCCESS) {
            log("sound: the song %s cannot be played (the decoder refused it)", path.c_str());
            return nullptr;
        }
        useMediaStream(song->object);
        if ((*song->object)->Realize(song->object, SL_BOOLEAN_FALSE) != SL_RESULT_SUCCESS ||
            (*song->object)->GetInterface(song->object, SL_IID_PLAY, &song->play) != SL_RESULT_SUCCESS) {
            log("sound: the song %s cannot be played (the decoder refused it)", path.c_str());
            return nullptr;
        }
        if ((*song->object)->GetInterface(song->object, SL_IID_SEEK, &song->seek) != SL_RESULT_SUCCESS) {
            song->seek = nullptr;
        }
        if ((*song->object)->GetInterface(song->object, SL_IID_VOLUME, &song->volume) != SL_RESULT_SUCCESS) {
            song->volume = nullptr;
        }
        // The seek interface loops the whole file, from 0 to its end. Without it even a song asked
        // to loop plays once and reports its end.
        if (loop && song->seek) {
            (*song->seek)->SetLoop(song->seek, SL_BOOLEAN_TRUE, 0, SL_TIME_UNKNOWN);
        } else {
            (*song->play)->RegisterCallback(song->play, onSongEvent, song.get());
            (*song->play)->SetCallbackEventsMask(song->play, SL_PLAYEVENT_HEADATEND);
        }
        return song;
    }

    void finishSong(const Job& job, std::unique_ptr<Song> song) {
        // Checked before the null test, so that the failure of an outdated song does not clear
        // _songWanted for a newer one.
        if (job.generation != _songGeneration) {
            return;  // stopped or replaced while it was being made: dropped here, off the frame thread
        }
        if (!song) {
            _songWanted = false;
            return;
        }
        if (song->volume) {
            (*song->volume)->SetVolumeLevel(song->volume, gainToMillibel(_musicVolume));
        }
        // Pauses asked for while the song was being made take effect here, since there was no
        // player to pause then.
        const bool paused = _songPaused || _allPaused;
        (*song->play)->SetPlayState(song->play, paused ? SL_PLAYSTATE_PAUSED : SL_PLAYSTATE_PLAYING);
        // resumeAll may start the song only if the app's pause alone holds it back.
        song->pausedByApp = _allPaused && !_songPaused;
        _song = std::move(song);
    }

    // --- any thread ---------------------------------------------------------------------------------

    bool makeVoice(Voice& v) {
        // Room for two buffers; startVoice and the callback queue one at a time.
        SLDataLocator_AndroidSimpleBufferQueue locator = {SL_DATALOCATOR_ANDROIDSIMPLEBUFFERQUEUE, 2};
        // Must agree with kVoiceRate and the mono 16-bit output of toVoiceFormat. The samples are
        // handed over as raw bytes, so a mismatch would play at the wrong speed rather than fail.
        SLDataFormat_PCM format = {SL_DATAFORMAT_PCM,           1,
                                   SL_SAMPLINGRATE_44_1,        SL_PCMSAMPLEFORMAT_FIXED_16,
                                   SL_PCMSAMPLEFORMAT_FIXED_16, SL_SPEAKER_FRONT_CENTER,
                                   SL_BYTEORDER_LITTLEENDIAN};
        SLDataSource source = {&locator, &format};
        SLDataLocator_OutputMix outLocator = {SL_DATALOCATOR_OUTPUTMIX, _mix};
        SLDataSink sink = {&outLocator, nullptr};
        const SLInterfaceID ids[] = {SL_IID_ANDROIDSIMPLEBUFFERQUEUE, SL_IID_VOLUME,
                                     SL_IID_ANDROIDCONFIGURATION};
        // A voice is useless without its buffer queue; volume and stream type are optional.
        const SLboolean required[] = {SL_BOOLEAN_TRUE, SL_BOOLEAN_FALSE, SL_BOOLEAN_FALSE};
        if ((*_engine)->CreateAudioPlayer(_engine, &v.object, &source, &sink, 3, ids, required) !=
            SL_RESULT_SUCCESS) {
            v.object = nullptr;
            return false;
        }
        useMediaStream(v.object);
        // These interfaces can be fetched only once the player is realized. The callback receives
        // the voice's address, so a Voice must stay where it is on the heap.
        if ((*v.object)->Realize(v.object, SL_BOOLEAN_FALSE) != SL_RESULT_SUCCESS ||
            (*v.object)->GetInterface(v.object, SL_IID_PLAY, &v.play) != SL_RESULT_SUCCESS ||
            (*v.object)->GetInterface(v.object, SL_IID_ANDROIDSIMPLEBUFFERQUEUE, &v.queue) !=
                SL_RESULT_SUCCESS ||
            (*v.queue)->RegisterCallback(v.queue, onVoiceBufferDone, &v) != SL_RESULT_SUCCESS) {
            return false;
        }
        if ((*v.object)->GetInterface(v.object, SL_IID_VOLUME, &v.volume) != SL_RESULT_SUCCESS) {
            v.volume = nullptr;
        }
        return true;
    }

    // A descriptor on the file: a packed asset under the root, or a plain file elsewhere.
    AssetFd openFile(const std::string& path) const {
        // With root "/res", "/res/a.ogg" opens the asset "a.ogg", while "/resource/a.ogg" fails
        // the slash test and is treated as a plain file. The length test comes first, so the
        // character after the root exists when it is read.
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

    // Opens and closes the file at once, so a missing file is reported to the caller directly
    // instead of later on the worker.
    bool checkOpens(const std::string& path, const char* what) const {
        AssetFd f = openFile(path);
        if (f.fd < 0) {
            log("sound: cannot open the %s %s (missing, or packed compressed)", what, path.c_str());
            return false;
        }
        ::close(f.fd);
        return true;
    }

    // Borrowed: the destructor does not release it, so it must outlive this object.
    AAssetManager* _assets;
    // Without a trailing slash, since openFile expects the slash right after it.
    std::string _root;
    SLObjectItf _engineObject = nullptr;
    SLEngineItf _engine = nullptr;
    SLObjectItf _mix = nullptr;

    mutable std::mutex _lock;  // everything below; OpenSL's callbacks never take it
    std::condition_variable _work;
    std::deque<Job> _jobs;
    bool _quit = false;
    std::thread _worker;
    std::map<std::string, Effect> _effects;
    std::vector<Pending> _pending;
    // Filled once by open(); a slot is null when its player could not be made.
    std::array<std::unique_ptr<Voice>, kMaxVoices> _voices;
    // Null while a song is still being made, and after it is stopped or fails.
    std::unique_ptr<Song> _song;
    std::vector<std::unique_ptr<Song>> _retired;  // stopped, for the worker to destroy
    // Stays true after the player is made, until stopMusic or a failed start clears it.
    bool _songWanted = false;                     // a song was asked for and is being made
    bool _songPaused = false;
    bool _allPaused = false;
    // Raised by playMusic and stopMusic; only the job carrying the current value may install its
    // song.
    uint64_t _songGeneration = 0;
    float _musicVolume = 1.f;
};

}  // namespace

// On failure the half-opened object is destroyed here, which releases whatever open() had already
// created.
std::unique_ptr<PlatformSound> createOpenSlSound(AAssetManager* manager, const std::string& assetRoot) {
    auto sound = std::make_unique<OpenSlSound>(manager, assetRoot);
    if (!sound->open()) {
        return nullptr;
    }
    return sound;
}

}  // namespace eng::android
