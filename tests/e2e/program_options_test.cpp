// The program's command line and the touch-script format: good values land where the run reads
// them, bad ones give a message that names the option or the line and the reason.
#include <gtest/gtest.h>

#include <cfloat>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ProgramOptions.h"
#include "engine/TouchScript.h"

namespace eng {
namespace {

// Checks two text parsers from outside: command-line arguments and touch scripts go in, and filled
// structs or an error text come out. The option tests also hold programOptionTable against the
// usage text and two markdown files, so a new option needs a table entry, a sample value and a row
// in both documents. The script tests parse short scripts with a given frame step, compare the
// sorted touches or the start of the error, and run one result through TouchScriptPlayer.
TEST(ProgramOptions, EveryOptionLands) {
    ProgramOptions o;
    std::string error;
    ASSERT_TRUE(parseProgramOptions({"--headless",    "--size",      "720x1280",       "--small-screen",
                                     "--seed",        "4294967295",  "--data-dir",     "/tmp/d",
                                     "--resources",   "/tmp/r",      "--message-host", "https://example.test",
                                     "--level",       "dino",        "--touch-script", "t.txt",
                                     "--event-log",   "e.jsonl",     "--screenshot",   "6:b.png",
                                     "--screenshot",  "2.5:a.png",   "--quit-at",      "7",
                                     "--safe-insets", "10,40.5,0,24"},
                                    o, error))
        << error;
    EXPECT_TRUE(o.launch.headless);
    EXPECT_TRUE(o.game.smallScreen);
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_TRUE(o.launch.seeded);
    // 4294967295 is 2^32 - 1, the largest value 32 bits hold; the bad-value test below has
    // 4294967296 refused.
    EXPECT_EQ(o.launch.seed, 4294967295u);
    EXPECT_EQ(o.launch.dataDir, "/tmp/d");
    EXPECT_EQ(o.launch.resourceDir, "/tmp/r");
    EXPECT_EQ(o.game.messageHost, "https://example.test");
    EXPECT_EQ(o.game.level, "dino");
    EXPECT_EQ(o.touchScript, "t.txt");
    EXPECT_EQ(o.eventLog, "e.jsonl");
    ASSERT_EQ(o.screenshots.size(), 2u);  // in time order
    // The option may be repeated: 6:b.png came first on the command line, yet 2.5:a.png must end
    // up in front of it.
    EXPECT_DOUBLE_EQ(o.screenshots[0].time, 2.5);
    EXPECT_EQ(o.screenshots[0].file, "a.png");
    EXPECT_EQ(o.screenshots[1].file, "b.png");
    EXPECT_DOUBLE_EQ(o.quitAt, 7.0);
    // The four numbers are read as left, top, right, bottom, and fractions are kept.
    EXPECT_FLOAT_EQ(o.launch.safeInsets.left, 10.f);
    EXPECT_FLOAT_EQ(o.launch.safeInsets.top, 40.5f);
    EXPECT_FLOAT_EQ(o.launch.safeInsets.right, 0.f);
    EXPECT_FLOAT_EQ(o.launch.safeInsets.bottom, 24.f);
}

// The `--name VALUE` cells of a markdown file's option table, in order.
std::vector<std::string> documentedOptions(const std::string& path) {
    std::ifstream in(path);
    // This doesn't stop the function: an unreadable file gives an empty list, which then also
    // fails the caller's comparison.
    EXPECT_TRUE(in) << path;
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| `--", 0) == 0) {
            // Index 3 is the first dash after the bar, the space and the backtick. For a row
            // starting "| `--seed N` |" the closing backtick is at 11, so 11 - 3 = 8 characters
            // are taken: "--seed N".
            found.push_back(line.substr(3, line.find('`', 3) - 3));
        }
    }
    return found;
}

