// The real program where its files are something else: a FIFO (opening one for reading or writing
// waits for the other end for ever), a device, a folder, a link to one, and a disk that fills up in
// the middle of a line. Every run ends by itself, a log line names the file and what stands there,
// and analytics.jsonl keeps one whole JSON object a line.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "FaultRun.h"

using namespace faults;
namespace fs = std::filesystem;

namespace {

// The home screen runs from 5.88 s: the loading screen has counted the launch and written analytics.
constexpr const char* kQuitAt = "6.5";
constexpr double kRunLimit = 60;

std::string folderFor(const std::string& name) {
    return freshFolder(std::string(FAULTS_WORK) + "/hostile_files/" + name);
}

RunResult launch(const std::string& dir, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {FAULTS_PROGRAM, "--headless", "--seed",      "3",
                                     "--size",       "720x1280",   "--resources", FAULTS_RESOURCES,
                                     "--data-dir",   dir,          "--quit-at",   kQuitAt};
    args.insert(args.end(), extra.begin(), extra.end());
    return runProgram(args, kRunLimit, dir + ".stderr");
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

// One analytics line as the program writes it: a JSON object with its time and type.
bool wholeAnalyticsLine(const std::string& line) {
    return line.rfind("{\"t\":", 0) == 0 && line.find("\"type\":\"analytics\"") != std::string::npos &&
           !line.empty() && line.back() == '}';
}

TEST(HostileFiles, WhatStandsInAFilesPlaceIsNamedAndPassedOver) {
    struct Case {
        const char* name;
        const char* file;  // in the writable folder
        std::function<void(const std::string&)> make;
        const char* expected;  // in the log line that names the file
    };
    const std::vector<Case> cases = {
        {"analytics_fifo", "analytics.jsonl",
         [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "cannot append (it is a FIFO)"},
        {"analytics_full_device", "analytics.jsonl",
         [](const std::string& p) { fs::create_symlink("/dev/full", p); }, "cannot append (it is a device)"},
        {"analytics_folder", "analytics.jsonl", [](const std::string& p) { fs::create_directory(p); },
         "cannot append (it is a folder)"},
        {"analytics_link_to_fifo", "analytics.jsonl",
         [](const std::string& p) {
             ASSERT_EQ(::mkfifo((p + ".fifo").c_str(), 0644), 0);
             fs::create_symlink(p + ".fifo", p);
         },
         "cannot append (it is a FIFO)"},
        {"settings_fifo", "settings.txt",
         [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "is not a file"},
        {"settings_tmp_fifo", "settings.txt.tmp",
         [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "removed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = folderFor(c.name);
        const std::string path = dir + "/" + c.file;
        c.make(path);
        const RunResult run = launch(dir);
        EXPECT_TRUE(run.clean()) << run.describe() << " (" << dir << ".stderr)";
        bool named = false;
        for (const std::string& line : linesOf(run.err)) {
            named =
                named || (line.find(path) != std::string::npos && line.find(c.expected) != std::string::npos);
        }
        EXPECT_TRUE(named) << "no line names " << path << " and '" << c.expected << "':\n" << run.err;
    }
    // The event log given a FIFO: refused at the start, as a bad option is.
    const std::string dir = folderFor("event_log_fifo");
    ASSERT_EQ(::mkfifo((dir + "/events.jsonl").c_str(), 0644), 0);
    const RunResult run = launch(dir, {"--event-log", dir + "/events.jsonl"});
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("it is a FIFO"), std::string::npos) << run.err;
}

// A file system that fills up, made with the file-size limit (which binds root too): the program's
// appends fail part way through a line. The failure is logged once; the next launch ends the cut
// line before it appends, so a cut line never swallows a whole one.
TEST(HostileFiles, AFullDiskCutsAtMostOneLineAndIsLoggedOnce) {
    const std::string dir = folderFor("full_disk");
    const std::string path = dir + "/analytics.jsonl";
    // An earlier run cut short inside a line. Below the limit is room for the newline that ends it,
    // the launch's first line (session init, 50 bytes) and part of its second.
    const std::string earlier = "{\"t\":1.5,\"type\":\"anal";
    constexpr rlim_t kLimit = 16384;
    constexpr size_t kRoom = 75;
    const std::string start = "{\"t\":0.0000,\"type\":\"analytics\",\"session\":\"start\"}\n";
    std::string filler;
    while (filler.size() + start.size() + earlier.size() + kRoom < kLimit - start.size()) {
        filler += start;
    }
    const size_t pad = kLimit - kRoom - earlier.size() - filler.size() - start.size();
    filler += start.substr(0, start.size() - 2) + ",\"pad\":\"" + std::string(pad - 10, 'x') + "\"}\n";
    writeFile(path, filler + earlier);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = kLimit;
    // Inherited by the program: its writes past the limit fail with EFBIG instead of a signal.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    const RunResult full = launch(dir);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(full.clean()) << full.describe() << "\n" << full.err;
    EXPECT_EQ(count(full.err, path + ": its last line is cut short"), 1u) << full.err;
    EXPECT_EQ(count(full.err, path + ": cannot append (File too large)"), 1u) << full.err;
    EXPECT_EQ(fs::file_size(path), kLimit);

    const RunResult next = launch(dir);
    EXPECT_TRUE(next.clean()) << next.describe();
    EXPECT_EQ(count(next.err, path + ": its last line is cut short"), 1u) << next.err;
    EXPECT_EQ(count(next.err, "cannot append"), 0u) << next.err;

    const std::string text = readFile(path);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::vector<std::string> cut;
    size_t whole = 0;
    for (const std::string& line : linesOf(text)) {
        if (wholeAnalyticsLine(line)) {
            ++whole;
        } else {
            cut.push_back(line);
        }
    }
    // The earlier run's piece and the one the full disk cut, each on a line of its own.
    ASSERT_EQ(cut.size(), 2u) << text.substr(filler.size());
    EXPECT_EQ(cut[0], "{\"t\":1.5,\"type\":\"anal");
    EXPECT_GT(whole, filler.size() / 60 + 2) << "the second launch appended nothing";
}

// A damaged picture the game asks for again and again (the sparkles' fire.png, each time a sparkle
// starts) is read and named in the log once: the texture cache remembers it failed.
TEST(HostileFiles, ADamagedPictureIsNamedOnceWhateverAsksForIt) {
    const std::string root = std::string(FAULTS_WORK) + "/hostile_files/damaged_tree";
    std::error_code ignored;
    fs::remove_all(root, ignored);
    std::error_code linked;
    fs::copy(FAULTS_RESOURCES, root, fs::copy_options::recursive | fs::copy_options::create_hard_links,
             linked);
    if (linked) {
        fs::remove_all(root, ignored);
        fs::copy(FAULTS_RESOURCES, root, fs::copy_options::recursive);
    }
    const std::string fire = root + "/sd/fire.png";
    ASSERT_TRUE(fs::exists(fire));
    fs::remove(fire);  // a link: the build's own file stays whole
    writeFile(fire, std::string("\x89PNG\r\n\x1a\n") + std::string(40, '\x07'));
    const std::string dir = folderFor("damaged_fire");
    const RunResult run =
        runProgram({FAULTS_PROGRAM, "--headless", "--seed", "4", "--size", "720x1280", "--resources", root,
                    "--data-dir", dir, "--level", "balloon", "--autoplay"},
                   120, dir + ".stderr");
    EXPECT_TRUE(run.clean()) << run.describe();
    EXPECT_EQ(count(run.err, "fire.png"), 1u) << run.err;
}

}  // namespace
