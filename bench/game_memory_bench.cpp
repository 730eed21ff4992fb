// Memory over a whole game, headless: the program's own start in-process (its services, its frame,
// its delegate, its seed and step), a whole-game touch script replayed one frame at a time, as the
// program replays it. bench/memory.sh writes the script (with the in-process player) and also
// measures the program itself; run this alone with --script=FILE.
//
// Targets: textures resident at any moment at most 64 MB (the texture cache's high-water mark: the
// pixels of every texture held by the engine or a drawing backend; its budget keeps to 60 MiB), and the
// process's peak resident set at most 150 MB. Counters: peak_textures_MB, the screen it was reached on
// (peak_screen, an index into the table printed to stderr), peak_rss_MB, and the resident set before the
// first screen (start_rss_MB: the program, its libraries and its services). The table gives, for each screen
// in the order they came, the most textures while it ran and when it gave way, and the most resident set, all
// in MiB.
//
//   game_memory_bench --script=FILE [--resources=DIR] [--size=WxH] [--seed=N]
#include <benchmark/benchmark.h>
#include <cxxabi.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "BenchmarkMain.h"
#include "HeadlessFrame.h"
#include "ProgramStart.h"
#include "SdlWindow.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/InputQueue.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/TextureCache.h"
#include "engine/TouchScript.h"
#include "engine/platform/PlatformWindow.h"

using namespace eng;

namespace {

struct Options {
    std::string script;
    std::string resources = GAME_RESOURCES_DIR;
    int width = 720;
    int height = 1280;
    uint32_t seed = 1;
};

Options gOptions;

constexpr double kMB = 1024.0 * 1024.0;

// The resident set now, from the kernel's own account.
double residentMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atof(line.c_str() + 6) / 1024.0;  // kB
        }
    }
    return 0.0;
}

double peakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kB
}

// The class of the running screen (the layer the scene holds first), or the scene's own.
std::string screenName() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) {
        return "-";
    }
    const Node* shown = scene->getChildren().empty() ? scene : scene->getChildren().front().get();
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*shown).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(*shown).name();
    std::free(name);
    return out;
}

struct ScreenMemory {
    std::string name;
    double texturesMB = 0;  // the most while it ran
    double lastMB = 0;      // when it gave way: what it left behind shows here
    double rssMB = 0;
};

bool readScript(std::vector<ScriptedTouch>& touches, std::string& error) {
    std::ifstream in(gOptions.script, std::ios::binary);
    if (!in) {
        error = "cannot read the touch script " + gOptions.script;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!parseTouchScript(text.str(), 1.0 / 60.0, touches, error)) {
        error = gOptions.script + " " + error;
        return false;
    }
    return true;
}

// The script's "# quit-at T" line, or its last touch and a second.
double quitTime(const TouchScriptPlayer& script) {
    std::ifstream in(gOptions.script);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# quit-at ", 0) == 0) {
            return std::atof(line.c_str() + 10);
        }
    }
    return script.endTime() + 1.0;
}

void BM_WholeGame(benchmark::State& state) {
    std::vector<ScriptedTouch> touches;
    std::string error;
    if (gOptions.script.empty()) {
        state.SkipWithError("no --script=FILE (bench/memory.sh writes one)");
        return;
    }
    if (!readScript(touches, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "game_memory_bench_data";
    setLogToStderr(false);  // the game's lines would bury the table
    std::vector<ScreenMemory> screens;
    size_t peakScreen = 0;
    double startRss = 0;
    for (auto _ : state) {
        bench::startServicesLikeTheProgram(gOptions.resources, data, gOptions.seed);
        TouchScriptPlayer script(touches);
        const double end = quitTime(script);
        {
            std::unique_ptr<ApplicationDelegate> app = createApplicationDelegate();
            auto frame = HeadlessFrame::create(gOptions.width, gOptions.height);
            Director* director = Director::getInstance();
            TextureCache* textures = TextureCache::getInstance();
            startRss = residentMB();
            textures->resetPeakResidentBytes();
            if (!frame || !app->applicationDidFinishLaunching()) {
                state.SkipWithError("the game did not start");
                break;
            }
            const double step = 1.0 / 60.0;
            size_t peakSeen = 0;
            for (uint64_t frames = 0;; ++frames) {
                const double now = static_cast<double>(frames) * step;
                if (now >= end - 1e-9) {
                    break;
                }
                script.playUntil(now, [director](const ScriptedTouch& t) {
                    static constexpr InputEvent::Type kTypes[] = {
                        InputEvent::Type::Down, InputEvent::Type::Move, InputEvent::Type::Up,
                        InputEvent::Type::Cancel};
                    director->getInputQueue()->push(kTypes[static_cast<int>(t.phase)], t.location);
                });
                director->tick(static_cast<float>(step));
                const std::string name = screenName();
                if (screens.empty() || screens.back().name != name) {
                    screens.push_back({name, 0, 0, 0});
                }
                ScreenMemory& now_ = screens.back();
                now_.lastMB = textures->getResidentBytes() / kMB;
                now_.texturesMB = std::max(now_.texturesMB, now_.lastMB);
                // Reading the kernel's account every frame would cost more than the frame itself.
                if (frames % 30 == 0 || textures->getPeakResidentBytes() > peakSeen) {
                    now_.rssMB = std::max(now_.rssMB, residentMB());
                }
                if (textures->getPeakResidentBytes() > peakSeen) {
                    peakSeen = textures->getPeakResidentBytes();
                    peakScreen = screens.size() - 1;
                }
            }
            state.counters["peak_textures_MB"] = textures->getPeakResidentBytes() / kMB;
            director->reset();
        }
        HttpClient::getInstance()->shutdown();
        TextureCache::getInstance()->waitForQuit();
    }
    setLogToStderr(true);
    state.counters["peak_screen"] = static_cast<double>(peakScreen);
    state.counters["peak_rss_MB"] = peakResidentMB();
    state.counters["start_rss_MB"] = startRss;
    std::fprintf(stderr, "%4s  %-26s %9s %9s %8s\n", "#", "screen", "textures", "at end", "RSS");
    for (size_t i = 0; i < screens.size(); ++i) {
        std::fprintf(stderr, "%4zu  %-26s %9.1f %9.1f %8.1f%s\n", i, screens[i].name.c_str(),
                     screens[i].texturesMB, screens[i].lastMB, screens[i].rssMB,
                     i == peakScreen ? "  <- texture peak" : "");
    }
    Settings::getInstance()->flush();  // its writer must not find the folder gone
    std::filesystem::remove_all(data);
}

// One whole game is the measurement; repeating it would only show the same peaks.
BENCHMARK(BM_WholeGame)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* key) -> const char* {
            const std::string k = std::string(key) + "=";
            return a.rfind(k, 0) == 0 ? argv[i] + k.size() : nullptr;
        };
        if (const char* v = value("--script")) {
            gOptions.script = v;
        } else if (const char* v = value("--resources")) {
            gOptions.resources = v;
        } else if (const char* v = value("--size")) {
            if (std::sscanf(v, "%dx%d", &gOptions.width, &gOptions.height) != 2 || gOptions.width <= 0 ||
                gOptions.height <= 0) {
                std::fprintf(stderr, "game_memory_bench: --size=%s is not WxH\n", v);
                return 2;
            }
        } else if (const char* v = value("--seed")) {
            gOptions.seed = static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
        } else {
            rest.push_back(argv[i]);
        }
    }
    return bench::runBenchmarks(std::move(rest));
}
