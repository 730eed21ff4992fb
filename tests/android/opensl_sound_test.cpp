// The device's sound backend on a stand-in OpenSL ES and decoder: effects are decoded once, never on
// the calling (frame) thread, and played from memory by voices made at start; a play asked for while
// the effect decodes starts once it is ready; busy voices give way to the newest effect; the song's
// player is made on the worker and dropped when stopped meanwhile.
#include <SLES/OpenSLES.h>
#include <SLES/OpenSLES_Android.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include "AndroidAssets.h"
#include "MediaDecoder.h"
#include "OpenSlSound.h"
#include "engine/Log.h"

using namespace eng;
using namespace eng::android;

// --- the stand-in driver ---------------------------------------------------------------------------

namespace {

// Drives the sound backend through OpenSL and decoder functions defined here. Creating a player or
// output mix allocates a Player, and calls made through its interface tables find it again and
// record what was asked, which the tests then inspect. Since the backend works on a second thread,
// the player list and the decoder's counts have their own locks. The fixture must point g_driver
// and g_decoder at its members before it creates the backend, and they must outlive it. Tests hold
// back decodes to look at the state in between.
struct InterfaceIdTag {
    int n;
};
// Only the addresses serve as interface ids; the numbers inside are never read.
const InterfaceIdTag kIds[8] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}};

struct Player;

// An interface is a pointer to a pointer to its table; the table pointer sits first in a small
// struct that knows its player.
template <typename Table>
struct Face {
    const Table* table;
    Player* owner;
};
// A handle is the address of a Face's first member, so casting it back gives the Face. Putting any
// field before the table pointer would break this.
template <typename Table, typename Itf>
Player* ownerOf(Itf self) {
    return reinterpret_cast<const Face<Table>*>(self)->owner;
}

// Holds one Face per interface, each pointing back at this object, so a Player must stay at its
// address and not be copied. The output mix is one too, with bufferQueue left false.
struct Player {
    Face<SLObjectItf_> object;
    Face<SLPlayItf_> play;
    Face<SLAndroidSimpleBufferQueueItf_> queue;
    Face<SLVolumeItf_> volume;
    Face<SLSeekItf_> seek;
    Face<SLAndroidConfigurationItf_> config;
    bool bufferQueue = false;
    SLuint32 state = SL_PLAYSTATE_STOPPED;
    // A history that is never emptied, so back() is the size of the latest buffer.
    std::vector<SLuint32> enqueued;  // bytes of each buffer enqueued
    // Kept so that a test can call it and play the part of OpenSL reporting a finished buffer.
    slAndroidSimpleBufferQueueCallback queueCallback = nullptr;
    void* queueContext = nullptr;
    // Stays -1 until the configuration interface sets it, which shows a voice whose stream type
    // was never chosen.
    SLint32 stream = -1;
};

struct Driver {
    std::mutex lock;
    std::vector<Player*> players;  // every one made and not destroyed
    int made = 0, destroyed = 0;
    // The thread that created each player not fed by a buffer queue, in order of creation.
    std::vector<std::thread::id> songMadeOn;
};
// The OpenSL functions get no context of the test's, so they reach the fixture's driver through
// this pointer.
Driver* g_driver = nullptr;

SLresult realize(SLObjectItf, SLboolean) {
    return SL_RESULT_SUCCESS;
}

// Declared early because the object table needs its address, while its body needs the engine
// object defined further down.
SLresult getInterface(SLObjectItf self, const SLInterfaceID iid, void* out);

// The engine has no owner and returns early, so made and destroyed count players and the output
// mix but not the engine.
void destroy(SLObjectItf self) {
    Player* p = ownerOf<SLObjectItf_>(self);
    if (!p) {
        return;  // the engine object
    }
    std::lock_guard<std::mutex> lock(g_driver->lock);
    std::erase(g_driver->players, p);
    ++g_driver->destroyed;
    delete p;
}

// Filled by position, so the order must follow the members of the struct; the same holds for the
// tables below.
const SLObjectItf_ kObjectTable = {realize, getInterface, destroy};

// Only the state is kept. A registered play callback is dropped, so no play event ever arrives in
// these tests.
const SLPlayItf_ kPlayTable = {
    [](SLPlayItf self, SLuint32 state) -> SLresult {
        ownerOf<SLPlayItf_>(self)->state = state;
        return SL_RESULT_SUCCESS;
    },
    [](SLPlayItf self, SLuint32* state) -> SLresult {
        *state = ownerOf<SLPlayItf_>(self)->state;
        return SL_RESULT_SUCCESS;
    },
    [](SLPlayItf, slPlayCallback, void*) -> SLresult { return SL_RESULT_SUCCESS; },
    [](SLPlayItf, SLuint32) -> SLresult { return SL_RESULT_SUCCESS; },
};

