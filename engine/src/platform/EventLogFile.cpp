/*
 * Writes the event log to a file and feeds ordinary log lines into it as well. A log sink turns
 * each line into a "log" event, and the writer given to EventLog appends the lines it receives to
 * the open file. Opening sets up file, writer and sink in that order, and closing undoes the sink
 * first and the file last.
 */
#include "engine/EventLogFile.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "engine/EventLog.h"
#include "engine/FileOpen.h"
#include "engine/Log.h"

namespace eng {

namespace {

struct OpenLog {
    std::mutex mutex;  // log lines may come from worker threads
    FILE* file = nullptr;
    int sink = 0;
};

OpenLog& state() {
    static OpenLog* s = new OpenLog();  // worker threads may still log during exit
    return *s;
}

}  // namespace

bool openEventLogFile(const std::string& path) {
    // Only one file is open at a time; the old one is closed even if the new one then fails to
    // open.
    closeEventLogFile();
    std::string reason;
    FILE* f = openPlainStream(path, FileOpenMode::Truncate, reason);
    if (!f) {
        log("%s: cannot open the event log for writing (%s)", path.c_str(), reason.c_str());
        return false;
    }
    OpenLog& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.file = f;
    }
    EventLog::setWriter([](const std::string& line) {
        OpenLog& st = state();
        std::lock_guard<std::mutex> lock(st.mutex);
        // After closing, the pointer is null and a late line is dropped.
        if (st.file) {
            std::fwrite(line.data(), 1, line.size(), st.file);
            std::fputc('\n', st.file);
            std::fflush(st.file);  // a run that crashes still leaves what happened before
        }
    });
    s.sink = addLogSink([](const std::string& line) { EventLog::record("log", {{"text", line}}); });
    return true;
}

void closeEventLogFile() {
    OpenLog& s = state();
    // Ids from addLogSink() start at 1, so 0 can stand for no sink.
    if (s.sink) {
        removeLogSink(s.sink);
        s.sink = 0;
    }
    EventLog::setWriter({});
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
}

void recordScriptedTouch(const ScriptedTouch& touch) {
    EventLog::record("touch", {{"phase", std::string(scriptedPhaseName(touch.phase))},
                               {"x", static_cast<double>(touch.location.x)},
                               {"y", static_cast<double>(touch.location.y)}});
}

}  // namespace eng
