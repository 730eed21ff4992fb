// The autoplay's own ends, on a screen no player knows: a game that never makes way is logged as
// stuck and answered with status 1, and the program's loop can stop the play at any frame (status 0).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Autoplay.h"
#include "FrameClock.h"
#include "TouchWriter.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/platform/PlatformWindow.h"

namespace {

using namespace eng;

// Runs the autoplay over an empty scene and checks how it ends: status 1 when the screen never
// changes, status 0 when the frame callback returns false. The fixture resets the Director before
// and after each test and collects log lines through a sink. The callbacks tick the Director
// themselves, so play time passes by frames and not by the clock.
class NoGame : public ApplicationDelegate {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class AutoplayEnds : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        Director::getInstance()->runWithScene(Scene::create());
        // The sink holds this fixture's pointer, so TearDown has to remove it before the fixture
        // and its lines are destroyed.
        sink = addLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        removeLogSink(sink);
        Director::getInstance()->reset();
    }
    int run(const std::function<bool()>& frame) { return play::Autoplay({}, frame, 1.0 / 60, app).run(); }
    std::string autoplayLines() const {
        std::string said;
        for (const std::string& line : lines) {
            // rfind from position 0 can match at the start alone, which makes it a prefix test.
            said += line.rfind("autoplay:", 0) == 0 ? line + "\n" : "";
        }
        return said;
    }

    NoGame app;
    int sink = 0;
    std::vector<std::string> lines;
};

TEST_F(AutoplayEnds, AScreenThatNeverMakesWayIsStuck) {
    int frames = 0;
    EXPECT_EQ(run([&] {
                  ++frames;
                  Director::getInstance()->tick(1.f / 60);
                  return true;
              }),
              1);
    EXPECT_NE(autoplayLines().find("autoplay: the whole game: stuck on "), std::string::npos)
        << autoplayLines();
    // 600 s at 60 frames a second is 36000 frames; the tolerance of 60 allows one second of play
    // either way.
    EXPECT_NEAR(frames, 600 * 60, 60) << "the limit is 600 s of play";
}

TEST_F(AutoplayEnds, TheProgramMayStopItAtAnyFrame) {
    int frames = 0;
    EXPECT_EQ(run([&] {
                  Director::getInstance()->tick(1.f / 60);
                  // Calls 1 to 99 return true and the 100th returns false, so a count of exactly
                  // 100 shows that no frame runs after the refusal.
                  return ++frames < 100;
              }),
              0);
    EXPECT_EQ(frames, 100);
    EXPECT_NE(autoplayLines().find("autoplay: stopped by the program"), std::string::npos) << autoplayLines();
}

// The touch writer keeps the first finger's touches as script lines only when asked (a replay test
// asks); a long monkey round keeps nothing.
TEST_F(AutoplayEnds, TheTouchWriterKeepsTheScriptOnlyWhenAsked) {
    int frames = 0;
    play::FrameClock clock(
        [&] {
            ++frames;
            Director::getInstance()->tick(1.f / 60);
            return true;
        },
        1.0 / 60);
    play::TouchWriter plain(clock);
    play::TouchWriter keeping(clock, true);
    for (int i = 0; i < 3; ++i) {
        plain.touch(eng::ScriptedPhase::Down, {10, 10}, "a tap");
        keeping.touch(eng::ScriptedPhase::Down, {10, 10}, "a tap");
        clock.tick();
    }
    EXPECT_TRUE(plain.scriptLines().empty());
    EXPECT_EQ(keeping.scriptLines(),
              "0.0000 down 10.00 10.00\n0.0083 down 10.00 10.00\n0.0250 down 10.00 10.00\n");
}

}  // namespace
