/*
 * Writes analytics calls as JSON lines to two places, the event log and an optional file. Session
 * changes, events and ends of timed events each build the same fields twice, once for
 * EventLog::record() and once for append(). The file is opened at the first line written and stays
 * open until the destructor closes it.
 */
#include "DesktopAnalytics.h"

#include "engine/Director.h"
#include "engine/EventLog.h"
#include "engine/Log.h"

using namespace eng;

namespace {

// The opening brace alone makes the length 1, so a longer string means a pair is already in and a
// comma is due. No parameters give {}.
std::string paramsJson(const AnalyticsParams& params) {
    std::string out = "{";
    for (const auto& [key, value] : params) {
        if (out.size() > 1) {
            out += ',';
        }
        out += EventLog::quote(key) + ":" + EventLog::quote(value);
    }
    return out + "}";
}

double now() {
    return Director::getInstance()->getTotalTime();
}

}  // namespace

DesktopAnalytics::DesktopAnalytics(std::string filePath) : _path(std::move(filePath)) {}

DesktopAnalytics::~DesktopAnalytics() {
    if (_file) {
        std::fclose(_file);
    }
}

void DesktopAnalytics::append(const std::string& line) {
    if (_path.empty() || _failed) {
        return;
    }
    if (!_file) {
        // Append mode keeps the lines of earlier runs.
        _file = std::fopen(_path.c_str(), "ab");
        if (!_file) {
            // Remembered for the life of the object, so the open is not retried and the message
            // appears once.
            _failed = true;
            log("analytics: cannot append to %s; events go to the event log only", _path.c_str());
            return;
        }
    }
    std::fputs(line.c_str(), _file);
    std::fputc('\n', _file);
    // Flushed line by line, so events already written survive a crash of the program.
    std::fflush(_file);
}

void DesktopAnalytics::session(const char* op) {
    EventLog::record("analytics", {{"session", std::string(op)}});
    append(EventLog::toJson(now(), "analytics", {{"session", std::string(op)}}));
}

void DesktopAnalytics::initialise() {
    session("init");
}
void DesktopAnalytics::startSession() {
    session("start");
}
void DesktopAnalytics::endSession() {
    session("end");
}

void DesktopAnalytics::logEvent(const std::string& name, const AnalyticsParams& params, bool timed) {
    // The parameters are already JSON text, hence the RawJson wrapper instead of a plain string.
    const EventLog::RawJson p{paramsJson(params)};
    EventLog::record("analytics", {{"event", name}, {"params", p}, {"timed", timed}});
    append(EventLog::toJson(now(), "analytics", {{"event", name}, {"params", p}, {"timed", timed}}));
}

void DesktopAnalytics::endTimedEvent(const std::string& name, const AnalyticsParams& params) {
    const EventLog::RawJson p{paramsJson(params)};
    EventLog::record("analytics", {{"event", name}, {"params", p}, {"end", true}});
    append(EventLog::toJson(now(), "analytics", {{"event", name}, {"params", p}, {"end", true}}));
}
