// The audio service (switches, the music notification, the timed fade-out) and the analytics
// wrapper, read through the recording sound backend and the recording analytics client.
#include "GameTest.h"

#include <fstream>
#include <string>
#include <vector>

using namespace eng;

namespace {

// The toy names in the content's list, read here apart from the build's reading of it.
std::vector<std::string> toysListed() {
    // The failure is non-fatal because a fatal gtest assertion can't be used in a function that
    // returns a value. If the file doesn't open, the loop below reads nothing and the list comes
    // back empty.
    std::ifstream in(GAME_TOY_LIST_FILE);
    EXPECT_TRUE(in) << GAME_TOY_LIST_FILE;
    std::vector<std::string> toys;
    std::string line;
    while (std::getline(in, line)) {
        // Trailing blanks go first, with the \r of a CRLF line end. On a blank line the search
        // gives npos, and npos + 1 wraps to 0, so the whole line is erased. "  ball \r" becomes "
        // ball" here and "ball" on the next line.
        line.erase(line.find_last_not_of(" \t\r") + 1);
        line.erase(0, line.find_first_not_of(" \t"));
        // Tested after the trimming, so an indented # line is skipped as well.
        if (!line.empty() && line[0] != '#') {
            toys.push_back(line);
        }
    }
    return toys;
}

const char* const kEffect = "sounds/pick.ogg";
// The song, read when used: kBackgroundMusicFilename lives in another file's static set-up.
const char* song() {
    // The pointer belongs to the global string and holds only while that string is unchanged.
    return kBackgroundMusicFilename.c_str();
}

class AudioTest : public GameTest {
protected:
    void TearDown() override {
        // Some tests register observers that capture their own locals by reference. Those locals
        // are gone once the test body returns, so the observers are dropped before the base
        // tear-down can post anything to them.
        NotificationCenter::getInstance()->removeEverything();
        GameTest::TearDown();
    }
    static AudioEngine* audio() { return AudioEngine::getInstance(); }
    // Read from the player rather than from AudioEngine, so the fade tests see the volume that was
    // passed on.
    static float musicVolume() { return SoundPlayer::getInstance()->getBackgroundMusicVolume(); }
    static size_t callCount(const std::string& op) { return sound()->callsOf(op).size(); }
    // The song playing at 0.33, as the loading and home screens start it.
    static void startSong() {
        // The last argument is the force flag. With false the song starts only if the music switch
        // is on, so a test that turns music off has to call this first.
        audio()->playBackgroundMusic(song(), true, false);
        audio()->setBackgroundMusicVolume(kBackgroundMusicVolume);
        ASSERT_TRUE(audio()->isBackgroundMusicPlaying());
    }
};

}  // namespace

TEST_F(AudioTest, SharedConstants) {
    // Vectors compare element by element, so the order of the names counts as well as the names
    // themselves.
    EXPECT_EQ(kLevelNames, toysListed());
    EXPECT_EQ(kBackgroundMusicFilename, "sounds/christmas_song.mp3");
    EXPECT_FLOAT_EQ(kBackgroundMusicVolume, 0.33f);
    EXPECT_STREQ(AudioEngine::kMusicStateToggledNotification, "kMusicStateToggledNotification");
}

// A launch on an empty store (the first one, or one after the data was cleared).
TEST_F(AudioTest, AFirstLaunchStartsWithEverySwitchOn) {
    // All three go off first, so that a true at the end can't be left over from before. The store
    // is cleared after these calls, so nothing they may have put there can be read back by
    // restoreSwitches().
    audio()->setEffectsOn(false);
    audio()->setMusicOn(false);
    audio()->setVoiceOn(false);
    Settings::getInstance()->clear();
    audio()->reset();
    audio()->restoreSwitches();
    EXPECT_TRUE(audio()->isEffectsOn());
    EXPECT_TRUE(audio()->isMusicOn());
    EXPECT_TRUE(audio()->isVoiceOn());
}

