/*
 * Carries log lines to one replaceable writer, or to the platform's default output when none is
 * set. Formatted lines and the engine's own both pass through writeLog, so a writer installed
 * later receives them too.
 */
#include "AndroidLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "engine/Log.h"

#ifdef __ANDROID__
#include <android/log.h>
// defaultWrite casts the priority straight to logcat's number, so the two must agree.
static_assert(static_cast<int>(eng::android::LogPriority::Debug) == ANDROID_LOG_DEBUG);
static_assert(static_cast<int>(eng::android::LogPriority::Error) == ANDROID_LOG_ERROR);
#endif

namespace eng::android {

namespace {

struct Writer {
    std::mutex mutex;
    LogWriter writer;
};

Writer& state() {
    static Writer* w = new Writer();  // never destroyed: worker threads may log during exit
    return *w;
}

void defaultWrite(LogPriority priority, const char* tag, const std::string& text) {
#ifdef __ANDROID__
    __android_log_write(static_cast<int>(priority), tag, text.c_str());
#else
    (void)priority;
    std::fprintf(stderr, "%s: %s\n", tag, text.c_str());
#endif
}

}  // namespace

void writeLog(LogPriority priority, const char* tag, const std::string& text) {
    LogWriter writer;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        // Copied under the lock but called after its release, so a writer may itself log or call
        // setLogWriter without deadlock; a replaced writer can still receive a line already under
        // way.
        writer = state().writer;
    }
    if (writer) {
        writer(priority, tag, text);
    } else {
        defaultWrite(priority, tag, text);
    }
}

void logPrint(LogPriority priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char buffer[1024];
    // Longer text is cut to 1023 bytes plus the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    writeLog(priority, tag, buffer);
}

void setLogWriter(LogWriter writer) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().writer = std::move(writer);
}

void routeEngineLog() {
    static std::once_flag once;
    // A second sink would write each engine line twice.
    std::call_once(once, [] {
        setLogToStderr(false);
        addLogSink([](const std::string& line) { writeLog(LogPriority::Info, kEngineLogTag, line); });
    });
}

}  // namespace eng::android
