// Plays one toy the way a child would, task after task, or the whole game from the loading screen,
// with the program's own player (proj.linux/autoplay, strict: the first surprise ends the play), and
// writes every touch it made as a touch script.
//
// It runs the program's own start in-process (the same services, frame, application delegate, seed
// and fixed step as the program's headless run) and follows the running screen: whatever screen
// comes first is waited out, each task screen of the toy is played when it shows (task 1 on the
// conveyor, task 2 off the robot arms, task 4 the wrapping), and the first other screen after task 4
// ends the play. The touches go into the script at the frame they were given, and the real program,
// started with the same seed and size, replays the same session from it. The header of the script
// says what a test should find in the program's event log:
//
//   # landing-points N      task 1: right drops the toy needs (counted from its configuration)
//   # wrong-near N          task 1: drops near home on an area that does not want the part (wrong.ogg)
//   # wrong-far N           task 1: drops far from home on no area (very_wrong.ogg)
//   # wrong-quiet N         task 1: drops near home on no area (no sound)
//   # task1-completed-at T
//   # task2-deliveries N    task 2: parts the arms bring (counted from its configuration)
//   # task2-wrong N         task 2: parts let go near the hook, which went back onto it
//   # task2-completed-at T
//   # task4-turns N         task 4: choices put on the box
//   # task4-missed N        task 4: choices dropped away from the box, which went back to their arm
//   # task4-completed-at T
//   # next-screen NAME      the screen after task 4 (a GameAScene is followed by its toy's name)
//   # next-screen-at T
//   # quit-at T             when to stop the program
//   # shot T LABEL          moments worth a screenshot
//
// Without --level it plays the whole game: it taps the loading screen's logo once while it plays,
// presses play on the home screen after its entrance, and on each selector moves the row one toy at a
// time (a tap on the neighbour's sign, a flick, a slow drag, in turn both ways) to the first toy of
// --toys the game has not marked done and taps its sign; it plays that toy's tasks as above, watches the
// celebration (tapping the character of every second toy), and reads the next selector. Each toy's lines
// above then start with its name ("# castle landing-points 6"), and the header also holds:
//
//   # order A,B,...            the toys in the order chosen
//   # loading-tapped-at T      the tap on the logo
//   # play-pressed-at T        the tap on the play button
//   # TOY celebration CHARACTER tapped|watched
//   # selector K arrived-on TOY sign TOY done A,B|- moves WAY+|WAY-,...|- chose TOY|- [sign TOY]
//                              selector K once it rested: the centred toy, the board's name, the
//                              signs wearing the done sticker; then the child's moves of the row one
//                              toy on (+) or back (-) by tap, flick or drag, the toy tapped and the
//                              board's name at the tap
//
//   toy_player [--level NAME [--task 1|2|4] | --toys A,B,...] --seed N --size WxH --resources DIR
//              --data-dir DIR --script FILE [--event-log FILE]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FrameClock.h"
#include "GameStart.h"
#include "HeadlessFrame.h"
#include "Player.h"
#include "PlayerError.h"
#include "SdlWindow.h"
#include "ServicesStart.h"
#include "TouchWriter.h"
#include "Utils/AudioEngine.h"
#include "Utils/Utils.h"
#include "engine/Director.h"
#include "engine/EventLogFile.h"
#include "engine/HttpClient.h"
#include "engine/TextureCache.h"
#include "engine/platform/PlatformWindow.h"

using namespace eng;