TEST(ProgramOptions, TheOneTableIsWhatTheParserTakesAndHelpAndTheDocsList) {
    // A value each option takes; the table must hold exactly these options.
    const std::map<std::string, std::string> sample = {{"--headless", ""},
                                                       {"--size", "720x1280"},
                                                       {"--small-screen", ""},
                                                       {"--safe-insets", "0,1,2,3"},
                                                       {"--seed", "7"},
                                                       {"--data-dir", "/tmp/d"},
                                                       {"--resources", "/tmp/r"},
                                                       {"--message-host", "https://example.test"},
                                                       {"--level", "dino"},
                                                       {"--task", "2"},
                                                       {"--touch-script", "t.txt"},
                                                       {"--event-log", "e.jsonl"},
                                                       {"--screenshot", "1:a.png"},
                                                       {"--quit-at", "3"},
                                                       {"--autoplay", ""},
                                                       {"--monkey", "5"},
                                                       {"--help", ""}};
    std::vector<std::string> listed;
    const std::string help = programUsage();
    for (const ProgramOption& option : programOptionTable()) {
        // An empty value text marks a plain flag, whose cell is the name alone; otherwise the
        // placeholder follows after one space.
        const std::string cell =
            std::string(option.name) + (*option.value ? std::string(" ") + option.value : "");
        listed.push_back(cell);
        // The line break and indent before the cell and the space after it keep it from matching
        // inside a longer name or placeholder.
        EXPECT_NE(help.find("\n  " + cell + " "), std::string::npos) << cell;
        // This must be an ASSERT: it ends the test before sample.at below could throw for an
        // option that has no sample.
        ASSERT_EQ(sample.count(option.name), 1u) << option.name << " is new: give it a sample value here";
        std::vector<std::string> args{option.name};
        if (*option.value) {
            args.push_back(sample.at(option.name));
        }
        ProgramOptions o;
        std::string error;
        EXPECT_TRUE(parseProgramOptions(args, o, error)) << option.name << ": " << error;
        if (*option.value) {
            // With the name as the last argument there is nothing left to take as its value, so
            // the parse must fail.
            EXPECT_FALSE(parseProgramOptions({option.name}, o, error)) << option.name << " takes a value";
        }
    }
    // The loop only proves that each table entry has a sample; the equal count also catches a
    // sample whose option has left the table.
    EXPECT_EQ(listed.size(), sample.size());
    // Vectors compare element by element, so the documents must use the same placeholder texts and
    // the same order as the table.
    EXPECT_EQ(documentedOptions(GAME_SOURCE_DIR "/proj.linux/USAGE.md"), listed);
    EXPECT_EQ(documentedOptions(GAME_SOURCE_DIR "/README.md"), listed);
}

TEST(ProgramOptions, SizeDefaultsFollowTheMode) {
    ProgramOptions o;
    std::string error;
    ASSERT_TRUE(parseProgramOptions({}, o, error));
    EXPECT_EQ(o.width, 600);
    EXPECT_EQ(o.height, 800);
    EXPECT_FALSE(o.launch.seeded);
    // The same struct is parsed into again, so the 600x800 left by the first call must give way to
    // the headless 960x1280.
    ASSERT_TRUE(parseProgramOptions({"--headless"}, o, error));
    EXPECT_EQ(o.width, 960);
    EXPECT_EQ(o.height, 1280);
}

