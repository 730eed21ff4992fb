// Shared fixture of the game's tests: a clean director at a fixed 60 frames a second on the built
// content (the shared sheets loaded as at start-up), a recording sound backend, a recording
// analytics client and a seeded random source.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Config/GameConfig.h"
#include "Nodes/Conveyor.h"
#include "Utils/AudioEngine.h"
#include "Utils/FlurryWrapper.h"
#include "Utils/Utils.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Random.h"
#include "engine/RecordingSound.h"
#include "engine/Scene.h"
#include "engine/SoundPlayer.h"
#include "engine/SpriteFrameCache.h"
#include "game/ProgramSetup.h"

// Keeps every analytics call for the test to read.
class RecordingAnalytics : public AnalyticsClient {
public:
    struct Call {
        std::string op;  // "init", "start", "end", "event", "endTimed"
        std::string name;
        AnalyticsParams params;
        bool timed = false;
    };
    void initialise() override { calls.push_back({"init", "", {}, false}); }
    void startSession() override { calls.push_back({"start", "", {}, false}); }
    void endSession() override { calls.push_back({"end", "", {}, false}); }
    void logEvent(const std::string& name, const AnalyticsParams& params, bool timed) override {
        calls.push_back({"event", name, params, timed});
    }
    void endTimedEvent(const std::string& name, const AnalyticsParams& params) override {
        calls.push_back({"endTimed", name, params, false});
    }
    // How many calls of `op` named `name` (any name when empty).
    int count(const std::string& op, const std::string& name = "") const {
        int n = 0;
        for (const Call& c : calls) {
            n += (c.op == op && (name.empty() || c.name == name)) ? 1 : 0;
        }
        return n;
    }
    std::vector<Call> calls;
};

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::setUpLikeTheProgram(frameSize(), safeInsets());
        auto a = std::make_unique<RecordingAnalytics>();
        analytics = a.get();
        FlurryWrapper::setClient(std::move(a));
        // Workers log too (the HTTP worker decodes the message picture).
        logSink = eng::addLogSink([this](const std::string& line) {
            static std::mutex mutex;
            std::lock_guard<std::mutex> lock(mutex);
            logLines.push_back(line);
        });
        eng::setLogToStderr(false);
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::removeLogSink(logSink);
        FlurryWrapper::setClient(nullptr);
        eng::SoundPlayer::getInstance()->reset();
        eng::unseedRandom();
        GameConfig::forgetLoaded();  // a test may have written its own toy files
    }
    // Width of the frame in pixels (and points): 960 is a 3:4 tablet; a subclass may pick 720.
    virtual float frameWidth() const { return 960.f; }
    // The frame in pixels: frameWidth() by 1280 unless a subclass picks another shape.
    virtual eng::Size frameSize() const { return eng::Size(frameWidth(), 1280.f); }
    // Unsafe margins in points (none unless a subclass pretends a cutout).
    virtual eng::Insets safeInsets() const { return {}; }

    // Steps `n` whole frames of `dt` seconds.
    static void ticks(int n, float dt = 1.f / 60) {
        for (int i = 0; i < n; ++i) {
            eng::Director::getInstance()->tick(dt);
        }
    }
    // Steps whole frames for about `seconds`.
    static void tickSeconds(float seconds) { ticks(static_cast<int>(seconds * 60.f + 0.5f)); }
    // The sound backend's record of what was played.
    static eng::RecordingSound* sound() {
        return static_cast<eng::RecordingSound*>(eng::SoundPlayer::getInstance()->getBackend());
    }
    // How many effects of `file` (as the game names it, e.g. "sounds/pick.ogg") were played.
    static int effectsPlayed(const std::string& file) {
        int n = 0;
        for (const auto& c : sound()->callsOf("playEffect")) {
            n += c.path.size() >= file.size() &&
                 c.path.compare(c.path.size() - file.size(), file.size(), file) == 0;
        }
        return n;
    }
    // Whether some log line contains `text`.
    bool logged(const std::string& text) const {
        for (const std::string& l : logLines) {
            if (l.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    RecordingAnalytics* analytics = nullptr;
    std::vector<std::string> logLines;
    int logSink = 0;
};
