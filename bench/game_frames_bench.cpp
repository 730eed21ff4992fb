// The busiest frame of every screen over a whole game: the program's own start in-process (its
// services, its delegate, its seed and its 1/60 s step) and the program's autoplay playing the game
// from the loading screen until all eight toys are done. A frame is what the program's loop does:
// Director::tick (input, actions, updates, timers, and whatever a callback builds or loads on the
// way) plus the draw submission: the traversal building the frame's quads and handing them to the
// SDL renderer, which draws them into a 9 x 16 software target (a phone's shape, so no bars), small
// enough to keep rasterising out of the figures, and uploads textures ahead under its budget. While
// the texture worker decodes, frames come no faster than 60 a second, as in play.
//
// The game replays exactly (same seed, same player; each run in a fresh child process, as the game
// keeps class-wide state between screens), so frame i does the same work in every run: each frame's
// cost is its fastest over the runs (--runs=N, default 3), which keeps the noise of a busy machine out. A
// frame counts for the screen running when it began; a cross-fade counts as "from>to". Printed per screen, in
// the order the screens came: frames, the costliest frame (tick and draw parts), the 99th percentile and the
// median; then the slowest frame of each screen change, and how often each picture was decoded.
// Counters: busiest_ms, p99_ms and change_ms over the whole game, decodes and decodes_again, and
// drawn_before_up: pictures drawn before they were up (so finished in one frame), most of any run.
//
//   game_frames_bench [--runs=N] [--resources=DIR]
#include <benchmark/benchmark.h>
#include <cxxabi.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Autoplay.h"
#include "BenchmarkMain.h"
#include "HeadlessFrame.h"
#include "ProgramStart.h"
#include "Renderer.h"
#include "SdlWindow.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/TextureCache.h"
#include "engine/Transition.h"
#include "engine/platform/PlatformWindow.h"

using namespace eng;

namespace {

struct Options {
    int runs = 3;
    std::string resources = GAME_RESOURCES_DIR;
};
Options gOptions;

constexpr uint32_t kSeed = 1;
constexpr int kWidth = 720;
constexpr int kHeight = 1280;

std::string className(const Node* node) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(*node).name();
    std::free(name);
    return out;
}

// The class of a scene's screen (the layer it holds first), or the scene's own; task 4 with the
// night sky over it is the celebration.
std::string screenOf(const Scene* scene) {
    if (!scene) {
        return "-";
    }
    const Node* screen = scene->getChildren().empty() ? scene : scene->getChildren().front().get();
    for (const RefPtr<Node>& child : screen->getChildren()) {
        if (className(child.get()) == "TransitionLayer") {
            return "Celebration";
        }
    }
    return className(screen);
}

std::string runningScreen() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (auto* t = dynamic_cast<TransitionScene*>(scene)) {
        return screenOf(t->getOutScene()) + ">" + screenOf(t->getInScene());
    }
    return screenOf(scene);
}

struct Frame {
    std::string screen;
    std::string next;  // the screen running after the tick, when it changed ("-" otherwise)
    double tick = 0;   // seconds
    double draw = 0;
};