const SLAndroidSimpleBufferQueueItf_ kQueueTable = {
    [](SLAndroidSimpleBufferQueueItf self, const void*, SLuint32 size) -> SLresult {
        // Notes the size in bytes and drops the data pointer, so the tests can check lengths but
        // not sample values.
        ownerOf<SLAndroidSimpleBufferQueueItf_>(self)->enqueued.push_back(size);
        return SL_RESULT_SUCCESS;
    },
    [](SLAndroidSimpleBufferQueueItf) -> SLresult { return SL_RESULT_SUCCESS; },
    [](SLAndroidSimpleBufferQueueItf self, slAndroidSimpleBufferQueueCallback callback,
       void* context) -> SLresult {
        Player* p = ownerOf<SLAndroidSimpleBufferQueueItf_>(self);
        p->queueCallback = callback;
        p->queueContext = context;
        return SL_RESULT_SUCCESS;
    },
};

const SLVolumeItf_ kVolumeTable = {
    [](SLVolumeItf, SLmillibel) -> SLresult { return SL_RESULT_SUCCESS; },
    [](SLVolumeItf, SLboolean) -> SLresult { return SL_RESULT_SUCCESS; },
    [](SLVolumeItf, SLpermille) -> SLresult { return SL_RESULT_SUCCESS; },
};

const SLSeekItf_ kSeekTable = {
    [](SLSeekItf, SLboolean, SLmillisecond, SLmillisecond) -> SLresult { return SL_RESULT_SUCCESS; },
};

// The key is not looked at: any value set is read as an SLint32 and taken for the stream type.
const SLAndroidConfigurationItf_ kConfigTable = {
    [](SLAndroidConfigurationItf self, const SLchar*, const void* value, SLuint32) -> SLresult {
        ownerOf<SLAndroidConfigurationItf_>(self)->stream = *static_cast<const SLint32*>(value);
        return SL_RESULT_SUCCESS;
    },
};

// Ties every Face to the new object before adding it to the list under the lock, so another thread
// walking the list never meets a half-wired player.
Player* newPlayer() {
    auto* p = new Player();
    p->object = {&kObjectTable, p};
    p->play = {&kPlayTable, p};
    p->queue = {&kQueueTable, p};
    p->volume = {&kVolumeTable, p};
    p->seek = {&kSeekTable, p};
    p->config = {&kConfigTable, p};
    std::lock_guard<std::mutex> lock(g_driver->lock);
    g_driver->players.push_back(p);
    ++g_driver->made;
    return p;
}

struct EngineObject {
    Face<SLObjectItf_> object;
    Face<SLEngineItf_> engine;
};
EngineObject g_engine;

const SLEngineItf_ kEngineTable = {
    [](SLEngineItf, SLObjectItf* out, SLDataSource* source, SLDataSink*, SLuint32, const SLInterfaceID*,
       const SLboolean*) -> SLresult {
        // newPlayer takes and releases the driver's lock itself. The lock below must come after
        // it, as std::mutex cannot be locked twice by one thread.
        Player* p = newPlayer();
        // Each locator struct begins with its type, so the first word tells a voice fed from
        // memory from a song player.
        p->bufferQueue = *static_cast<SLuint32*>(source->pLocator) == SL_DATALOCATOR_ANDROIDSIMPLEBUFFERQUEUE;
        if (!p->bufferQueue) {
            std::lock_guard<std::mutex> lock(g_driver->lock);
            g_driver->songMadeOn.push_back(std::this_thread::get_id());
        }
        *out = &p->object.table;
        return SL_RESULT_SUCCESS;
    },
    [](SLEngineItf, SLObjectItf* out, SLuint32, const SLInterfaceID*, const SLboolean*) -> SLresult {
        *out = &newPlayer()->object.table;  // the output mix
        return SL_RESULT_SUCCESS;
    },
};

SLresult getInterface(SLObjectItf self, const SLInterfaceID iid, void* out) {
    // Has to come first: the engine's owner is null, so the lookups below would dereference a null
    // player.
    if (self == &g_engine.object.table) {
        *static_cast<SLEngineItf*>(out) = &g_engine.engine.table;
        return SL_RESULT_SUCCESS;
    }
    Player* p = ownerOf<SLObjectItf_>(self);
    // Receives the address of a table pointer inside the player, which is exactly the form of an
    // interface handle.
    const void* face = nullptr;
    if (iid == SL_IID_PLAY) {
        face = &p->play.table;
    } else if (iid == SL_IID_ANDROIDSIMPLEBUFFERQUEUE) {
        face = &p->queue.table;
    } else if (iid == SL_IID_VOLUME) {
        face = &p->volume.table;
    } else if (iid == SL_IID_SEEK) {
        face = &p->seek.table;
    } else if (iid == SL_IID_ANDROIDCONFIGURATION) {
        face = &p->config.table;
    } else {
        return 12;  // SL_RESULT_FEATURE_UNSUPPORTED
    }
    *static_cast<const void**>(out) = face;
    return SL_RESULT_SUCCESS;
}