TEST(ProgramOptions, BadValuesNameTheOption) {
    // Each row starts with the option that the error has to name. Several rows sit just past a
    // limit: 4294967296 doesn't fit in 32 bits, and 86400.5 is half a second more than a day.
    const std::vector<std::vector<std::string>> bad = {
        {"--size", "600"},
        {"--size", "600x"},
        {"--size", "0x800"},
        {"--size", "-600x800"},
        {"--size", "600x800x2"},
        {"--seed", "-1"},
        {"--seed", "4294967296"},
        {"--seed", "12abc"},
        {"--screenshot", "2"},
        {"--screenshot", "x:a.png"},
        {"--screenshot", "2:"},
        {"--screenshot", "-1:a.png"},
        {"--quit-at", "soon"},
        {"--quit-at", "nan"},
        {"--quit-at", "1e300"},  // a day at most: a headless run must end
        {"--quit-at", "86400.5"},
        {"--screenshot", "1e9:a.png"},
        {"--touch-script", "/"},  // a folder where a file is wanted
        {"--event-log", "/tmp"},
        {"--screenshot", "1:/tmp"},
        {"--level", "ufo"},
        {"--safe-insets", "0,40,0"},
        {"--safe-insets", "0,40,0,24,1"},
        {"--safe-insets", "0,-40,0,24"},
        {"--safe-insets", "0,401,0,24"},
        {"--safe-insets", "0,,0,24"},
        {"--task", "3"},
        {"--message-host", "ftp://x"},
        {"--data-dir", ""},
        {"--event-log"},
        {"--frobnicate"},
        {"--monkey", "0"},
        {"--monkey", "many"},
        {"--monkey"},
        {"--autoplay", "--touch-script", "t.txt"},
    };
    for (const auto& args : bad) {
        // Fresh for each row, so an error text left by an earlier row can't satisfy the check.
        ProgramOptions o;
        std::string error;
        EXPECT_FALSE(parseProgramOptions(args, o, error)) << args[0];
        // In the row that joins --autoplay with --touch-script, it is --autoplay, the first
        // argument, that the message must contain.
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
    }
}

TEST(ProgramOptions, TheMonkeyBringsTheAutoplay) {
    ProgramOptions o;
    std::string error;
    ASSERT_TRUE(parseProgramOptions({"--headless", "--autoplay"}, o, error)) << error;
    EXPECT_TRUE(o.autoplay);
    // Zero means that no monkey round was asked for, which is why --monkey 0 is among the bad
    // values.
    EXPECT_EQ(o.monkeyEvents, 0);
    ASSERT_TRUE(parseProgramOptions({"--monkey", "1000000", "--level", "boat", "--task", "2"}, o, error))
        << error;
    // --autoplay isn't among these arguments: --monkey alone has to switch it on.
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.monkeyEvents, 1000000);
    EXPECT_EQ(o.game.task, 2);
    ASSERT_TRUE(parseProgramOptions({}, o, error));
    // An empty command line must clear the flag that the previous parse set in this same struct.
    EXPECT_FALSE(o.autoplay);
}

TEST(TouchScript, ParsesEventsAndExpandsDrags) {
    std::vector<ScriptedTouch> t;
    std::string error;
    // The lines are out of time order on purpose, and a comment, a blank line and a trailing
    // comment are mixed in. At a step of 0.01 s, the 0.05 s drag spans 5 frames.
    ASSERT_TRUE(
        parseTouchScript("# a comment\n"
                         "\n"
                         "1.5 up 10 20   # ends\n"
                         "0.5 down 10 20\n"
                         "2 drag 0 0 100 50 0.05\n"
                         "3 cancel -5 7.25\n",
                         0.01, t, error))
        << error;
    ASSERT_EQ(t.size(), 2u + 1 + 5 + 1 + 1);     // drag: down, 5 moves, up
    EXPECT_EQ(t[0].phase, ScriptedPhase::Down);  // sorted by time
    EXPECT_DOUBLE_EQ(t[0].time, 0.5);
    EXPECT_EQ(t[1].phase, ScriptedPhase::Up);
    EXPECT_EQ(t[2].phase, ScriptedPhase::Down);
    EXPECT_EQ(t[2].location, Vec2(0, 0));
    EXPECT_EQ(t[3].phase, ScriptedPhase::Move);
    // Move k of the drag comes at 2 + k * 0.01 s and lies k/5 of the way along. The first is
    // therefore at 2.01 s and at (20, 10) on the way to (100, 50).
    EXPECT_NEAR(t[3].time, 2.01, 1e-9);
    EXPECT_TRUE(t[3].location.fuzzyEquals({20, 10}, 1e-4f));
    EXPECT_TRUE(t[7].location.fuzzyEquals({100, 50}, 1e-4f));  // the last move reaches the end
    EXPECT_EQ(t[8].phase, ScriptedPhase::Up);
    EXPECT_NEAR(t[8].time, 2.05, 1e-9);
    EXPECT_EQ(t[9].phase, ScriptedPhase::Cancel);
    EXPECT_EQ(t[9].location, Vec2(-5, 7.25f));

    TouchScriptPlayer player(t);
    std::vector<ScriptedPhase> seen;
    player.playUntil(1.0, [&](const ScriptedTouch& s) { seen.push_back(s.phase); });
    // Only the down at 0.5 s is due by 1.0 s.
    EXPECT_EQ(seen.size(), 1u);
    player.playUntil(2.0, [&](const ScriptedTouch& s) { seen.push_back(s.phase); });
    EXPECT_EQ(seen.size(), 3u);  // the up at 1.5 and the drag's down at 2, each once
    // Three of the ten touches are played; the five moves, the up and the cancel still wait.
    EXPECT_FALSE(player.finished());
}