namespace {

struct Options {
    play::PlayerOptions player;
    uint32_t seed = 1;
    int width = 720, height = 1280;
    std::string resources, dataDir, script, eventLog;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "toy_player: %s\n", message.c_str());
    std::exit(1);
}

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            fail(name + " wants a value");
        }
        const std::string value = argv[++i];
        if (name == "--level") {
            o.player.level = value;
        } else if (name == "--toys") {
            o.player.toys.clear();
            for (size_t from = 0; from <= value.size();) {
                const size_t comma = std::min(value.find(',', from), value.size());
                const std::string toy = value.substr(from, comma - from);
                if (std::find(kLevelNames.begin(), kLevelNames.end(), toy) == kLevelNames.end()) {
                    fail("--toys: '" + toy + "' is no toy");
                }
                o.player.toys.push_back(toy);
                from = comma + 1;
            }
        } else if (name == "--task") {
            o.player.task = std::atoi(value.c_str());
            if (o.player.task != 1 && o.player.task != 2 && o.player.task != 4) {
                fail("--task wants 1, 2 or 4");
            }
        } else if (name == "--seed") {
            o.seed = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        } else if (name == "--size") {
            if (std::sscanf(value.c_str(), "%dx%d", &o.width, &o.height) != 2) {
                fail("--size wants WxH");
            }
        } else if (name == "--resources") {
            o.resources = value;
        } else if (name == "--data-dir") {
            o.dataDir = value;
        } else if (name == "--script") {
            o.script = value;
        } else if (name == "--event-log") {
            o.eventLog = value;
        } else {
            fail("unknown option '" + name + "'");
        }
    }
    if (o.resources.empty() || o.dataDir.empty() || o.script.empty()) {
        fail("--resources, --data-dir and --script are needed");
    }
    return o;
}

void writeScript(const Options& o, const play::Player& player, const std::string& lines) {
    std::ofstream out(o.script, std::ios::binary);
    if (o.player.level.empty()) {
        out << "# the whole game as toy_player played it";
    } else {
        out << "# " << o.player.level << " as toy_player played it from task " << o.player.task;
    }
    out << ": --seed " << o.seed << " --size " << o.width << "x" << o.height << "\n";
    out << player.header();
    char text[64];
    std::snprintf(text, sizeof text, "# quit-at %.4f\n", player.endTime());
    out << text;
    // In time order, so that pictures numbered in the script's order follow the play.
    for (const auto& [t, label] : player.shots()) {
        std::snprintf(text, sizeof text, "# shot %.4f ", t);
        out << text << label << "\n";
    }
    out << lines;
    if (!out) {
        fail(o.script + ": cannot write the script");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);
    if (!o.eventLog.empty() && !openEventLogFile(o.eventLog)) {
        fail("cannot write the event log " + o.eventLog);
    }
    // The program's headless start: its services, its frame, its delegate, its seed and step.
    LaunchOptions launch;
    launch.headless = true;
    launch.seeded = true;
    launch.seed = o.seed;
    launch.resourceDir = o.resources;
    launch.dataDir = o.dataDir;
    startProgramServices(launch);
    GameStart start;
    start.level = o.player.level;
    start.task = o.player.task;
    setGameStart(start);
    int status = 0;
    {
        std::unique_ptr<ApplicationDelegate> app = createApplicationDelegate();
        auto frame = HeadlessFrame::create(o.width, o.height);
        if (!frame) {
            fail("no headless frame");
        }
        Director* director = Director::getInstance();
        const double step =
            director->getAnimationInterval() > 0 ? director->getAnimationInterval() : 1.0 / 60.0;
        if (!app->applicationDidFinishLaunching()) {
            fail("the game did not start");
        }
        play::FrameClock clock(
            [director, step] {
                director->tick(static_cast<float>(step));
                return true;
            },
            step);
        play::TouchWriter touches(clock, true);
        play::Player player(o.player, clock, touches);
        try {
            player.play();
            writeScript(o, player, touches.scriptLines());
        } catch (const play::PlayerFailure& failure) {
            std::fprintf(stderr, "toy_player: %s\n", failure.what());
            status = 1;
        } catch (const play::PlayerStopped&) {
            std::fprintf(stderr, "toy_player: the play was stopped\n");
            status = 1;
        }
        Director::getInstance()->reset();
    }
    HttpClient::getInstance()->shutdown();
    TextureCache::getInstance()->waitForQuit();
    closeEventLogFile();
    return status;
}
