// The desktop program: plays the game side it was linked with in a window, or headless with touch
// scripts, screenshots and an event log (see USAGE.md).
#include <SDL.h>

#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CurlHttp.h"
#include "GameStart.h"
#include "HeadlessFrame.h"
#include "ProgramOptions.h"
#include "SdlSound.h"
#include "SdlWindow.h"
#include "ServicesStart.h"
#include "WindowSystemGuard.h"
#include "autoplay/Autoplay.h"
#include "engine/Director.h"
#include "engine/EventLogFile.h"
#include "engine/FrameStep.h"
#include "engine/HttpClient.h"
#include "engine/InputQueue.h"
#include "engine/Log.h"
#include "engine/SoundPlayer.h"
#include "engine/TextureCache.h"
#include "engine/TouchScript.h"
#include "engine/platform/PlatformWindow.h"

namespace {

using namespace eng;

// The name the home screen's headline shows.
constexpr const char* kTitle = "Toy Factory";

// SIGTERM or SIGINT asks the frame loop to end after the frame it is in, so the program shuts down
// as after a closed window (status 0) instead of dying mid-frame.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int) {
    stopRequested = 1;
}

// Installed before SDL starts: SDL then leaves these two signals to us.
void installStopHandlers() {
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Whether the loop should end now, saying why once.
bool askedToStop() {
    static bool said = false;
    if (stopRequested && !said) {
        said = true;
        log("toyworkshop: asked to stop; ending");
    }
    return stopRequested != 0;
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "toyworkshop: %s\nTry 'toyworkshop --help'.\n", message.c_str());
    return 2;
}

void injectTouch(ScriptedPhase phase, const Vec2& at) {
    static constexpr InputEvent::Type kTypes[] = {InputEvent::Type::Down, InputEvent::Type::Move,
                                                  InputEvent::Type::Up, InputEvent::Type::Cancel};
    Director::getInstance()->getInputQueue()->push(kTypes[static_cast<int>(phase)], at);
}

std::string defaultResourceDir() {
    std::string dir;
    if (char* base = SDL_GetBasePath()) {
        dir = std::string(base) + "Resources";
        SDL_free(base);
    }
    return dir.empty() ? "Resources" : dir;
}

std::string defaultDataDir() {
    std::string dir;
    if (char* pref = SDL_GetPrefPath(nullptr, "toyworkshop")) {
        dir = pref;
        SDL_free(pref);
    }
    return dir.empty() ? "." : dir;
}

void setUpServices(LaunchOptions& launch) {
    if (launch.resourceDir.empty()) {
        launch.resourceDir = defaultResourceDir();
    }
    if (launch.dataDir.empty()) {
        launch.dataDir = defaultDataDir();
    }
    startProgramServices(launch);
    // Headless runs keep the recording sound backend: the event log shows what would have played.
    if (!launch.headless) {
        if (auto sound = createSdlSound()) {
            SoundPlayer::getInstance()->setBackend(std::move(sound));
        }
    }
    HttpClient::getInstance()->setTransport(createCurlHttp());
    HttpClient::getInstance()->setAllowPlainHttp(launch.allowPlainHttp);
}

// No worker thread may outlive the program's scenes.
void shutDownServices() {
    HttpClient::getInstance()->shutdown();
    TextureCache::getInstance()->waitForQuit();
}

double frameStep() {
    const double interval = Director::getInstance()->getAnimationInterval();
    return interval > 0 ? interval : 1.0 / 60.0;
}

