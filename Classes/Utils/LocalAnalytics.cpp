/*
 * Turns each analytics call into JSON and sends it two ways: to the event log first, then as one
 * line to a file that is opened on the first append. The session and event methods build the
 * fields, and append() does the file half, with the descriptor, _failed and _cut carrying the
 * file's state from line to line. File trouble cannot hold back the event log, because record()
 * has run by then.
 */
#include "Utils/LocalAnalytics.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Director.h"
#include "engine/EventLog.h"
#include "engine/FileOpen.h"
#include "engine/Log.h"

using namespace eng;

namespace {

// Every value is written as a quoted string, numbers included. A length above 1 means a pair
// already follows the brace, so a comma is due; no parameters give {}.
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

LocalAnalytics::LocalAnalytics(std::string filePath) : _path(std::move(filePath)) {}

LocalAnalytics::~LocalAnalytics() {
    if (_fd >= 0) {
        ::close(_fd);
    }
}

bool LocalAnalytics::open() {
    std::string reason;
    // Read access is needed as well as append, for the look at the last byte below.
    _fd = openPlainFile(_path, FileOpenMode::ReadAppend, reason);
    if (_fd < 0) {
        _failed = true;
        log("analytics: %s: cannot append (%s); events go to the event log only", _path.c_str(),
            reason.c_str());
        return false;
    }
    // A run that stopped in the middle of a line (a full disk, a kill) left it without its end.
    struct stat st {};
    // Starting from a newline makes an empty file, or one whose last byte cannot be read, count as
    // whole.
    char last = '\n';
    if (::fstat(_fd, &st) == 0 && st.st_size > 0 && ::pread(_fd, &last, 1, st.st_size - 1) == 1 &&
        last != '\n') {
        log("analytics: %s: its last line is cut short; it is ended before the next one", _path.c_str());
        _cut = true;
    }
    return true;
}

// The text is put together only after open() has run, since open() may set _cut.
void LocalAnalytics::append(const std::string& line) {
    if (_path.empty() || _failed || (_fd < 0 && !open())) {
        return;
    }
    // One write for the whole line, so a failure leaves at most this line cut.
    const std::string text = (_cut ? "\n" : "") + line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(_fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write that returns 0 sets no errno, so it is counted as a full disk.
        const int error = n < 0 ? errno : ENOSPC;
        // insert() reports true only for an error not seen before. The descriptor stays open, so
        // the next event tries the file again.
        if (_reasons.insert(error).second) {
            log("analytics: %s: cannot append (%s); events go to the event log only", _path.c_str(),
                std::strerror(error));
        }
        // Only the newline that ended a cut line got in: the file ends whole again; a piece of this
        // line got in: it ends cut.
        if (done > 0) {
            // With _cut set, done 1 is just the leading newline and clears it, while done 5
            // includes 4 bytes of this line and keeps it set.
            _cut = done > (_cut ? 1u : 0u);
        }
        return;
    }
    _cut = false;
}

void LocalAnalytics::session(const char* op) {
    EventLog::record("analytics", {{"session", std::string(op)}});
    append(EventLog::toJson(now(), "analytics", {{"session", std::string(op)}}));
}

void LocalAnalytics::initialise() {
    session("init");
}
void LocalAnalytics::startSession() {
    session("start");
}
void LocalAnalytics::endSession() {
    session("end");
}

void LocalAnalytics::logEvent(const std::string& name, const AnalyticsParams& params, bool timed) {
    const EventLog::RawJson p{paramsJson(params)};
    EventLog::record("analytics", {{"event", name}, {"params", p}, {"timed", timed}});
    append(EventLog::toJson(now(), "analytics", {{"event", name}, {"params", p}, {"timed", timed}}));
}

void LocalAnalytics::endTimedEvent(const std::string& name, const AnalyticsParams& params) {
    const EventLog::RawJson p{paramsJson(params)};
    EventLog::record("analytics", {{"event", name}, {"params", p}, {"end", true}});
    append(EventLog::toJson(now(), "analytics", {{"event", name}, {"params", p}, {"end", true}}));
}
