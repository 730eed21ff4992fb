/*
 * Turns the command line into a ProgramOptions value and writes the help text, both from one table
 * of options. The parser first looks an argument up in kOptions, then a chain of branches reads
 * its value, checks the range and stores it; the first mistake ends parsing with a message in
 * `error`. Rules that span several options, such as conflicts, screenshot order and the default
 * frame size, are applied after the loop, so the order of the arguments does not matter to them.
 */
#include "ProgramOptions.h"

#include "ToyList.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "engine/Log.h"

namespace eng {

namespace {

// "balloon, castle, ...": the names --level takes.
std::string toyNames() {
    std::string names;
    for (const char* toy : kToyList) {
        names += (names.empty() ? "" : ", ") + std::string(toy);
    }
    return names;
}

// Times name simulated seconds; a day is far beyond any run, and a larger one would never end.
constexpr double kMaxSeconds = 86400.0;

// The error_code overload does not throw, so a path that does not exist simply counts as no
// folder.
bool isFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// NaN fails both comparisons, so it is refused along with negative and overlong times.
bool parseSeconds(const std::string& s, double& out) {
    return parseNumber(s, out) && out >= 0.0 && out <= kMaxSeconds;
}

// Accepts plain decimal digits only. The first character is checked because strtoll would skip
// leading blanks and take a sign; the `end` test refuses trailing text, as in "12x". `out` may be
// overwritten even on failure, so use it only after true.
bool parseInt(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])))) {
        return false;
    }
    // strtoll reports overflow through errno but does not clear it on success, so an old error
    // would otherwise spoil a good number.
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && end == s.c_str() + s.size() && out >= lo && out <= hi;
}

// The one list of the options: --help is written from it, the parser knows an option by it, and a
// test holds USAGE.md's and the README's tables to it. Help lines after the first are indented;
// "{toys}" stands for the toys' names.
constexpr ProgramOption kOptions[] = {
    {"--headless", "", "run without a window at a fixed step of 1/60 s"},
    {"--size", "WxH", "frame size in pixels (default 600x800 windowed, 960x1280 headless)"},
    {"--small-screen", "", "the platform answers that the screen is small"},
    {"--safe-insets", "L,T,R,B",
     "pretend unsafe margins (a cutout, system bars) of that many points\n"
     "at the left, top, right and bottom edges, each 0 to 400"},
    {"--seed", "N", "seed the random source (0..4294967295) so that a run replays"},
    {"--data-dir", "DIR", "the writable folder (settings, analytics log)"},
    {"--resources", "DIR", "the resource root (default: Resources beside the program)"},
    {"--message-host", "URL",
     "the web host in front of the message picture's path (http:// or https://;\n"
     "only a plain http:// host given here allows plain HTTP)"},
    {"--level", "NAME", "start task 1 of that toy at once, one of\n{toys}"},
    {"--task", "N", "start that toy at task 1, 2 or 4 instead (development and reviews)"},
    {"--touch-script", "FILE", "touches to inject at given simulated times"},
    {"--event-log", "FILE", "write what happened as JSON lines"},
    {"--screenshot", "T:FILE", "write the frame as PNG at simulated time T seconds (repeatable)"},
    {"--quit-at", "T", "stop at simulated time T seconds"},
    {"--autoplay", "",
     "the program plays the whole game as a child would (or, with --level,\n"
     "that toy from its task to the next screen), then quits headless:\n"
     "status 0 when it finished, 1 when the game got stuck"},
    {"--monkey", "N",
     "N seeded random events (taps, drags, several fingers, trips to the\n"
     "background...) spread over every screen, then the autoplay finishes\n"
     "the game (implies --autoplay)"},
    {"--help", "", "show this text"},
};

// Returns null for an unknown name. Names must match in full; abbreviations are not recognised.
const ProgramOption* findOption(const std::string& name) {
    for (const ProgramOption& o : kOptions) {
        if (name == o.name) {
            return &o;
        }
    }
    return nullptr;
}

}  // namespace

// The span views a constant table that exists for the whole run, so callers may keep it.
std::span<const ProgramOption> programOptionTable() {
    return kOptions;
}

