// Every file of the resource tree removed in turn: the program runs on a hard-linked copy of the tree
// without that one file, through the screens that use it, and must end cleanly (status 0, no
// sanitizer report, no hang), name the file in a log line the intact game never writes, and reach
// the end its run was planned for. What "goes on" means, per kind of file:
//   loading  the logo's sheets and the effects no screen plays (only preloaded): the loading screen
//            plays out and the home screen follows.
//   home     the home screen's sheets, its particle pictures, and the effects that its decorations
//            play: taps on Santa, a chimney, the cogs and both ornaments, then a tap on the play
//            button, which must still open the selector.
//   game     the shared and the selector's sheets, the sparkle picture, the song and the effects
//            the tasks, the celebration or the selector play: the whole game from the loading
//            screen under --autoplay until the first toy is wrapped, celebrated and the selector is
//            back.
//   toy      a toy's two sheets and its configuration: --level TOY --autoplay plays the toy's
//            three tasks and must finish them and reach the selector.
// Which plan an effect or the song falls under is read from the intact game's runs (where it is
// played); pictures and toy files go by their names, and a file no rule knows fails the test.
//
// The reference runs are made once by the "plan" step (ctest runs it first), which writes
// plan.txt; each group of files then runs as its own ctest entry, so that ctest -j spreads them:
//   faults_missing_assets --plan                       the reference runs and the plan
//   faults_missing_assets --group NAME [--shard I/N]   the files of a plan, every N-th from the I-th
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "FaultRun.h"
#include "ToyList.h"

using namespace faults;
namespace fs = std::filesystem;

namespace {

constexpr double kRunLimit = 120;  // wall-clock seconds: a run past this has hung
constexpr const char* kSize = "720x1280";
constexpr const char* kSeed = "3";
// The home screen's decorations take touches once it has panned up (about 12 s); the play button
// opens the selector 0.33 s after the tap and a 0.3 s cross-fade.
constexpr double kHomeTapsFrom = 12.5;
constexpr const char* kHomeQuitAt = "23";
constexpr const char* kLoadingQuitAt = "6.5";

std::string work() {
    return FAULTS_WORK;
}

// Taps on the home screen of a 720 x 1280 frame: the headline's cogs, the factory's wheel, both
// ornaments, then Santa and a chimney by turns (each picks one of its sounds at random), and the
// play button last.
std::string homeTaps() {
    struct Tap {
        float x, y;
    };
    std::vector<Tap> taps = {{350, 1030}, {40, 230}, {548, 640}, {635, 690}};
    for (int i = 0; i < 8; ++i) {
        taps.push_back({370, 430});
        taps.push_back({110, 400});
    }
    taps.push_back({390, 760});  // off the button's centre, as a finger lands
    std::string script;
    double t = kHomeTapsFrom;
    char line[96];
    for (const Tap& tap : taps) {
        std::snprintf(line, sizeof line, "%.2f down %.0f %.0f\n%.2f up %.0f %.0f\n", t, tap.x, tap.y, t + 0.1,
                      tap.x, tap.y);
        script += line;
        t += 0.4;
    }
    return script;
}

// The taps' script, written once a process. Both home entries and the plan step write it while the
// others' runs may be reading it, so a whole copy is renamed into place: a run never reads it cut
// short or empty (and so without its taps).
std::string homeScript() {
    static const std::string path = [] {
        const std::string script = work() + "/home_taps.txt";
        const std::string part = script + "." + std::to_string(getpid());
        writeFile(part, homeTaps());
        fs::rename(part, script);
        return script;
    }();
    return path;
}

struct Plan {
    std::string name;                   // loading, home, game, or toy:<level>
    std::vector<std::string> args;      // what the program is given besides the common options
    std::vector<std::string> expected;  // the screens the run must reach, in order
};

Plan planNamed(const std::string& name, const std::string& gameQuitAt = "") {
    if (name == "loading") {
        return {name, {"--quit-at", kLoadingQuitAt}, {"Loading", "Home"}};
    }
    if (name == "home") {
        return {name,
                {"--touch-script", homeScript(), "--quit-at", kHomeQuitAt},
                {"Loading", "Home", "Selector"}};
    }
    if (name == "game") {
        std::vector<std::string> args = {"--autoplay"};
        if (!gameQuitAt.empty()) {
            args.insert(args.end(), {"--quit-at", gameQuitAt});
        }
        return {name,
                args,
                {"Loading", "Home", "Selector", "GameAScene", "GameBScene", "GameDScene", "Selector"}};
    }
    const std::string level = name.substr(4);  // toy:<level>
    return {name, {"--level", level, "--autoplay"}, {"GameAScene", "GameBScene", "GameDScene", "Selector"}};
}

struct Outcome {
    RunResult run;
    std::vector<LogLine> log;
};

// One run of the program on the resource tree `resources`, its files named after `tag`.
Outcome runPlan(const Plan& plan, const std::string& resources, const std::string& tag) {
    const std::string base = work() + "/runs/" + tag;
    const std::string data = freshFolder(base + ".data");
    std::vector<std::string> args = {FAULTS_PROGRAM, "--headless", "--seed",      kSeed,
                                     "--size",       kSize,        "--resources", resources,
                                     "--data-dir",   data,         "--event-log", base + ".jsonl"};
    args.insert(args.end(), plan.args.begin(), plan.args.end());
    Outcome o;
    o.run = runProgram(args, kRunLimit, base + ".stderr");
    o.log = readEventLog(base + ".jsonl");
    fs::remove_all(data);
    return o;
}

// Log texts with the resource root taken out, so that runs on different copies compare.
std::set<std::string> textsWithoutRoot(const std::vector<LogLine>& log, const std::string& root) {
    std::set<std::string> texts;
    for (std::string text : fieldsOf(log, "log", "text")) {
        for (size_t at; (at = text.find(root)) != std::string::npos;) {
            text.replace(at, root.size(), "<resources>");
        }
        texts.insert(text);
    }
    return texts;
}

bool startsWith(const std::vector<std::string>& all, const std::vector<std::string>& prefix) {
    return all.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), all.begin());
}