// ------------------------------------------------------------------------------------- effects

TEST_F(AudioTest, EffectsHandEveryValueToThePlayer) {
    // The three numbers differ, so two arguments swapped on the way to the player would fail a
    // check below.
    const uint32_t id = audio()->playEffect(kEffect, true, 1.5f, -0.5f, 0.25f);
    EXPECT_NE(id, 0u);
    const auto played = sound()->callsOf("playEffect");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].id, id);
    EXPECT_TRUE(played[0].ok) << played[0].path;
    EXPECT_TRUE(played[0].loop);
    EXPECT_FLOAT_EQ(played[0].pitch, 1.5f);
    EXPECT_FLOAT_EQ(played[0].pan, -0.5f);
    EXPECT_FLOAT_EQ(played[0].gain, 0.25f);
    EXPECT_EQ(effectsPlayed(kEffect), 1);

    audio()->stopEffect(id);
    const auto stopped = sound()->callsOf("stopEffect");
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].id, id);
}

TEST_F(AudioTest, EffectsOffPlayNothingAndReturnZero) {
    audio()->setEffectsOn(false);
    EXPECT_EQ(audio()->playEffect(kEffect, false, 1.f, 0.f, 1.f), 0u);
    EXPECT_EQ(callCount("playEffect"), 0u);
    // Callers stop only ids that are not 0; a stray 0 must not reach the player either.
    audio()->stopEffect(0);
    EXPECT_EQ(callCount("stopEffect"), 0u);

    audio()->setEffectsOn(true);
    // A few frames pass so that an effect held back while the switch was off would have time to
    // show up.
    ticks(5);
    EXPECT_EQ(callCount("playEffect"), 0u) << "switching effects on replayed something";
    EXPECT_NE(audio()->playEffect(kEffect, false, 1.f, 0.f, 1.f), 0u);
    EXPECT_EQ(callCount("playEffect"), 1u);
}

TEST_F(AudioTest, SwitchingEffectsOffLeavesAPlayingEffectAlone) {
    // Looped, so the effect doesn't end by itself and the last check depends on the switch alone.
    const uint32_t id = audio()->playEffect(kEffect, true, 1.f, 0.f, 1.f);
    audio()->setEffectsOn(false);
    EXPECT_EQ(callCount("stopEffect"), 0u);
    EXPECT_EQ(callCount("stopAllEffects"), 0u);
    EXPECT_TRUE(SoundPlayer::getInstance()->isEffectPlaying(id));
}

// --------------------------------------------------------------------------------------- music

