/*
 * Formats printf-style messages and passes each line to stderr and to the registered sinks. The
 * sink list, the id counter and the stderr switch sit in one shared state behind a mutex. Sinks
 * run after that mutex is released, so a sink may itself log, add or remove sinks without
 * deadlock. The same formatter serves formatString(), and a strict number parser stands beside
 * them.
 */
#include "engine/Log.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace eng {

namespace {

struct LogState {
    std::mutex mutex;  // lines may come from the HTTP or texture worker
    std::vector<std::pair<int, std::function<void(const std::string&)>>> sinks;
    int nextId = 1;
    bool toStderr = true;
};

LogState& state() {
    static LogState* s = new LogState();  // never destroyed: worker threads may log during exit
    return *s;
}

std::string vformat(const char* format, va_list args) {
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and leaves args for the real
    // pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) {
        return {};
    }
    // One extra byte takes the terminator: "abc" measures 3, is written into 4 bytes and cut back
    // to 3.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = vformat(format, args);
    va_end(args);
    LogState& s = state();
    std::vector<std::function<void(const std::string&)>> sinks;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.toStderr) {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
        // Because the list is copied here, a sink removed while another thread is logging may
        // still receive that one line.
        for (auto& entry : s.sinks) {
            sinks.push_back(entry.second);
        }
    }
    for (auto& sink : sinks) {
        sink(line);
    }
}

int addLogSink(std::function<void(const std::string&)> sink) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void removeLogSink(int id) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& e) { return e.first == id; });
}

void setLogToStderr(bool enabled) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.toStderr = enabled;
}

std::string formatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = vformat(format, args);
    va_end(args);
    return out;
}

bool parseNumber(const std::string& text, double& out) {
    if (text.empty()) {
        return false;
    }
    // strtod sets errno on a range error but never clears it, so an old value would look like a
    // failure.
    errno = 0;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The whole text must be used up: "12px" stops early, "1e999" overflows and "nan" is not
    // finite, so these fail. out may have been overwritten even then.
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(out);
}

}  // namespace eng
