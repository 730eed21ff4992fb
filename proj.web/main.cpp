// The game in a browser. The page (index.html) turns its address's parameters into the program's
// options, mounts the browser's storage at /data and the packed assets at /Resources, then starts
// this; the browser's animation frames drive the game from then on.
#include <emscripten.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GameStart.h"
#include "ProgramOptions.h"
#include "ServicesStart.h"
#include "WebHost.h"
#include "WebHttp.h"
#include "WebSound.h"
#include "autoplay/Autoplay.h"
#include "engine/Director.h"
#include "engine/EventLogFile.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/SoundPlayer.h"

namespace {

using namespace eng;

struct WebOptions {
    web::Pace pace = web::Pace::RealTime;
    std::vector<double> shots;
};

// Takes the browser's own options out of `args` (--pace real|fixed|fast, --shot T), leaving the
// program's. False with `error` set when one of them is wrong.
bool takeWebOptions(std::vector<std::string>& args, WebOptions& out, std::string& error) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a != "--pace" && a != "--shot") {
            rest.push_back(a);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        const std::string& v = args[++i];
        if (a == "--pace") {
            if (v == "real") {
                out.pace = web::Pace::RealTime;
            } else if (v == "fixed") {
                out.pace = web::Pace::Fixed;
            } else if (v == "fast") {
                out.pace = web::Pace::Fast;
            } else {
                error = "--pace takes real, fixed or fast, not '" + v + "'";
                return false;
            }
        } else {
            double t = 0.0;
            if (!eng::parseNumber(v, t) || t < 0.0 || t > 1e6) {
                error = "--shot takes seconds from 0, not '" + v + "'";
                return false;
            }
            out.shots.push_back(t);
        }
    }
    args.swap(rest);
    return true;
}

// clang-format off
EM_JS(void, web_report_error, (const char* message), {
    const text = UTF8ToString(message);
    console.error("toyworkshop: " + text);
    const page = (window.toyworkshop = window.toyworkshop || {});
    page.error = text;
    if (page.onError) page.onError(text);
});
// clang-format on

// clang-format off
EM_JS(void, web_report_started, (), {
    const page = (window.toyworkshop = window.toyworkshop || {});
    page.started = performance.now();
    if (page.onStarted) page.onStarted();
});
// clang-format on

// clang-format off
EM_JS(void, web_report_autoplay, (int status, double seconds), {
    const page = (window.toyworkshop = window.toyworkshop || {});
    page.autoplay = { status: status, seconds: seconds };
    document.documentElement.dataset.autoplay = status === 0 ? "finished" : "failed";
});
// clang-format on

// The fast pace's autoplay draws (and lets the page take its events) this often: seldom, since a
// software-rendered page may take longer to show a picture than the game takes to play a second.
constexpr double kFastDrawMs = 250.0;

int runAutoplay(const ProgramOptions& o, const WebOptions& w, ApplicationDelegate& app) {
    play::AutoplayOptions a;
    a.level = o.game.level;
    a.task = o.game.task;
    a.seed = o.launch.seed;
    a.monkeyEvents = o.monkeyEvents;
    a.headless = false;  // a hidden page comes back, as a minimised window does
    double lastDraw = emscripten_get_now();
    const bool fast = w.pace == web::Pace::Fast;
    auto frame = [&]() -> bool {
        const double now = emscripten_get_now();
        const bool drawNow = !fast || now - lastDraw >= kFastDrawMs;
        web::stepFrame(drawNow);
        if (drawNow) {
            lastDraw = now;
            web::waitForAnimationFrame();
        }
        return true;
    };
    return play::Autoplay(a, frame, web::fixedStep(), app).run();
}

}  // namespace

// The page reads a stored value with this (the launch counters, for a check that they survive a visit).
extern "C" EMSCRIPTEN_KEEPALIVE int web_setting(const char* key) {
    return key ? Settings::getInstance()->getIntegerForKey(key, 0) : 0;
}

int main(int argc, char** argv) {
    web::routeLogToConsole();
    std::vector<std::string> args(argv + 1, argv + argc);
    WebOptions web;
    ProgramOptions options;
    std::string error;
    if (!takeWebOptions(args, web, error) || !parseProgramOptions(args, options, error)) {
        web_report_error(error.c_str());
        return 2;
    }
    if (!options.eventLog.empty() && !openEventLogFile(options.eventLog)) {
        web_report_error(("cannot write the event log " + options.eventLog).c_str());
        return 2;
    }
    options.launch.headless = false;
    options.launch.resourceDir = "/Resources";
    options.launch.dataDir = "/data";
    startProgramServices(options.launch);
    setGameStart(options.game);
    web::installWebSound();
    HttpClient::getInstance()->setTransport(web::createWebHttp());
    HttpClient::getInstance()->setAllowPlainHttp(options.launch.allowPlainHttp);

    // Never destroyed: the page runs until it is closed.
    static std::unique_ptr<ApplicationDelegate> app = createApplicationDelegate();
    if (!app || !web::startHost("#canvas", *app)) {
        web_report_error("the game cannot draw in this browser (no WebGL)");
        return 1;
    }
    if (!app->applicationDidFinishLaunching()) {
        web_report_error("the game did not start");
        return 1;
    }
    web_report_started();
    const bool autoplay = options.autoplay || options.monkeyEvents > 0;
    if (autoplay) {
        // The autoplay steps the game by the fixed step, as it does in a window.
        web::setPace(web.pace == web::Pace::Fast ? web::Pace::Fast : web::Pace::Fixed, web.shots);
        const int status = runAutoplay(options, web, *app);
        web_report_autoplay(status, web::simulatedSeconds());
        web::setPace(web::Pace::RealTime, {});
    } else {
        web::setPace(web.pace, web.shots);
    }
    web::runBrowserLoop();
    return 0;
}