// --------------------------------------------------------------------------------------- the plan

// The files of the tree, relative to its root, in order.
std::vector<std::string> filesOf(const std::string& root) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files.push_back(fs::relative(entry.path(), root).string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The files the references played (effects and songs), by plan.
std::set<std::string> playedIn(const Outcome& o) {
    std::set<std::string> played;
    for (const LogLine& l : o.log) {
        if (l.is("sound") || (l.is("music") && l.field("op") == "play")) {
            played.insert(l.field("file"));
        }
    }
    return played;
}

// Which plan a picture or toy file falls under, by its name; "" when no rule knows it.
std::string planOfPicture(const std::string& rel) {
    const std::string name = fs::path(rel).filename().string();
    auto starts = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    for (const std::string level : kToyList) {
        if (rel == "game_config/game_" + level + ".plist" || starts((level + "0.").c_str()) ||
            starts((level + "1.").c_str())) {
            return "toy:" + level;
        }
    }
    if (starts("Loading.") || starts("Logo.")) {
        return "loading";
    }
    if (starts("HomeScreen") || starts("opening_snowflex") || name == "bubble.png" ||
        name == "home_star.png") {
        return "home";
    }
    if (starts("Common") || starts("Selector") || name == "fire.png") {
        return "game";
    }
    return "";
}

struct PlanFile {
    std::map<std::string, std::string> planOf;  // file -> plan name
    std::string gameQuitAt;                     // when the game plan's run stops
    std::string error;                          // why the plan could not be made
};

std::string planPath() {
    return work() + "/plan.txt";
}

// Runs the references on the intact tree and decides the plan of every file.
PlanFile makePlan() {
    PlanFile p;
    std::map<std::string, Outcome> refs;
    for (const char* name : {"loading", "home", "game"}) {
        refs[name] = runPlan(planNamed(name), FAULTS_RESOURCES, std::string("reference-") + name);
        const Outcome& o = refs[name];
        const std::vector<std::string> scenes = fieldsOf(o.log, "scene", "name");
        if (!o.run.clean() || !startsWith(scenes, planNamed(name).expected)) {
            p.error = std::string("the intact game's ") + name + " run: " + o.run.describe() +
                      ", screens: " + joined(scenes);
            return p;
        }
    }
    // The game plan stops 10 s after the selector is back from the first toy.
    int selectors = 0;
    for (const LogLine& l : refs["game"].log) {
        if (l.is("scene") && l.field("name") == "Selector" && ++selectors == 2) {
            p.gameQuitAt = std::to_string(static_cast<int>(l.time()) + 10);
        }
    }
    const std::set<std::string> inHome = playedIn(refs["home"]);
    const std::set<std::string> inGame = playedIn(refs["game"]);
    // The taps must still reach what they aim at, or the home files would go untested where used.
    for (const char* sound : {"sounds/logo_cogs.ogg", "sounds/cogs.ogg", "sounds/ornament.ogg",
                              "sounds/home_santa_touch_0.ogg", "sounds/chimney0.ogg", "sounds/click.ogg"}) {
        if (!inHome.count(sound)) {
            p.error += std::string("the home screen's taps no longer play ") + sound + "; ";
        }
    }
    for (const std::string& rel : filesOf(FAULTS_RESOURCES)) {
        std::string plan = planOfPicture(rel);
        if (rel.rfind("sounds/", 0) == 0) {
            plan = inGame.count(rel) ? "game" : inHome.count(rel) ? "home" : "loading";
        }
        if (plan.empty()) {
            p.error += "no plan says where " + rel + " is used; ";
        }
        p.planOf[rel] = plan;
    }
    return p;
}

void writePlan(const PlanFile& p) {
    std::string text = "game-quit-at " + p.gameQuitAt + "\n";
    for (const auto& [file, plan] : p.planOf) {
        text += plan + " " + file + "\n";
    }
    writeFile(planPath(), text);
}

PlanFile readPlan() {
    PlanFile p;
    std::istringstream lines(readFile(planPath()));
    for (std::string a, b; lines >> a >> b;) {
        if (a == "game-quit-at") {
            p.gameQuitAt = b;
        } else {
            p.planOf[b] = a;
        }
    }
    if (p.planOf.empty()) {
        p.error = "no plan in " + planPath() + " (run faults_missing_assets --plan first)";
    }
    return p;
}

// ---------------------------------------------------------------------------------------- the runs

// A copy of the tree made of hard links (a plain copy where links cannot be made), from which one
// file at a time is taken away and put back; the real tree is never written.
class TreeCopy {
public:
    explicit TreeCopy(const std::string& root) : _root(root) {
        std::error_code ec;
        fs::remove_all(_root, ec);
        fs::copy(FAULTS_RESOURCES, _root, fs::copy_options::recursive | fs::copy_options::create_hard_links,
                 ec);
        if (ec) {
            fs::remove_all(_root, ec);
            fs::copy(FAULTS_RESOURCES, _root, fs::copy_options::recursive);
        }
    }
    ~TreeCopy() {
        std::error_code ec;
        fs::remove_all(_root, ec);
    }
    const std::string& root() const { return _root; }
    // Takes `rel` away until the returned guard goes.
    struct Removed {
        std::string copy, original;
        ~Removed() {
            std::error_code ec;
            fs::create_hard_link(original, copy, ec);
            if (ec) {
                fs::copy_file(original, copy, ec);
            }
        }
    };
    Removed remove(const std::string& rel) const {
        fs::remove(_root + "/" + rel);
        return {_root + "/" + rel, std::string(FAULTS_RESOURCES) + "/" + rel};
    }

private:
    std::string _root;
};

std::unique_ptr<TreeCopy> tree;
// What the intact game logs in each plan's run, the resource root taken out.
std::map<std::string, std::set<std::string>> references;

class MissingFile : public ::testing::Test {
public:
    MissingFile(std::string file, Plan plan) : _file(std::move(file)), _plan(std::move(plan)) {}

    void TestBody() override {
        if (!references.count(_plan.name)) {
            // The plan step has run the loading, home and game references already; a toy's is run here.
            const std::string made = work() + "/runs/reference-" + tag(_plan.name) + ".jsonl";
            if (_plan.name.rfind("toy:", 0) != 0 && fs::exists(made)) {
                references[_plan.name] = textsWithoutRoot(readEventLog(made), FAULTS_RESOURCES);
            } else {
                const Outcome ref = runPlan(_plan, tree->root(), "reference-" + tag(_plan.name));
                references[_plan.name] = textsWithoutRoot(ref.log, tree->root());
                ASSERT_TRUE(ref.run.clean()) << "the intact game: " << ref.run.describe();
            }
        }
        const std::set<std::string>& before = references[_plan.name];
        Outcome o;
        {
            TreeCopy::Removed gone = tree->remove(_file);
            o = runPlan(_plan, tree->root(), "without-" + tag(_file));
        }
        const std::string where = " (" + work() + "/runs/without-" + tag(_file) + ".*)";
        EXPECT_TRUE(o.run.clean()) << o.run.describe() << where;

        const std::string name = fs::path(_file).filename().string();
        std::vector<std::string> naming;
        for (const std::string& text : textsWithoutRoot(o.log, tree->root())) {
            if (text.find(name) != std::string::npos && !before.count(text)) {
                naming.push_back(text);
            }
        }
        EXPECT_FALSE(naming.empty()) << "no log line names " << name << where;

        const std::vector<std::string> scenes = fieldsOf(o.log, "scene", "name");
        EXPECT_TRUE(startsWith(scenes, _plan.expected))
            << "the screens came as " << joined(scenes) << ", expected " << joined(_plan.expected) << where;
        if (_plan.name.rfind("toy:", 0) == 0) {
            EXPECT_NE(o.run.err.find("autoplay: finished"), std::string::npos)
                << "the toy was not finished" << where;
        }
    }

    static std::string tag(std::string s) {
        std::replace_if(
            s.begin(), s.end(), [](char c) { return c == '/' || c == ':' || c == '.'; }, '_');
        return s;
    }

private:
    std::string _file;
    Plan _plan;
};

struct Options {
    bool plan = false;
    std::string group;
    int shard = 0;
    int shards = 1;
};

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--plan") {
            o.plan = true;
        } else if (a == "--group" && i + 1 < argc) {
            o.group = argv[++i];
        } else if (a == "--shard" && i + 1 < argc) {
            std::sscanf(argv[++i], "%d/%d", &o.shard, &o.shards);
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const Options options = parseOptions(argc, argv);
    fs::create_directories(work() + "/runs");
    if (options.plan) {
        const PlanFile p = makePlan();
        if (!p.error.empty()) {
            std::fprintf(stderr, "faults_missing_assets: %s\n", p.error.c_str());
            return 1;
        }
        writePlan(p);
        std::map<std::string, int> count;
        for (const auto& [file, plan] : p.planOf) {
            ++count[plan.rfind("toy:", 0) == 0 ? "toys" : plan];
        }
        for (const auto& [plan, n] : count) {
            std::printf("%s: %d files\n", plan.c_str(), n);
        }
        return 0;
    }
    const PlanFile p = readPlan();
    if (!p.error.empty()) {
        std::fprintf(stderr, "faults_missing_assets: %s\n", p.error.c_str());
        return 1;
    }
    tree = std::make_unique<TreeCopy>(work() + "/tree-" + MissingFile::tag(options.group) + "-" +
                                      std::to_string(options.shard));
    int index = 0;
    for (const auto& [file, planName] : p.planOf) {
        if (planName != options.group || index++ % options.shards != options.shard) {
            continue;
        }
        const Plan plan = planNamed(planName, p.gameQuitAt);
        ::testing::RegisterTest(MissingFile::tag(planName).c_str(), MissingFile::tag(file).c_str(), nullptr,
                                nullptr, __FILE__, __LINE__,
                                [file, plan]() -> ::testing::Test* { return new MissingFile(file, plan); });
    }
    const int status = RUN_ALL_TESTS();
    tree.reset();
    return status;
}
