// The loading screen's own work, from cold caches: making the screen (its two sheets, the song and
// the 43 effects) and its first half second, when the six sheets of the next screen load and the
// song starts. With the real sound backend (SDL_mixer on the dummy audio driver) the effects are
// decoded as on a device; with the recording one only the sheets cost. Target: at most 0.5 s in all.
// Also the main-thread cost of checking and decoding the largest message picture accepted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "AppDelegate.h"
#include "Scenes/Loading.h"
#include "SdlSound.h"
#include "Utils/AudioEngine.h"
#include "Utils/ImageDownloadHelper.h"
#include "Utils/Utils.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SoundPlayer.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using namespace eng;

namespace {

void setUpStage() {
    setLogToStderr(false);
    Director* director = Director::getInstance();
    director->reset();
    director->setFrameSize(Size(960.f, 1280.f));
    director->setDesignResolutionSize(960.f, 1280.f, ResolutionPolicy::FixedHeight);
    FileUtils::getInstance()->setResourceRoot(GAME_RESOURCES_DIR);
    FileUtils::getInstance()->setSearchResolutionsOrder({"sd"});
    Utils::designResolution = Size(960.f, 1280.f);
    Utils::setMessageHost("");  // no fetch: this is the screen's own work
}

// Nothing loaded: no frames, no textures, a new sound backend with nothing decoded.
void coldCaches(bool realSound) {
    Director::getInstance()->reset();
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    TextureCache::getInstance()->removeAllTextures();
    std::unique_ptr<PlatformSound> backend = realSound ? createSdlSound() : nullptr;
    SoundPlayer::getInstance()->setBackend(std::move(backend));
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One launch's loading work on the main thread, in manual time: making the screen, then its frames
// up to 0.5 s. `paced` runs those frames 1/60 s apart in real time as a window does (the waits are
// not counted), which gives the texture cache's worker its head start on the next screen's sheets;
// unpaced, as headless, the frames follow at once and the sheets decode on the main thread.
void BM_LoadingScreenWork(benchmark::State& state, bool realSound, bool paced) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setUpStage();
    double making = 0.0;
    double frames = 0.0;
    for (auto _ : state) {
        coldCaches(realSound);
        auto start = std::chrono::steady_clock::now();
        RefPtr<Scene> scene = Loading::createScene();
        auto* screen = static_cast<Loading*>(scene->getChildByTag(Loading::kLayerTag));
        screen->setNextResourcesToLoad(
            {AppDelegate::kStartupSheets.begin(), AppDelegate::kStartupSheets.end()});
        Director::getInstance()->runWithScene(scene);
        const double make = millisecondsSince(start);
        double busy = 0.0;
        const auto first = std::chrono::steady_clock::now();
        for (int i = 0; i < 30; ++i) {  // to 0.5 s: the next screen's sheets and the song
            if (paced) {
                std::this_thread::sleep_until(first + std::chrono::microseconds(1000000 * i / 60));
            }
            const auto tick = std::chrono::steady_clock::now();
            Director::getInstance()->tick(1.f / 60);
            busy += millisecondsSince(tick);
        }
        benchmark::DoNotOptimize(SpriteFrameCache::getInstance()->getSpriteFrameCount());
        state.SetIterationTime((make + busy) / 1000.0);
        making += make;
        frames += busy;
        scene = nullptr;
        Director::getInstance()->reset();
        TextureCache::getInstance()->waitForQuit();  // no decode of this launch runs into the next
    }
    // Where the time goes: making the screen (its own sheets and every sound), and its frames to
    // 0.5 s (the next screen's six sheets, the song's start).
    state.counters["make_ms"] = benchmark::Counter(making, benchmark::Counter::kAvgIterations);
    state.counters["frames_ms"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    coldCaches(false);
}

// A picture of the largest size accepted, drawn like a poster (gradients and a little grain) so that
// it stays under the body cap.
std::vector<uint8_t> largestMessage() {
    const int side = ImageDownloadHelper::kMaxSide;
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
    seedRandom(7);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const size_t x = (i / 4) % side, y = (i / 4) / side;
        rgba[i] = static_cast<uint8_t>(x / 8);
        rgba[i + 1] = static_cast<uint8_t>(y / 8);
        rgba[i + 2] = static_cast<uint8_t>((x / 64 + y / 64) % 2 ? 200 : 40 + (random32() % 64 == 0 ? 1 : 0));
        rgba[i + 3] = 255;
    }
    unseedRandom();
    return Image::encodePNG(rgba.data(), side, side);
}

void BM_MessagePictureCheckAndDecode(benchmark::State& state) {
    setLogToStderr(false);
    const std::vector<uint8_t> bytes = largestMessage();
    std::string why;
    if (!ImageDownloadHelper::checkPicture(bytes.data(), bytes.size(), why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        std::string reason;
        Image image;
        const bool ok = ImageDownloadHelper::checkPicture(bytes.data(), bytes.size(), reason) &&
                        image.initWithImageData(bytes.data(), bytes.size(), "bench");
        benchmark::DoNotOptimize(ok);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

}  // namespace

BENCHMARK_CAPTURE(BM_LoadingScreenWork, window, true, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_LoadingScreenWork, headless, true, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_LoadingScreenWork, headless_sheets_only, false, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_MessagePictureCheckAndDecode)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