TEST_F(AudioTest, MusicOffPlaysTheSongOnlyWhenForced) {
    audio()->setMusicOn(false);
    audio()->playBackgroundMusic(song(), true, false);
    EXPECT_EQ(callCount("playMusic"), 0u);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());

    audio()->playBackgroundMusic(song(), true, true);
    const auto played = sound()->callsOf("playMusic");
    // The count is 1 and not 2: only the forced call reached the player.
    ASSERT_EQ(played.size(), 1u);
    EXPECT_TRUE(played[0].loop);
    EXPECT_TRUE(played[0].ok) << played[0].path;
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, MusicOnPlaysWithTheGivenLoopFlag) {
    // The other tests start the song with loop true; false here shows that the flag is passed
    // through and not fixed.
    audio()->playBackgroundMusic(song(), false, false);
    const auto played = sound()->callsOf("playMusic");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_FALSE(played[0].loop);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, StoppingTheSongKeepsItsData) {
    startSong();
    audio()->stopBackgroundMusic();
    const auto stopped = sound()->callsOf("stopMusic");
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].value, 0.f) << "the song's data was released";
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, SetMusicOnPostsTheSwitchBoxEveryTime) {
    std::vector<bool> posted;
    std::vector<Ref*> objects;
    NotificationCenter::getInstance()->addObserver(
        nullptr, AudioEngine::kMusicStateToggledNotification, [&](Ref* object) {
            // The cast gives null for a null object as well as for one of another type. The
            // assertion then leaves only this callback, and the shorter lists make the checks
            // below fail.
            auto* box = dynamic_cast<BoolBox*>(object);
            ASSERT_NE(box, nullptr) << "the notification's object is not a bool box";
            posted.push_back(box->getValue());
            objects.push_back(object);
        });
    startSong();
    // Drops the calls made by startSong(), so that the empty list checked at the end speaks for
    // the switch alone.
    sound()->clearCalls();

    audio()->setMusicOn(false);
    EXPECT_EQ(posted, std::vector<bool>{false});
    audio()->setMusicOn(false);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(posted, (std::vector<bool>{false, false}));
    audio()->setMusicOn(true);
    EXPECT_EQ(posted, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(audio()->isMusicOn());
    ASSERT_EQ(objects.size(), 3u);
    // The first and third posts carry the same box, although one said false and the other true. A
    // listener must therefore read the value during the callback and not keep the pointer to read
    // later.
    EXPECT_EQ(objects[0], objects[2]);

    // The switch itself neither stops nor starts the song: the screens that listen do.
    EXPECT_TRUE(sound()->calls().empty());
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, EffectsAndVoiceSwitchesPostNothing) {
    int posts = 0;
    NotificationCenter::getInstance()->addObserver(nullptr, AudioEngine::kMusicStateToggledNotification,
                                                   [&](Ref*) { ++posts; });
    audio()->setEffectsOn(false);
    audio()->setVoiceOn(false);
    EXPECT_EQ(posts, 0);
    EXPECT_FALSE(audio()->isVoiceOn());
}

// ---------------------------------------------------------------------------------------- fade

TEST_F(AudioTest, AOneSecondFadeIsAtHalfAfterHalfASecondAndStopsTheSongAtTheEnd) {
    startSong();
    audio()->fadeOutBackgroundMusic(1.f);
    // At 60 frames a second, 15 frames are a quarter of the fade, so three quarters of 0.33 are
    // left. After 59 frames in all, one sixtieth is left, 0.0055. The 1e-4 tolerance is far below
    // that one-frame step, so a fade one frame early or late fails.
    ticks(15);
    EXPECT_NEAR(musicVolume(), 0.33f * 0.75f, 1e-4f);
    ticks(15);
    EXPECT_NEAR(musicVolume(), 0.165f, 1e-4f);
    ticks(29);
    EXPECT_NEAR(musicVolume(), 0.33f / 60.f, 1e-4f);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());

    // Leaves only the last frame's calls to look at. Exactly two are expected, so that frame must
    // not send a volume of 0 before it stops the song.
    sound()->clearCalls();
    ticks(1);  // the 60th frame ends the second
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    // The volume goes back to 1 and not to the 0.33 the song had, so whoever starts the next song
    // sets its volume again, as startSong() does.
    EXPECT_FLOAT_EQ(musicVolume(), 1.f);
    EXPECT_FALSE(audio()->isFading());
    // Stopped first, then back to full volume for the next song; the data stays loaded.
    const auto& calls = sound()->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, "stopMusic");
    EXPECT_EQ(calls[0].value, 0.f);
    EXPECT_EQ(calls[1].op, "setMusicVolume");
    EXPECT_FLOAT_EQ(calls[1].value, 1.f);

    // Finished: later frames leave the volume alone.
    audio()->setBackgroundMusicVolume(0.5f);
    // 0.5 is neither the song's volume nor the one set at the end of the fade, so any late write
    // would show.
    ticks(30);
    EXPECT_FLOAT_EQ(musicVolume(), 0.5f);
}