std::string programUsage() {
    constexpr size_t kHelpColumn = 24;
    std::string options;
    for (const ProgramOption& o : kOptions) {
        std::string head = std::string("  ") + o.name + (*o.value ? std::string(" ") + o.value : "");
        // Pads to column 24 but leaves at least one blank after a long head: "  --safe-insets
        // L,T,R,B" has 23 characters and gets exactly one.
        head.resize(std::max(head.size() + 1, kHelpColumn), ' ');
        std::string help = o.help;
        if (size_t at = help.find("{toys}"); at != std::string::npos) {
            help.replace(at, 6, toyNames());
        }
        // Indents the continuation lines. Each step moves past the line break and the 24 blanks
        // just inserted: with a break at 70 the blanks fill 71 to 94 and the search resumes at 95.
        for (size_t at = 0; (at = help.find('\n', at)) != std::string::npos; at += kHelpColumn + 1) {
            help.insert(at + 1, kHelpColumn, ' ');
        }
        options += head + help + "\n";
    }
    return "Usage: toyworkshop [options]\n"
           "\n"
           "Plays the game in a window, or headless (no window, fixed time step, as fast as the machine\n"
           "allows, drawing only the frames a screenshot needs).\n"
           "\n" +
           options +
           "\n"
           "Touch script: one event a line, '#' starts a comment, times in simulated seconds, coordinates\n"
           "in screen points (origin at the bottom-left of the visible area, y up):\n"
           "  T down X Y   T move X Y   T up X Y   T cancel X Y\n"
           "  T drag X1 Y1 X2 Y2 D      down, a move every frame for D seconds along the line, up\n"
           "\n"
           "A headless run without --quit-at stops after its last screenshot and scripted touch (after\n"
           "10 s when it has neither), or when the autoplay ends. Bad options exit with status 2.\n";
}