// Once, at the first frame: the time since the process began (the kernel's start time, in its 10 ms
// ticks) and the monotonic clock, from which a launcher can time the start precisely.
void logFirstFrame() {
    static bool logged = false;
    if (logged) {
        return;
    }
    logged = true;
    timespec boot{}, mono{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    clock_gettime(CLOCK_MONOTONIC, &mono);
    unsigned long long startTicks = 0;
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Field 22, counted after the command name's closing parenthesis (the name may hold spaces).
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    fields >> startTicks;
    const double sinceStart =
        boot.tv_sec + boot.tv_nsec * 1e-9 - static_cast<double>(startTicks) / sysconf(_SC_CLK_TCK);
    // Straight to stderr: a wall-clock figure in the event log would keep two runs from matching.
    std::fprintf(stderr, "first frame: %.0f ms after the process started (monotonic %.6f s)\n",
                 sinceStart * 1000.0, mono.tv_sec + mono.tv_nsec * 1e-9);
}

void playScriptUntil(TouchScriptPlayer& script, double now) {
    script.playUntil(now, [](const ScriptedTouch& t) {
        recordScriptedTouch(t);
        injectTouch(t.phase, t.location);
    });
}

// The autoplay (and the monkey) inside the program's frame loop; its status.
int runAutoplay(const ProgramOptions& o, const std::function<bool()>& frame, ApplicationDelegate& app) {
    play::AutoplayOptions a;
    a.level = o.game.level;
    a.task = o.game.task;
    a.seed = o.launch.seed;
    a.monkeyEvents = o.monkeyEvents;
    a.headless = o.launch.headless;
    return play::Autoplay(a, frame, frameStep(), app).run();
}

// Headless: a fixed step, as fast as the machine goes; frames are drawn only for screenshots.
int runHeadless(const ProgramOptions& o, TouchScriptPlayer& script, ApplicationDelegate& app) {
    auto surface = HeadlessFrame::create(o.width, o.height);
    if (!surface) {
        return 1;
    }
    const double step = frameStep();
    if (!app.applicationDidFinishLaunching()) {
        log("toyworkshop: the game did not start");
        return 1;
    }
    double end = o.quitAt;
    if (end < 0 && !o.autoplay) {
        end = o.screenshots.empty() ? 0.0 : o.screenshots.back().time;
        end = std::max(end, script.endTime());
        if (o.screenshots.empty() && script.finished()) {
            end = 10.0;
        }
    }
    size_t nextShot = 0;
    uint64_t frames = 0;  // frames the game ticked in; a game in the background stands still
    int failures = 0;
    // One frame: screenshots due, the quit time, scripted touches, the tick. False at the end.
    auto frame = [&]() -> bool {
        const double now = static_cast<double>(frames) * step;
        while (nextShot < o.screenshots.size() && o.screenshots[nextShot].time <= now + 1e-9) {
            if (!surface->saveScreenshot(o.screenshots[nextShot].file)) {
                ++failures;
            }
            ++nextShot;
        }
        if ((end >= 0 && now >= end - 1e-9) || askedToStop()) {
            return false;
        }
        playScriptUntil(script, now);
        if (runFrame({static_cast<float>(step), FrameDraw::Never}, nullptr).ticked) {
            ++frames;
        }
        logFirstFrame();  // headless shows nothing: its first frame is the first one the game ticked
        return true;
    };
    int status = 0;
    if (o.autoplay) {
        status = runAutoplay(o, frame, app);
    } else {
        while (frame()) {
        }
    }
    return status != 0 ? status : failures == 0 ? 0 : 1;
}

int runWindowed(const ProgramOptions& o, TouchScriptPlayer& script, ApplicationDelegate& app) {
    SdlWindow::Callbacks callbacks;
    callbacks.background = [&app] { app.applicationDidEnterBackground(); };
    callbacks.foreground = [&app] { app.applicationWillEnterForeground(); };
    installWindowSystemGuard([] { closeEventLogFile(); });
    auto window = SdlWindow::create(kTitle, o.width, o.height, std::move(callbacks));
    if (!window) {
        return 1;
    }
    Director* director = Director::getInstance();
    if (!app.applicationDidFinishLaunching()) {
        log("toyworkshop: the game did not start");
        return 1;
    }
    size_t nextShot = 0;
    // One frame at the display's pace. Simulated time drives scripts, screenshots and the quit time in a
    // window too, so a script behaves the same here as headless.
    auto frame = [&]() -> bool {
        if (!window->processEvents() || windowSystemLostTheWindow() || askedToStop()) {
            return false;
        }
        const double step = frameStep();
        const double now = director->getTotalTime();
        while (nextShot < o.screenshots.size() && o.screenshots[nextShot].time <= now + 1e-9) {
            window->saveScreenshot(o.screenshots[nextShot++].file);
        }
        if (o.quitAt >= 0 && now >= o.quitAt - 1e-9) {
            return false;
        }
        playScriptUntil(script, now);
        // A still scene is not drawn: the window keeps showing the last frame and the loop only sleeps
        // until the next one is due.
        runFrame({static_cast<float>(step), FrameDraw::WhenChanged}, [&] {
            window->drawFrame();
            logFirstFrame();
        });
        window->waitForNextFrame(step);
        return true;
    };
    if (o.autoplay) {
        return runAutoplay(o, frame, app);
    }
    while (frame()) {
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    useProgramMemoryPolicy();
    std::vector<std::string> args(argv + 1, argv + argc);
    ProgramOptions options;
    std::string error;
    if (!parseProgramOptions(args, options, error)) {
        return usageError(error);
    }
    if (options.help) {
        std::fputs(programUsage().c_str(), stdout);
        return 0;
    }

    TouchScriptPlayer script;
    if (!options.touchScript.empty()) {
        std::vector<ScriptedTouch> touches;
        if (!readTouchScriptFile(options.touchScript, Director::getInstance()->getAnimationInterval(),
                                 touches, error)) {
            return usageError("touch script " + options.touchScript + " " + error);
        }
        script = TouchScriptPlayer(std::move(touches));
    }
    if (!options.eventLog.empty() && !openEventLogFile(options.eventLog)) {
        return usageError("cannot write the event log " + options.eventLog);
    }

    installStopHandlers();
    setUpServices(options.launch);
    setGameStart(options.game);
    int status = 0;
    {
        std::unique_ptr<ApplicationDelegate> app = createApplicationDelegate();
        status =
            options.launch.headless ? runHeadless(options, script, *app) : runWindowed(options, script, *app);
        Director::getInstance()->reset();  // scenes go before the game side and the log
    }
    shutDownServices();
    closeEventLogFile();
    SDL_Quit();
    return status;
}