TEST(TouchScript, BadLinesNameTheLineAndReason) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"0 down 1 2\n1 tap 3 4\n", "line 2: unknown event 'tap'"},
        {"0 down 1\n", "line 1: 'down' takes 2 numbers, found 1"},
        {"0 down 1 2 3\n", "line 1: 'down' takes 2 numbers, found 3"},
        {"soon down 1 2\n", "line 1: the time 'soon'"},
        {"-1 down 1 2\n", "line 1: the time '-1'"},
        {"# c\n\n0 move 1 y\n", "line 3: 'y' is not a number"},
        {"0 drag 0 0 1 1\n", "line 1: 'drag' takes 5 numbers, found 4"},
        {"0 drag 0 0 1 1 -2\n", "line 1: a drag's duration"},
        {"0 up inf 2\n", "line 1: 'inf' is not a number"},
        {"0 up 1e39 2\n", "line 1: the coordinate '1e39' is out of range"},
        {"0 drag 0 0 1 1 1e300\n", "line 1: a drag of more than a million frames"},
        {"2\n", "line 1: a time without an event"},
        {"86400.5 down 1 2\n", "line 1: the time '86400.5' is beyond a day"},
        {"86000 drag 0 0 1 1 500\n", "line 1: the drag ends beyond a day"},
    };
    for (const Case& k : cases) {
        std::vector<ScriptedTouch> t;
        std::string error;
        EXPECT_FALSE(parseTouchScript(k.text, 1.0 / 60, t, error)) << k.text;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(error.rfind(k.expected, 0), 0u) << "got: " << error;
        // A failed parse must hand over nothing, not even the good lines before the bad one, such
        // as "0 down 1 2" in the first case.
        EXPECT_TRUE(t.empty());
    }
}

// The autoplay reads its own lines back with no day's limit: a million-event monkey round plays for
// more than a day of simulated time.
TEST(TouchScript, ItsOwnLinesReadBackAtAnyFiniteTime) {
    std::vector<ScriptedTouch> t;
    std::string error;
    // 90623.0833 s is past the 86400 s that the parser allows when no limit is passed; DBL_MAX as
    // the last argument lifts that bound.
    ASSERT_TRUE(parseTouchScript("90623.0833 down 282.00 670.00\n", 1.0 / 60, t, error, DBL_MAX)) << error;
    ASSERT_EQ(t.size(), 1u);
    EXPECT_DOUBLE_EQ(t[0].time, 90623.0833);
    // Lifting the day's limit doesn't lift the one on a drag's frames: 1e308 s at 60 frames a
    // second would be 6e309 frames, more than a double can hold, so the script is still refused.
    EXPECT_FALSE(parseTouchScript("0 drag 0 0 1 1 1e308\n1e308 up 1 1\n", 1.0 / 60, t, error, DBL_MAX));
}

}  // namespace
}  // namespace eng