// Starts from defaults, so nothing from an earlier parse survives. After false, `out` may be half
// filled and should not be used. A repeated option replaces its earlier value, except
// --screenshot, which adds another request. --help does not stop the loop, so a bad option after
// it still fails.
bool parseProgramOptions(const std::vector<std::string>& args, ProgramOptions& out, std::string& error) {
    out = ProgramOptions{};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // "-h" is not in the table, so it needs its own exemption here.
        if (a != "-h" && !findOption(a)) {
            error = "unknown option '" + a + "'";
            return false;
        }
        // Moves `i` onto the value so that the loop does not read it as an option. The next
        // argument is taken whatever it looks like: "--seed --headless" hands "--headless" to the
        // seed check, which refuses it.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--headless") {
            out.launch.headless = true;
        } else if (a == "--small-screen") {
            out.game.smallScreen = true;
        } else if (a == "--size") {
            if (!value(v)) {
                return false;
            }
            size_t x = v.find('x');
            long long w = 0;
            long long h = 0;
            // "600x800" splits at the first 'x' into 600 and 800; in "600x800x2" the second part
            // is "800x2" and fails. The minimum of 16 also keeps a given size apart from the width
            // 0 that selects the defaults after the loop.
            if (x == std::string::npos || !parseInt(v.substr(0, x), 16, 16384, w) ||
                !parseInt(v.substr(x + 1), 16, 16384, h)) {
                error = "--size wants WxH in pixels, each 16 to 16384 (e.g. 600x800), not '" + v + "'";
                return false;
            }
            out.width = static_cast<int>(w);
            out.height = static_cast<int>(h);
        } else if (a == "--safe-insets") {
            if (!value(v)) {
                return false;
            }
            float m[4] = {};
            size_t at = 0;
            bool ok = true;
            for (int k = 0; k < 4 && ok; ++k) {
                // The first three fields end at a comma and the fourth runs to the end of the
                // text: in "0,40,0,24" the commas are at 1, 4 and 6, and the last field is "24". A
                // missing comma clears `ok` before substr() is reached, and that ends the loop.
                size_t comma = k < 3 ? v.find(',', at) : v.size();
                double d = 0.0;
                ok = comma != std::string::npos && parseSeconds(v.substr(at, comma - at), d) && d <= 400.0;
                m[k] = static_cast<float>(d);
                at = comma + 1;
            }
            if (!ok) {
                error =
                    "--safe-insets wants L,T,R,B in points, each 0 to 400 (e.g. 0,40,0,24), not '" + v + "'";
                return false;
            }
            out.launch.safeInsets = {m[0], m[1], m[2], m[3]};
        } else if (a == "--seed") {
            long long n = 0;
            if (!value(v)) {
                return false;
            }
            if (!parseInt(v, 0, 4294967295LL, n)) {
                error = "--seed wants a whole number 0..4294967295, not '" + v + "'";
                return false;
            }
            // A separate flag is needed because 0 is itself a valid seed.
            out.launch.seeded = true;
            out.launch.seed = static_cast<uint32_t>(n);
        } else if (a == "--data-dir" || a == "--resources" || a == "--touch-script" || a == "--event-log") {
            if (!value(v)) {
                return false;
            }
            if (v.empty()) {
                error = a + " wants a path, not an empty string";
                return false;
            }
            // Only the two options that name files are tested; for --data-dir and --resources a
            // folder is what is wanted.
            if ((a == "--touch-script" || a == "--event-log") && isFolder(v)) {
                error = a + " wants a file, not the folder '" + v + "'";
                return false;
            }
            (a == "--data-dir"       ? out.launch.dataDir
             : a == "--resources"    ? out.launch.resourceDir
             : a == "--touch-script" ? out.touchScript
                                     : out.eventLog) = v;
        } else if (a == "--message-host") {
            if (!value(v)) {
                return false;
            }
            if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
                error = "--message-host wants a URL starting with http:// or https://, not '" + v + "'";
                return false;
            }
            out.game.messageHost = v;
            // Naming a plain http:// host on the command line is the one way to allow plain HTTP.
            out.launch.allowPlainHttp = v.rfind("http://", 0) == 0;
        } else if (a == "--level") {
            if (!value(v)) {
                return false;
            }
            if (std::find(std::begin(kToyList), std::end(kToyList), v) == std::end(kToyList)) {
                error = "--level wants one of " + toyNames() + ", not '" + v + "'";
                return false;
            }
            out.game.level = v;
        } else if (a == "--task") {
            if (!value(v)) {
                return false;
            }
            if (v != "1" && v != "2" && v != "4") {
                error = "--task wants 1, 2 or 4, not '" + v + "'";
                return false;
            }
            // stoi() cannot throw here, since the text is one of the three digits accepted above.
            out.game.task = std::stoi(v);
        } else if (a == "--screenshot") {
            if (!value(v)) {
                return false;
            }
            // The first colon separates time and file, so the file name may hold more of them:
            // "2.5:a:b.png" means 2.5 s and "a:b.png". An empty name, as in "2.5:", is refused.
            size_t colon = v.find(':');
            ScreenshotRequest shot;
            if (colon == std::string::npos || !parseSeconds(v.substr(0, colon), shot.time) ||
                colon + 1 >= v.size()) {
                error =
                    "--screenshot wants T:FILE with T in seconds from 0 to 86400 (e.g. 2.5:shot.png), not '" +
                    v + "'";
                return false;
            }
            shot.file = v.substr(colon + 1);
            if (isFolder(shot.file)) {
                error = "--screenshot wants a file, not the folder '" + shot.file + "'";
                return false;
            }
            out.screenshots.push_back(shot);
        } else if (a == "--autoplay") {
            out.autoplay = true;
        } else if (a == "--monkey") {
            long long n = 0;
            if (!value(v)) {
                return false;
            }
            if (!parseInt(v, 1, 1000000000LL, n)) {
                error = "--monkey wants a number of events 1..1000000000, not '" + v + "'";
                return false;
            }
            // The upper limit of 1000000000 fits even where long has 32 bits.
            out.monkeyEvents = static_cast<long>(n);
            out.autoplay = true;
        } else if (a == "--quit-at") {
            if (!value(v)) {
                return false;
            }
            if (!parseSeconds(v, out.quitAt)) {
                error = "--quit-at wants a time in seconds from 0 to 86400 (a day), not '" + v + "'";
                return false;
            }
        } else {
            // Reached when an option is in the table but has no branch above, so a new table entry
            // also needs its branch here.
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    // Tested after the loop, so the conflict is found in either order; --monkey is covered because
    // it sets autoplay too.
    if (out.autoplay && !out.touchScript.empty()) {
        error = "--autoplay and --monkey play by themselves; they take no --touch-script";
        return false;
    }
    // The sort is stable, so screenshots asked for at the same time keep their command-line order.
    std::stable_sort(out.screenshots.begin(), out.screenshots.end(),
                     [](const ScreenshotRequest& x, const ScreenshotRequest& y) { return x.time < y.time; });
    // The defaults wait until here because --headless may come after other options and decides
    // between 960x1280 and 600x800.
    if (out.width == 0) {
        out.width = out.launch.headless ? 960 : 600;
        out.height = out.launch.headless ? 1280 : 800;
    }
    return true;
}

}  // namespace eng