// Holds pointers to the tables but none to itself, so unlike a Player it can be copied into
// g_engine.
const EngineObject kEngineInit = [] {
    EngineObject e;
    e.object = {&kObjectTable, nullptr};
    e.engine = {&kEngineTable, nullptr};
    return e;
}();

// --- the stand-in decoder ------------------------------------------------------------------------

struct Decoder {
    std::mutex lock;
    std::condition_variable changed;
    bool hold = false;  // decodes wait while set
    // Counts the calls that got past the hold, refused files included.
    int decodes = 0;
    std::vector<std::thread::id> threads;
};
Decoder* g_decoder = nullptr;

}  // namespace

extern "C" {
// The header's extern declaration gives this const object external linkage; without it C++ would
// keep it private to this file.
const SLInterfaceID SL_IID_ENGINE = reinterpret_cast<SLInterfaceID>(&kIds[0]);
const SLInterfaceID SL_IID_PLAY = reinterpret_cast<SLInterfaceID>(&kIds[1]);
const SLInterfaceID SL_IID_SEEK = reinterpret_cast<SLInterfaceID>(&kIds[2]);
const SLInterfaceID SL_IID_VOLUME = reinterpret_cast<SLInterfaceID>(&kIds[3]);
const SLInterfaceID SL_IID_ANDROIDSIMPLEBUFFERQUEUE = reinterpret_cast<SLInterfaceID>(&kIds[4]);
const SLInterfaceID SL_IID_ANDROIDCONFIGURATION = reinterpret_cast<SLInterfaceID>(&kIds[5]);

SLresult slCreateEngine(SLObjectItf* engine, SLuint32, const SLEngineOption*, SLuint32, const SLInterfaceID*,
                        const SLboolean*) {
    g_engine = kEngineInit;
    *engine = &g_engine.object.table;
    return SL_RESULT_SUCCESS;
}
}

namespace eng::android {

// Plain files only in this test: nothing is under the asset root.
AssetFd openAssetFd(AAssetManager*, const std::string&) {
    return AssetFd{};
}

// 0.1 s of mono 22.05 kHz, or nothing for a file whose name says "broken".
DecodedSound decodeSound(int fd, long long, long long, size_t) {
    std::unique_lock<std::mutex> lock(g_decoder->lock);
    // Waiting releases the lock, so hold(false) can take it and wake this thread.
    g_decoder->changed.wait(lock, [] { return !g_decoder->hold; });
    // Counted before the result is returned, so a test that sees the count rise cannot yet assume
    // that the backend has stored the effect.
    ++g_decoder->decodes;
    g_decoder->threads.push_back(std::this_thread::get_id());
    g_decoder->changed.notify_all();
    char first = 0;
    DecodedSound d;
    // The first byte decides, not the name: the fixture writes "x" into broken.ogg and "OggS" into
    // the others. pread leaves the descriptor's position unchanged.
    if (::pread(fd, &first, 1, 0) == 1 && first == 'x') {
        d.error = "the decoder refused it";
        return d;
    }
    // 22050 values per second times 0.1 s is 2205.
    d.samples.assign(2205, 100);
    d.channels = 1;
    d.rate = 22050;
    return d;
}

}  // namespace eng::android