TEST_F(AudioTest, AFadeLowersTheVolumeInAStraightLine) {
    startSong();
    audio()->fadeOutBackgroundMusic(2.f);
    float last = musicVolume();
    // Stops at frame 119: the 120th ends the fade and puts the volume back to 1, which would break
    // the falling order. At frame 60 the formula gives 0.33 - 0.165 = 0.165.
    for (int frame = 1; frame < 120; ++frame) {
        ticks(1);
        const float expected = 0.33f - 0.33f * static_cast<float>(frame) / 120.f;
        ASSERT_NEAR(musicVolume(), expected, 1e-4f) << "frame " << frame;
        ASSERT_LT(musicVolume(), last);
        last = musicVolume();
    }
}

TEST_F(AudioTest, ARestartedFadeStartsOverFromTheLoweredVolume) {
    startSong();
    audio()->fadeOutBackgroundMusic(1.f);
    ticks(30);
    ASSERT_NEAR(musicVolume(), 0.165f, 1e-4f);

    audio()->fadeOutBackgroundMusic(1.f);
    // Half of a new one-second fade from 0.165 leaves 0.0825. Starting again from 0.33 would leave
    // 0.165 here.
    ticks(30);
    // One registration: a second one would count the time twice and be at 0 (and stopped) by now.
    EXPECT_NEAR(musicVolume(), 0.0825f, 1e-4f);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    ticks(30);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(musicVolume(), 1.f);
    // The fade that was replaced must not add a stop of its own.
    EXPECT_EQ(callCount("stopMusic"), 1u);
}

TEST_F(AudioTest, AZeroLengthFadeStopsOnTheNextFrame) {
    startSong();
    audio()->fadeOutBackgroundMusic(0.f);
    // Even with no length, the stop comes from the frame step and not from inside the call.
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    ticks(1);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(musicVolume(), 1.f);
}

// ------------------------------------------------------------------------------------ analytics

TEST_F(AudioTest, AnalyticsCallsReachTheClientUnchanged) {
    // Gives the single pair "Level" and "4", as the table below expects.
    const AnalyticsParams level = Utils::logParamsWithLevelNumber(4);
    FlurryWrapper::initialise();
    FlurryWrapper::startSession();
    FlurryWrapper::logEventParams("Sound Menu", level);
    FlurryWrapper::logEventParamsTimed("Task 1", level);
    FlurryWrapper::endEventParams("Task 1", {{"Level", "4"}, {"Steps", "3"}});
    FlurryWrapper::logEventParams("Empty", {});
    FlurryWrapper::endSession();

    struct Expected {
        const char* op;
        const char* name;
        AnalyticsParams params;
        bool timed;
    };
    // One row for each call above, in the same order. Only the event logged as timed has the flag
    // set; the call that ends it has its own op. An event with no parameters is still reported.
    const Expected expected[] = {
        {"init", "", {}, false},
        {"start", "", {}, false},
        {"event", "Sound Menu", {{"Level", "4"}}, false},
        {"event", "Task 1", {{"Level", "4"}}, true},
        {"endTimed", "Task 1", {{"Level", "4"}, {"Steps", "3"}}, false},
        {"event", "Empty", {}, false},
        {"end", "", {}, false},
    };
    // Fatal, because the loop indexes both lists by the same i.
    ASSERT_EQ(analytics->calls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const RecordingAnalytics::Call& c = analytics->calls[i];
        EXPECT_EQ(c.op, expected[i].op) << i;
        EXPECT_EQ(c.name, expected[i].name) << i;
        EXPECT_EQ(c.params, expected[i].params) << i;
        EXPECT_EQ(c.timed, expected[i].timed) << i;
    }
}

TEST_F(AudioTest, AnalyticsWithoutAClientGoNowhere) {
    // With no client set, each call below has only to return; apart from the null check, the test
    // passes by reaching its end.
    FlurryWrapper::setClient(nullptr);
    EXPECT_EQ(FlurryWrapper::getClient(), nullptr);
    FlurryWrapper::initialise();
    FlurryWrapper::startSession();
    FlurryWrapper::logEventParams("Sound Menu", {});
    FlurryWrapper::logEventParamsTimed("Task 1", {});
    FlurryWrapper::endEventParams("Task 1", {});
    FlurryWrapper::endSession();
}
