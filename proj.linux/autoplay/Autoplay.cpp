/*
 * Runs one automatic playthrough and turns its outcome into an exit status. run() puts a frame
 * clock over the program's frame callback, lets a touch writer and a player share that clock, and
 * ties a monkey into the player's pauses when random events were asked for. These objects live
 * only as long as run() and hold references to one another, so the clock has to exist first.
 * Whatever the play throws ends here as a log line and a status.
 */
#include "Autoplay.h"

#include <exception>
#include <memory>

#include "FrameClock.h"
#include "Monkey.h"
#include "Player.h"
#include "PlayerError.h"
#include "TouchWriter.h"
#include "engine/Log.h"
#include "engine/platform/PlatformWindow.h"

namespace play {

using eng::log;

Autoplay::Autoplay(AutoplayOptions options, std::function<bool()> frame, double step,
                   eng::ApplicationDelegate& app)
    : _o(std::move(options)), _frame(std::move(frame)), _step(step), _app(app) {}

int Autoplay::run() {
    FrameClock clock(_frame, _step);
    clock.setHeadless(_o.headless);
    TouchWriter touches(clock);
    PlayerOptions po;
    po.level = _o.level;
    po.task = _o.task;
    // A surprise on a screen is then noted and the screen read again, so one failed drag does not
    // end the run.
    po.strict = false;
    Player player(po, clock, touches);
    player.setNoteSink([](const std::string& line) { log("%s", line.c_str()); });
    std::unique_ptr<Monkey> monkey;
    if (_o.monkeyEvents > 0) {
        monkey = std::make_unique<Monkey>(clock, touches, _o.seed, _o.monkeyEvents, [this](bool background) {
            if (background) {
                _app.applicationDidEnterBackground();
            } else {
                _app.applicationWillEnterForeground();
            }
        });
        // When a burst did anything, the player drops what it was doing and reads the screen
        // afresh, since the monkey may have moved parts or left the screen.
        player.setInterlude([&monkey](const std::string& where) { return monkey->burst(where); });
        player.setKeepPlaying([&monkey] { return monkey->wantsAnotherLap(); });
    }
    const std::string what =
        _o.level.empty() ? "the whole game" : _o.level + " from task " + std::to_string(_o.task);
    try {
        player.play();
    } catch (const PlayerStopped&) {
        log("autoplay: stopped by the program at %.2f s", clock.now());
        return 0;
    } catch (const PlayerFailure& failure) {
        log("autoplay: %s: %s (at %.2f s)", what.c_str(), failure.what(), clock.now());
        return 1;
    } catch (const std::exception& e) {
        log("autoplay: %s: %s (at %.2f s)", what.c_str(), e.what(), clock.now());
        return 1;
    } catch (...) {
        log("autoplay: %s: stopped by something unknown (at %.2f s)", what.c_str(), clock.now());
        return 1;
    }
    if (monkey) {
        log("monkey: %ld events in all", monkey->spent());
    }
    log("autoplay: finished %s at %.2f s", what.c_str(), clock.now());
    return 0;
}

}  // namespace play