namespace {

// Waits (bounded) for the worker to reach a state: synchronisation with its thread, not timing.
bool eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

class OpenSlSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both pointers come before createOpenSlSound, which already makes the output mix and the
        // voices through g_driver.
        g_driver = &driver;
        g_decoder = &decoder;
        // The process id keeps test processes running side by side out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("opensl_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        for (const char* name : {"a.ogg", "b.ogg", "song.ogg"}) {
            std::ofstream(dir / name) << "OggS";
        }
        std::ofstream(dir / "broken.ogg") << "x";
        sound = createOpenSlSound(nullptr, "/android_asset");
        ASSERT_NE(sound, nullptr);
        // Taken before any effect is asked for, so a later rise in made means that playing created
        // a player. It includes the output mix.
        voicesAtStart = driver.made;
        _sink = addLogSink([this](const std::string& line) {
            // Lines may come from the worker while a test searches them.
            std::lock_guard<std::mutex> lock(logLock);
            logs.push_back(line);
        });
    }
    void TearDown() override {
        // The backend goes first: its worker may still log, read the files or call the driver
        // until it has been joined.
        sound.reset();
        removeLogSink(_sink);
        std::filesystem::remove_all(dir);
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    // The effect voices currently holding a buffer.
    std::vector<Player*> sounding() {
        std::lock_guard<std::mutex> lock(driver.lock);
        std::vector<Player*> out;
        for (Player* p : driver.players) {
            if (p->bufferQueue && p->state == SL_PLAYSTATE_PLAYING) {
                out.push_back(p);
            }
        }
        return out;
    }
    // Preloads `name` and returns once it is decoded and in memory (a probe play has started).
    bool preloaded(const char* name) {
        if (!sound->preloadEffect(path(name))) {
            return false;
        }
        sound->playEffect(999999, path(name), false, 1.f, 0.f, 1.f);
        const bool ready = eventually([&] { return !sounding().empty(); });
        sound->stopEffect(999999);
        return ready;
    }
    int decodes() {
        std::lock_guard<std::mutex> lock(decoder.lock);
        return decoder.decodes;
    }
    void hold(bool on) {
        std::lock_guard<std::mutex> lock(decoder.lock);
        decoder.hold = on;
        // Without this wake-up a decode already waiting would sleep on after the hold is lifted.
        decoder.changed.notify_all();
    }
    bool logged(const std::string& piece) {
        std::lock_guard<std::mutex> lock(logLock);
        for (const std::string& l : logs) {
            if (l.find(piece) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Declared ahead of sound: members are destroyed in reverse order, so the backend goes before
    // the driver and decoder it calls.
    Driver driver;
    Decoder decoder;
    std::filesystem::path dir;
    std::unique_ptr<PlatformSound> sound;
    int voicesAtStart = 0;
    std::mutex logLock;
    std::vector<std::string> logs;

private:
    int _sink = 0;
};

TEST_F(OpenSlSoundTest, EffectsAreDecodedOnceOffTheCallingThreadAndPlayedByTheVoicesMadeAtStart) {
    EXPECT_EQ(voicesAtStart, 1 + 16);  // the output mix and the voices
    for (Player* p : driver.players) {
        if (p->bufferQueue) {
            EXPECT_EQ(p->stream, SL_ANDROID_STREAM_MEDIA);
        }
    }
    EXPECT_TRUE(sound->preloadEffect(path("a.ogg")));
    // Asks for the same file a second time, and the count of 1 below shows that the repeat did not
    // decode again.
    ASSERT_TRUE(preloaded("a.ogg"));
    EXPECT_EQ(decodes(), 1);
    EXPECT_NE(decoder.threads[0], std::this_thread::get_id());
    for (uint32_t id = 1; id <= 3; ++id) {
        EXPECT_TRUE(sound->playEffect(id, path("a.ogg"), false, 1.f, 0.f, 1.f));
    }
    EXPECT_EQ(decodes(), 1);
    EXPECT_EQ(driver.made, voicesAtStart);  // playing made nothing
    const std::vector<Player*> playing = sounding();
    // The probe was stopped, so only effects 1 to 3 remain. Each buffer is 4410 samples of 2
    // bytes, 8820 in all.
    ASSERT_EQ(playing.size(), 3u);
    // 0.1 s at 22.05 kHz became 0.1 s at 44.1 kHz, 16 bits.
    EXPECT_EQ(playing[0]->enqueued.back(), 4410u * 2);
    EXPECT_TRUE(sound->isEffectPlaying(2));
    // Twice the pitch: half as many samples.
    EXPECT_TRUE(sound->playEffect(4, path("a.ogg"), false, 2.f, 0.f, 1.f));
    // All voices are searched because sounding() lists them in order of creation, not in the order
    // the effects were asked for.
    bool foundHalf = false;
    for (Player* p : sounding()) {
        foundHalf = foundHalf || p->enqueued.back() == 2205u * 2;
    }
    EXPECT_TRUE(foundHalf);
}

TEST_F(OpenSlSoundTest, APlayAskedForWhileDecodingStartsWhenTheEffectIsReady) {
    // Set before the play, so the decode cannot finish before the pending state is checked.
    hold(true);
    EXPECT_TRUE(sound->playEffect(7, path("b.ogg"), false, 1.f, 0.f, 1.f));  // never preloaded
    // A pending play already counts as playing although no voice has started.
    EXPECT_TRUE(sound->isEffectPlaying(7));
    EXPECT_TRUE(sounding().empty());
    hold(false);
    ASSERT_TRUE(eventually([&] { return sounding().size() == 1; }));
    EXPECT_TRUE(sound->isEffectPlaying(7));
    // A stopped pending play never starts.
    hold(true);
    EXPECT_TRUE(sound->playEffect(8, path("a.ogg"), false, 1.f, 0.f, 1.f));
    sound->stopEffect(8);
    EXPECT_FALSE(sound->isEffectPlaying(8));
    hold(false);
    // The first decode was b.ogg, so the second must be a.ogg, the effect whose play was stopped.
    ASSERT_TRUE(eventually([&] { return decodes() == 2; }));
    // Effect 7 still holds its voice, because a buffer here only ends when a test calls the queue
    // callback.
    sound->stopAllEffects();
    EXPECT_TRUE(sounding().empty());
}

TEST_F(OpenSlSoundTest, BusyVoicesGiveWayToTheNewestAndAFinishedOneIsFree) {
    ASSERT_TRUE(preloaded("a.ogg"));
    // One effect more than the 16 voices, so the last one has to take a voice in use.
    for (uint32_t id = 1; id <= 17; ++id) {
        ASSERT_TRUE(sound->playEffect(id, path("a.ogg"), false, 1.f, 0.f, 1.f));
    }
    EXPECT_FALSE(sound->isEffectPlaying(1));  // the oldest made room
    EXPECT_TRUE(sound->isEffectPlaying(2));
    EXPECT_TRUE(sound->isEffectPlaying(17));
    EXPECT_EQ(driver.made, voicesAtStart);
    // OpenSL's thread reports the buffer played out: that effect is over.
    Player* any = sounding().front();
    any->queueCallback(reinterpret_cast<SLAndroidSimpleBufferQueueItf>(&any->queue.table), any->queueContext);
    int stillPlaying = 0;
    for (uint32_t id = 2; id <= 17; ++id) {
        stillPlaying += sound->isEffectPlaying(id) ? 1 : 0;
    }
    // Which effect had the finished voice is not known here, so the test counts: 16 were playing
    // and one ended.
    EXPECT_EQ(stillPlaying, 15);
}

TEST_F(OpenSlSoundTest, AFileThatCannotBeDecodedOrOpenedIsSilentAndSaysWhy) {
    EXPECT_TRUE(sound->preloadEffect(path("broken.ogg")));  // it opens; decoding tells later
    ASSERT_TRUE(eventually([&] { return decodes() == 1; }));
    // A separate wait, as the decode is counted before the backend can log its failure.
    ASSERT_TRUE(eventually([&] { return logged("cannot decode the effect " + path("broken.ogg")); }));
    // The failed decode is remembered, so a later play is refused at once instead of waiting as
    // pending.
    EXPECT_FALSE(sound->playEffect(1, path("broken.ogg"), false, 1.f, 0.f, 1.f));
    // Opening fails within the call itself, so both the result and the log line are checked
    // without waiting.
    EXPECT_FALSE(sound->preloadEffect(path("missing.ogg")));
    EXPECT_TRUE(logged("cannot open the effect " + path("missing.ogg")));
    EXPECT_FALSE(sound->playEffect(2, path("missing.ogg"), false, 1.f, 0.f, 1.f));
}

TEST_F(OpenSlSoundTest, TheSongsPlayerIsMadeOnTheWorkerAndAStopMeanwhileDropsIt) {
    ASSERT_TRUE(sound->playMusic(path("song.ogg"), true));
    // True as soon as the song is asked for, whether or not the worker has made its player yet.
    EXPECT_TRUE(sound->isMusicPlaying());
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(driver.lock);
        return driver.songMadeOn.size() == 1;
    }));
    EXPECT_NE(driver.songMadeOn[0], std::this_thread::get_id());
    // Creation is recorded before the player is started, so reaching the playing state needs its
    // own wait.
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(driver.lock);
        for (Player* p : driver.players) {
            // The output mix is not a buffer queue either; requiring the playing state keeps it
            // from matching.
            if (!p->bufferQueue && p->state == SL_PLAYSTATE_PLAYING) {
                return true;
            }
        }
        return false;
    }));
    // Many songs asked for and stopped at once: none is left sounding, every player made goes.
    for (int i = 0; i < 5; ++i) {
        sound->playMusic(path("song.ogg"), true);
    }
    sound->stopMusic(true);
    EXPECT_FALSE(sound->isMusicPlaying());
    sound.reset();  // joins the worker
    // Compared only after the backend is gone, when the voices and output mix must have been
    // destroyed along with every song player.
    EXPECT_EQ(driver.made, driver.destroyed);
}

}  // namespace
