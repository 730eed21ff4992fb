/*
 * Drives the SoundPlayer singleton through a real SDL sound backend, normally on SDL's dummy audio
 * driver, and judges the outcome by playing state and log lines because nothing can be heard. The
 * fixture gives each test a scratch directory holding a generated tone, a fresh backend, and a log
 * sink that gathers messages into a vector. Tests that expect success end by requiring that vector
 * to be empty, while failure tests clear it before an attempt and expect exactly one message after
 * it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SdlSound.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SoundPlayer.h"

using namespace eng;

namespace {

const std::string kFixtures = std::string(GAME_FIXTURES_DIR) + "/services/";

// A mono 16-bit wav of a 440 Hz tone.
void writeWav(const std::string& path, int sampleRate, float seconds) {
    // The fraction is dropped: 22050 Hz for 2 seconds gives 44100 frames, or 88200 data bytes.
    // Zero seconds gives a valid header with no samples, which the too-short sound case relies on.
    auto frames = static_cast<uint32_t>(sampleRate * seconds);
    std::vector<int16_t> samples(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        samples[i] = static_cast<int16_t>(8000 * std::sin(2.0 * 3.14159265 * 440.0 * i / sampleRate));
    }
    auto put32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    uint32_t dataBytes = frames * 2;
    o.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make 36, plus the samples.
    put32(o, 36 + dataBytes);
    o.write("WAVEfmt ", 8);
    put32(o, 16);
    put16(o, 1);  // PCM
    put16(o, 1);  // mono
    put32(o, static_cast<uint32_t>(sampleRate));
    // Bytes per second, at one 2-byte sample per frame: 22050 Hz gives 44100.
    put32(o, static_cast<uint32_t>(sampleRate * 2));
    put16(o, 2);
    put16(o, 16);
    o.write("data", 4);
    put32(o, dataBytes);
    o.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

class SdlSoundTest : public ::testing::Test {
protected:
    // The final 0 keeps a driver already set in the environment. This has to run before SetUp
    // opens the device.
    static void SetUpTestSuite() { ::setenv("SDL_AUDIODRIVER", "dummy", 0); }
    void SetUp() override {
        Director::getInstance()->reset();
        // The process id keeps test processes running at the same time out of each other's files.
        _dir = std::filesystem::temp_directory_path() / ("sdl_sound_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dir);
        writeWav((_dir / "tone.wav").string(), 22050, 2.f);
        auto backend = createSdlSound();
        ASSERT_TRUE(backend) << "the dummy audio driver should always open";
        player()->setBackend(std::move(backend));
        setLogToStderr(false);
        // Added after the backend is in place, so _logged holds only what the test itself causes.
        _sink = addLogSink([this](const std::string& l) { _logged.push_back(l); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it must go before the fixture is destroyed.
        removeLogSink(_sink);
        setLogToStderr(true);
        player()->reset();  // closes the device
        std::filesystem::remove_all(_dir);
    }
    static SoundPlayer* player() { return SoundPlayer::getInstance(); }
    std::string tmp(const char* name) const { return (_dir / name).string(); }

    std::filesystem::path _dir;
    std::vector<std::string> _logged;
    int _sink = 0;
};

TEST_F(SdlSoundTest, PlaysAndStopsEffectsFromWavAndOgg) {
    struct Case {
        std::string file;
        float pitch, pan, gain;
    };
    const Case cases[] = {
        {tmp("tone.wav"), 1.f, 0.f, 1.f},
        {tmp("tone.wav"), 1.5f, -1.f, 0.5f},  // resampled, hard left
        {tmp("tone.wav"), 0.5f, 0.7f, 0.2f},
        {kFixtures + "tone.ogg", 1.f, 0.f, 1.f},
    };
    std::vector<uint32_t> ids;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " at pitch " + std::to_string(c.pitch));
        // Looping keeps the voices alive until the checks below; played once at pitch 1.5, the
        // 2-second tone would end after about 1.3 seconds.
        uint32_t id = player()->playEffect(c.file, true, c.pitch, c.pan, c.gain);
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(player()->isEffectPlaying(id));
        ids.push_back(id);
    }
    player()->stopEffect(ids[0]);
    EXPECT_FALSE(player()->isEffectPlaying(ids[0]));
    EXPECT_TRUE(player()->isEffectPlaying(ids[1])) << "stopping one voice leaves the others";
    player()->stopAllEffects();
    for (uint32_t id : ids) {
        EXPECT_FALSE(player()->isEffectPlaying(id));
    }
    player()->unloadEffect(tmp("tone.wav"));
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty vector.
    EXPECT_TRUE(_logged.empty()) << _logged.front();
}

TEST_F(SdlSoundTest, PlaysMusicFromMp3AndOgg) {
    for (const char* song : {"song.mp3", "song.ogg"}) {
        SCOPED_TRACE(song);
        player()->preloadBackgroundMusic(kFixtures + song);
        player()->playBackgroundMusic(kFixtures + song, true);
        player()->setBackgroundMusicVolume(0.33f);
        EXPECT_TRUE(player()->isBackgroundMusicPlaying());
        player()->pauseAll();
        player()->resumeAll();
        player()->stopBackgroundMusic();
        EXPECT_FALSE(player()->isBackgroundMusicPlaying());
    }
    EXPECT_TRUE(_logged.empty()) << _logged.front();
}

TEST_F(SdlSoundTest, MissingOrBrokenFilesAreLoggedAndSilent) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // player opens it.
    std::ofstream(tmp("broken.wav")) << "not a sound";
    for (const std::string& f : {tmp("missing.ogg"), tmp("broken.wav")}) {
        SCOPED_TRACE(f);
        _logged.clear();
        uint32_t id = player()->playEffect(f);
        // A failed effect still gets a nonzero id, so only isEffectPlaying tells whether it
        // started.
        EXPECT_NE(id, 0u);
        EXPECT_FALSE(player()->isEffectPlaying(id));
        ASSERT_EQ(_logged.size(), 1u);
        EXPECT_NE(_logged[0].find(f), std::string::npos) << _logged[0];
    }
    _logged.clear();
    player()->playBackgroundMusic(tmp("missing.mp3"), true);
    EXPECT_FALSE(player()->isBackgroundMusicPlaying());
    ASSERT_EQ(_logged.size(), 1u);
    EXPECT_NE(_logged[0].find("missing.mp3"), std::string::npos);
}

}  // namespace

namespace {

// The log names what went wrong: busy voices only when every voice is busy, the mixer's own reason
// otherwise, and a FIFO in a sound's place is passed over at once instead of waiting for a writer.
TEST_F(SdlSoundTest, FailuresNameTheirRealReason) {
    ASSERT_EQ(::mkfifo(tmp("fifo.wav").c_str(), 0644), 0);
    _logged.clear();
    EXPECT_FALSE(player()->isEffectPlaying(player()->playEffect(tmp("fifo.wav"))));
    ASSERT_EQ(_logged.size(), 1u);
    EXPECT_NE(_logged[0].find("fifo.wav"), std::string::npos) << _logged[0];

    // A sound shorter than one frame of the device loads but cannot be played.
    writeWav(tmp("tiny.wav"), 8000, 0.f);
    _logged.clear();
    EXPECT_FALSE(player()->isEffectPlaying(player()->playEffect(tmp("tiny.wav"))));
    ASSERT_EQ(_logged.size(), 1u);
    EXPECT_NE(_logged[0].find("cannot play the effect"), std::string::npos) << _logged[0];

    std::vector<uint32_t> looping;
    // Starts looping tones until one is refused, so the last id belongs to the refused attempt.
    // The cap of 64 ends the loop if none is, and the assertion after it then fails.
    for (int i = 0; i < 64 && (looping.empty() || player()->isEffectPlaying(looping.back())); ++i) {
        // Clearing before each attempt leaves only the refused one's message to count.
        _logged.clear();
        looping.push_back(player()->playEffect(tmp("tone.wav"), true));
    }
    ASSERT_FALSE(player()->isEffectPlaying(looping.back())) << "every voice should be taken";
    ASSERT_EQ(_logged.size(), 1u);
    EXPECT_NE(_logged[0].find("no free voice"), std::string::npos) << _logged[0];
    player()->stopAllEffects();
}

}  // namespace
