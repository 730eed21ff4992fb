// Runs of the real program for the fault tests: a child process with a wall-clock limit (a run that
// hangs is killed and reported as such), its stderr kept in a file, and readers of the event log it
// wrote. Header-only, shared by the fault test programs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace faults {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct RunResult {
    int status = -1;     // exit status, or 128 + the signal that ended it
    bool hung = false;   // killed for running past its limit
    double seconds = 0;  // wall-clock time it took
    std::string err;     // what it wrote to stderr

    // The first line of a sanitizer report in stderr, or "" when there is none.
    std::string sanitizerReport() const {
        for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                 "runtime error:", "AddressSanitizer:", "UndefinedBehaviorSanitizer"}) {
            size_t at = err.find(mark);
            if (at != std::string::npos) {
                size_t begin = err.rfind('\n', at);
                begin = begin == std::string::npos ? 0 : begin + 1;
                return err.substr(begin, err.find('\n', at) - begin);
            }
        }
        return {};
    }
    // Whether it ended by itself with status 0 and no sanitizer report.
    bool clean() const { return !hung && status == 0 && sanitizerReport().empty(); }
    // A short account for failure messages.
    std::string describe() const {
        std::string s = hung ? "hung (killed)" : "status " + std::to_string(status);
        std::string report = sanitizerReport();
        if (!report.empty()) {
            s += ", sanitizer: " + report;
        }
        return s;
    }
};

// Runs `args` (args[0] is the program's path) with stdout discarded and stderr kept in `errFile`;
// kills it when it runs longer than `limitSeconds`.
inline RunResult runProgram(const std::vector<std::string>& args, double limitSeconds,
                            const std::string& errFile) {
    RunResult result;
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        result.err = "cannot start " + args[0];
        return result;
    }
    int wstatus = 0;
    for (;;) {
        if (waitpid(pid, &wstatus, WNOHANG) == pid) {
            break;
        }
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > limitSeconds) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            result.hung = true;
            break;
        }
        const timespec pause{0, 2'000'000};
        nanosleep(&pause, nullptr);
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.err = readFile(errFile);
    return result;
}

// One line of the program's event log, kept whole; fields are read by name.
struct LogLine {
    std::string raw;

    // The text of a string field ("" when absent); escapes are left as written.
    std::string field(const std::string& name) const {
        const std::string key = "\"" + name + "\":\"";
        size_t at = raw.find(key);
        if (at == std::string::npos) {
            return {};
        }
        at += key.size();
        size_t end = at;
        while (end < raw.size() && raw[end] != '"') {
            end += raw[end] == '\\' ? 2 : 1;
        }
        return raw.substr(at, end - at);
    }
    double time() const { return std::atof(raw.c_str() + raw.find(':') + 1); }
    bool is(const std::string& type) const {
        return raw.find("\"type\":\"" + type + "\"") != std::string::npos;
    }
};

inline std::vector<LogLine> readEventLog(const std::string& path) {
    std::vector<LogLine> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back({line});
    }
    return lines;
}

// One field of every line of a type, in order: fieldsOf(log, "scene", "name") gives the screens in the
// order they became the running one, fieldsOf(log, "log", "text") the engine's log lines.
inline std::vector<std::string> fieldsOf(const std::vector<LogLine>& log, const std::string& type,
                                         const std::string& name) {
    std::vector<std::string> values;
    for (const LogLine& l : log) {
        if (l.is(type)) {
            values.push_back(l.field(name));
        }
    }
    return values;
}

inline std::string joined(const std::vector<std::string>& items, const char* separator = ", ") {
    std::string s;
    for (const std::string& item : items) {
        s += (s.empty() ? "" : separator) + item;
    }
    return s;
}

// A fresh, empty folder (whatever was there is removed).
inline std::string freshFolder(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::create_directories(path);
    return path;
}

}  // namespace faults