using DecodeCounts = std::map<std::string, size_t>;

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// One whole game under autoplay; its frames, or empty when the game did not finish.
std::vector<Frame> playWholeGame(SDL_Renderer* sdl, DecodeCounts& decodes, size_t& drawnBeforeUp,
                                 std::string& error) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "game_frames_bench_data";
    bench::startServicesLikeTheProgram(gOptions.resources, data, kSeed);

    std::vector<Frame> frames;
    frames.reserve(60 * 1000);
    int status = 1;
    {
        std::unique_ptr<ApplicationDelegate> app = createApplicationDelegate();
        auto window = HeadlessFrame::create(kWidth, kHeight);
        Renderer renderer(sdl);
        const FrameLayout layout = computeFrameLayout(9, 16);
        Director* director = Director::getInstance();
        if (!window || !app->applicationDidFinishLaunching()) {
            error = "the game did not start";
            return {};
        }
        const double step = 1.0 / 60.0;
        auto frame = [&]() -> bool {
            Frame f;
            f.screen = runningScreen();
            const Clock::time_point start = Clock::now();
            director->tick(static_cast<float>(step));
            const Clock::time_point ticked = Clock::now();
            std::string after = runningScreen();
            f.next = after != f.screen ? std::move(after) : "-";
            renderer.beginFrame(layout);
            director->drawScene(renderer);
            renderer.endFrame();
            f.tick = seconds(ticked - start);
            f.draw = seconds(Clock::now() - ticked);
            frames.push_back(std::move(f));
            // While the texture worker decodes, frames come at the display's pace, so that it has the
            // time it has in play (as fast as the machine goes, a screen would be gone before it).
            if (TextureCache::getInstance()->getPendingAsyncCount() > 0) {
                std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
            }
            return true;
        };
        play::AutoplayOptions options;
        options.seed = kSeed;
        status = play::Autoplay(options, frame, step, *app).run();
        director->reset();
        drawnBeforeUp = renderer.getDrawnBeforeUp();
        for (const auto& [path, count] : TextureCache::getInstance()->getDecodeCounts()) {
            decodes[std::filesystem::path(path).filename().string()] = count;
        }
    }
    HttpClient::getInstance()->shutdown();
    TextureCache::getInstance()->waitForQuit();
    Settings::getInstance()->flush();  // its writer must not find the folder gone
    std::filesystem::remove_all(data);
    if (status != 0) {
        error = "the autoplay did not finish the game";
        return {};
    }
    return frames;
}

// One whole game in a child process, its frames passed back through a file.
std::vector<Frame> playInChild(DecodeCounts& decodes, size_t& drawnBeforeUp, std::string& error) {
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("game_frames_bench." + std::to_string(getpid()));
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 9, 16, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* sdl = surface ? Renderer::createForSurface(surface) : nullptr;
        std::string why;
        DecodeCounts counts;
        size_t early = 0;
        std::vector<Frame> frames = sdl ? playWholeGame(sdl, counts, early, why) : std::vector<Frame>{};
        std::ofstream file(out, std::ios::binary);
        file << counts.size() << '\n';
        for (const auto& [name, count] : counts) {
            file << name << ' ' << count << '\n';
        }
        file << early << '\n';
        for (const Frame& f : frames) {
            file << f.screen << ' ' << f.next << ' ' << f.tick << ' ' << f.draw << '\n';
        }
        file.close();
        std::_Exit(frames.empty() || !file ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "the whole game did not finish in its child process";
        std::filesystem::remove(out);
        return {};
    }
    std::vector<Frame> frames;
    std::ifstream file(out);
    size_t files = 0;
    file >> files;
    decodes.clear();
    for (size_t i = 0; i < files; ++i) {
        std::string name;
        size_t count = 0;
        file >> name >> count;
        decodes[name] = count;
    }
    file >> drawnBeforeUp;
    Frame f;
    while (file >> f.screen >> f.next >> f.tick >> f.draw) {
        frames.push_back(f);
    }
    std::filesystem::remove(out);
    return frames;
}

struct ScreenCost {
    std::string name;
    std::vector<double> costs;  // tick + draw of each frame
    Frame busiest;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

void BM_WholeGameFrames(benchmark::State& state) {
    setLogToStderr(false);  // the game's lines would bury the table
    std::vector<Frame> fastest;
    DecodeCounts decodes;
    size_t drawnBeforeUp = 0;
    std::string error;
    for (auto _ : state) {
        size_t early = 0;
        std::vector<Frame> frames = playInChild(decodes, early, error);
        drawnBeforeUp = std::max(drawnBeforeUp, early);
        if (frames.empty()) {
            break;
        }
        if (fastest.empty()) {
            fastest = std::move(frames);
            continue;
        }
        if (frames.size() != fastest.size()) {
            error = "two runs of the game took different numbers of frames";
            break;
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            if (frames[i].screen != fastest[i].screen || frames[i].next != fastest[i].next) {
                error = "two runs of the game went through different screens";
                break;
            }
            if (frames[i].tick + frames[i].draw < fastest[i].tick + fastest[i].draw) {
                fastest[i] = frames[i];
            }
        }
    }
    setLogToStderr(true);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }

    std::vector<ScreenCost> screens;
    std::map<std::string, size_t> index;
    std::vector<double> all;
    for (const Frame& f : fastest) {
        auto [it, fresh] = index.try_emplace(f.screen, screens.size());
        if (fresh) {
            screens.push_back({f.screen, {}, f});
        }
        ScreenCost& s = screens[it->second];
        const double cost = f.tick + f.draw;
        if (cost > s.busiest.tick + s.busiest.draw) {
            s.busiest = f;
        }
        s.costs.push_back(cost);
        all.push_back(cost);
    }
    std::fprintf(stderr, "%-26s %7s %10s %9s %9s %9s %9s\n", "screen", "frames", "busiest", "tick", "draw",
                 "p99", "median");
    for (const ScreenCost& s : screens) {
        std::fprintf(stderr, "%-26s %7zu %8.3fms %7.3fms %7.3fms %7.3fms %7.3fms\n", s.name.c_str(),
                     s.costs.size(), (s.busiest.tick + s.busiest.draw) * 1e3, s.busiest.tick * 1e3,
                     s.busiest.draw * 1e3, percentile(s.costs, 0.99) * 1e3, percentile(s.costs, 0.5) * 1e3);
    }
    // The frames in which the screen changed (a cut, or a cross-fade starting or ending).
    std::map<std::string, Frame> changes;
    for (const Frame& f : fastest) {
        if (f.next == "-") {
            continue;
        }
        Frame& c = changes[f.screen + " -> " + f.next];
        if (f.tick + f.draw > c.tick + c.draw || c.screen.empty()) {
            c = f;
        }
    }
    std::fprintf(stderr, "\n%-44s %10s %9s %9s\n", "screen change (slowest)", "frame", "tick", "draw");
    double busiestChange = 0;
    for (const auto& [name, c] : changes) {
        busiestChange = std::max(busiestChange, c.tick + c.draw);
        std::fprintf(stderr, "%-44s %8.3fms %7.3fms %7.3fms\n", name.c_str(), (c.tick + c.draw) * 1e3,
                     c.tick * 1e3, c.draw * 1e3);
    }
    size_t decodeTotal = 0;
    size_t decodedTwice = 0;
    std::fprintf(stderr, "\n%-26s %7s\n", "picture decoded", "times");
    for (const auto& [name, count] : decodes) {
        decodeTotal += count;
        decodedTwice += count > 1 ? count - 1 : 0;
        std::fprintf(stderr, "%-26s %7zu%s\n", name.c_str(), count, count > 1 ? "  (again)" : "");
    }
    state.counters["decodes"] = static_cast<double>(decodeTotal);
    state.counters["decodes_again"] = static_cast<double>(decodedTwice);
    state.counters["drawn_before_up"] = static_cast<double>(drawnBeforeUp);
    state.counters["change_ms"] = busiestChange * 1e3;
    state.counters["frames"] = static_cast<double>(fastest.size());
    state.counters["busiest_ms"] = *std::max_element(all.begin(), all.end()) * 1e3;
    state.counters["p99_ms"] = percentile(all, 0.99) * 1e3;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--runs=", 0) == 0) {
            gOptions.runs = std::max(1, std::atoi(argv[i] + 7));
        } else if (a.rfind("--resources=", 0) == 0) {
            gOptions.resources = argv[i] + 12;
        } else {
            rest.push_back(argv[i]);
        }
    }
    // Each iteration is one whole game; the runs are compared frame by frame.
    benchmark::RegisterBenchmark("BM_WholeGameFrames", BM_WholeGameFrames)
        ->Iterations(gOptions.runs)
        ->Unit(benchmark::kSecond);
    return bench::runBenchmarks(std::move(rest));
}
