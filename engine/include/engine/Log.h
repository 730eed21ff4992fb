// The engine log: printf-style lines, no levels. Lines go to stderr (logcat on Android) and to every
// installed sink (the event log, tests that read what was logged).
#pragma once

#include <functional>
#include <string>

namespace eng {

// Writes one formatted line to the log.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Called with each line (without its newline). Returns an id for removeLogSink.
int addLogSink(std::function<void(const std::string&)> sink);
// Removes a sink added by addLogSink.
void removeLogSink(int id);
// Turns printing to stderr on or off (tests may silence it); sinks still get every line.
void setLogToStderr(bool enabled);

// printf-style formatting into a std::string.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reads `text` as one finite number as strtod does, all of it (no "inf", nothing after);
// false when it is not one, `out` then undefined. The command line, touch scripts and the page share it.
bool parseNumber(const std::string& text, double& out);

}  // namespace eng
