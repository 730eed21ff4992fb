// The Android log (logcat), behind a seam: on the device lines go to logcat; elsewhere (the desktop
// tests of the Java bridge) to stderr, or to a writer the test installs to read them.
#pragma once

#include <functional>
#include <string>

namespace eng::android {

// The priorities of logcat, with its numbers.
enum class LogPriority { Debug = 3, Info = 4, Warn = 5, Error = 6 };

// Writes one line under `tag`.
void writeLog(LogPriority priority, const char* tag, const std::string& text);
// printf-style writeLog.
void logPrint(LogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

using LogWriter = std::function<void(LogPriority priority, const std::string& tag, const std::string& text)>;
// Sends every line to `writer` instead (tests); an empty writer restores the default.
void setLogWriter(LogWriter writer);

// The tag of the engine's own log lines.
inline constexpr const char* kEngineLogTag = "toyworkshop";
// From now on every engine log line (eng::log) is written at Info under kEngineLogTag, and no longer
// to stderr, which nobody reads on a device. Once per process.
void routeEngineLog();

}  // namespace eng::android
