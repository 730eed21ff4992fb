/*
 * Drives the shared sound player against a backend that records calls instead of being listened
 * to, and checks ids, playing state, music volume, event lines and the handling of missing files.
 * A call goes from the player to the recorder with its path resolved into the fixtures folder,
 * while the event writer and log sink copy their lines into the fixture. Player and Director are
 * singletons, so setup resets both, and teardown detaches the callbacks before the fixture goes
 * away.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/EventLog.h"
#include "engine/Log.h"
#include "engine/RecordingSound.h"
#include "engine/SoundPlayer.h"

using namespace eng;

namespace {

const std::string kFixtures = std::string(GAME_FIXTURES_DIR) + "/services/";

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Puts the clock back to zero, so a test that ticks 0.5 finds its calls stamped 0.5
        // whatever ran before.
        Director::getInstance()->reset();
        player()->reset();
        player()->setPathResolver([](const std::string& f) { return kFixtures + f; });
        EventLog::setWriter([this](const std::string& line) { _events.push_back(line); });
        setLogToStderr(false);
        _sink = addLogSink([this](const std::string& line) { _logged.push_back(line); });
    }
    void TearDown() override {
        // The writer and the sink hold this, so both are taken off before the fixture dies. Doing
        // it ahead of the player's reset also keeps lines that the reset might cause out of the
        // vectors.
        EventLog::setWriter({});
        removeLogSink(_sink);
        setLogToStderr(true);
        player()->setPathResolver({});
        player()->reset();
    }
    static SoundPlayer* player() { return SoundPlayer::getInstance(); }
    // The cast is unchecked and holds only while the player's backend is a RecordingSound.
    static RecordingSound* recorder() { return static_cast<RecordingSound*>(player()->getBackend()); }

    std::vector<std::string> _events;
    std::vector<std::string> _logged;
    int _sink = 0;
};

TEST_F(SoundTest, EffectsGetUniqueNonZeroIdsAndReachTheBackendResolved) {
    Director::getInstance()->tick(0.5f);
    uint32_t a = player()->playEffect("tone.ogg");
    uint32_t b = player()->playEffect("tone.ogg", true, 1.5f, -0.25f, 0.5f);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);

    auto plays = recorder()->callsOf("playEffect");
    // Stops the test here on a wrong count, since the lines below index plays[1]. Two is right
    // only if setup cleared the calls of earlier tests.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1].path, kFixtures + "tone.ogg");
    EXPECT_TRUE(plays[1].loop);
    EXPECT_EQ(plays[1].pitch, 1.5f);
    EXPECT_EQ(plays[1].pan, -0.25f);
    EXPECT_EQ(plays[1].gain, 0.5f);
    EXPECT_EQ(plays[1].id, b);
    EXPECT_DOUBLE_EQ(plays[1].t, 0.5);

    EXPECT_TRUE(player()->isEffectPlaying(b));
    // Stopping one id must leave the other play of the same file running, so effects are tracked
    // by id and not by file name.
    player()->stopEffect(b);
    EXPECT_FALSE(player()->isEffectPlaying(b));
    EXPECT_TRUE(player()->isEffectPlaying(a));
    player()->stopEffect(0);  // "nothing was played": ignored
    player()->stopAllEffects();
    EXPECT_FALSE(player()->isEffectPlaying(a));
}

TEST_F(SoundTest, EveryPlayAndStopWritesAnEventLine) {
    uint32_t id = player()->playEffect("tone.ogg", false, 1.f, 0.f, 0.5f);
    player()->stopEffect(id);
    player()->playBackgroundMusic("song.mp3", true);
    player()->setBackgroundMusicVolume(0.33f);
    player()->logMusicFade(1.f);
    player()->stopBackgroundMusic();

    const std::string idText = std::to_string(id);
    // The fragments begin at the type field, leaving out whatever precedes it in a line. File
    // names appear as the caller gave them, not resolved, and 0.33f has to be printed as 0.33
    // without the float's extra digits.
    const std::vector<std::string> expected = {
        R"("type":"sound","file":"tone.ogg","loop":false,"pitch":1,"pan":0,"gain":0.5,"id":)" + idText + "}",
        R"("type":"sound","op":"stop","file":"tone.ogg","id":)" + idText + "}",
        R"("type":"music","op":"play","file":"song.mp3","value":1})",
        R"("type":"music","op":"volume","file":"song.mp3","value":0.33})",
        R"("type":"music","op":"fade","file":"song.mp3","value":1})",
        R"("type":"music","op":"stop","file":"song.mp3","value":0})",
    };
    // Equal sizes show that the six calls wrote one line apiece; comparing by index then checks
    // their order.
    ASSERT_EQ(_events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NE(_events[i].find(expected[i]), std::string::npos)
            << _events[i] << "\nwanted " << expected[i];
    }
}

TEST_F(SoundTest, MusicChannelStateAndVolume) {
    EXPECT_FALSE(player()->isBackgroundMusicPlaying());
    player()->preloadBackgroundMusic("song.ogg");
    player()->playBackgroundMusic("song.ogg", true);
    EXPECT_TRUE(player()->isBackgroundMusicPlaying());
    player()->pauseBackgroundMusic();
    EXPECT_TRUE(player()->isBackgroundMusicPlaying()) << "paused still counts as playing";
    player()->resumeBackgroundMusic();
    player()->stopBackgroundMusic();
    EXPECT_FALSE(player()->isBackgroundMusicPlaying());

    player()->setBackgroundMusicVolume(2.f);
    // Volume is clamped to the range 0 to 1: 2 becomes 1, and -1 becomes 0. The backend must
    // receive the clamped number too, not the one passed in.
    EXPECT_EQ(player()->getBackgroundMusicVolume(), 1.f);
    player()->setBackgroundMusicVolume(-1.f);
    EXPECT_EQ(player()->getBackgroundMusicVolume(), 0.f);
    EXPECT_EQ(recorder()->callsOf("setMusicVolume").back().value, 0.f);
}

TEST_F(SoundTest, AMissingFileIsLoggedPlaysNothingAndKeepsTheIdContract) {
    uint32_t id = player()->playEffect("no_such_effect.ogg");
    // The id stays non-zero even though nothing plays, so callers can keep it and stop it later
    // without a special case.
    EXPECT_NE(id, 0u);
    EXPECT_FALSE(player()->isEffectPlaying(id));
    player()->stopEffect(id);  // harmless
    player()->playBackgroundMusic("no_such_song.mp3", true);
    EXPECT_FALSE(player()->isBackgroundMusicPlaying());

    // One line for each missing file; stopping the dead id adds none.
    ASSERT_EQ(_logged.size(), 2u);
    EXPECT_NE(_logged[0].find(kFixtures + "no_such_effect.ogg"), std::string::npos) << _logged[0];
    EXPECT_NE(_logged[1].find("no_such_song.mp3"), std::string::npos) << _logged[1];
}

TEST_F(SoundTest, IdsStayUniqueOverManyPlays) {
    // x.ogg need not exist: with the file check off, the plays are not treated as missing files.
    recorder()->setCheckFiles(false);
    std::set<uint32_t> ids;
    for (int i = 0; i < 1000; ++i) {
        ids.insert(player()->playEffect("x.ogg"));
    }
    // A set drops duplicates, so a single repeated id would leave fewer than 1000.
    EXPECT_EQ(ids.size(), 1000u);
    EXPECT_EQ(ids.count(0), 0u);
}

// A long headless run keeps a bounded window: the latest calls only, and one-shot effects that end
// once newer ones took the voices, while a looping effect plays until it is stopped.
TEST_F(SoundTest, TheRecorderKeepsABoundedWindowOverALongRun) {
    EventLog::setWriter({});  // a million lines are not what this is about
    const uint32_t loop = player()->playEffect("tone.ogg", true);
    const uint32_t first = player()->playEffect("tone.ogg");
    // Together with first, these make exactly kVoices one-shots, so first still plays. With 4
    // voices, that is first and three more; the next play is the fifth and ends first. The looping
    // effect takes no place in this count.
    for (size_t i = 0; i < RecordingSound::kVoices - 1; ++i) {
        player()->playEffect("tone.ogg");
    }
    EXPECT_TRUE(player()->isEffectPlaying(first));
    player()->playEffect("tone.ogg");
    EXPECT_FALSE(player()->isEffectPlaying(first)) << "the oldest one-shot gave its voice up";
    // Twice the window is enough to push out the call that started the loop. That the loop still
    // counts as playing afterwards shows that playing state does not depend on the recorded calls.
    for (size_t i = 0; i < RecordingSound::kWindow * 2; ++i) {
        player()->playEffect("tone.ogg");
    }
    EXPECT_EQ(recorder()->calls().size(), RecordingSound::kWindow);
    EXPECT_EQ(recorder()->calls().back().op, "playEffect");
    EXPECT_TRUE(player()->isEffectPlaying(loop));
    player()->stopEffect(loop);
    EXPECT_FALSE(player()->isEffectPlaying(loop));
}

}  // namespace
