// The game's analytics client on every platform: nothing leaves the device. Every call becomes an "analytics"
// line of the event log and the same JSON line appended to analytics.jsonl in the writable folder. Appends
// are checked: a failure (a full disk, a file grown past its limit) is logged once for each reason, and the
// events go on to the event log. A last line left cut short, by an earlier run or by a failed append, is
// ended before the next line, so every whole line is one JSON object.
#pragma once

#include <set>
#include <string>

#include "Utils/AnalyticsClient.h"

class LocalAnalytics : public AnalyticsClient {
public:
    // Appends to `filePath` ("" writes no file).
    explicit LocalAnalytics(std::string filePath);
    ~LocalAnalytics() override;

    void initialise() override;
    void startSession() override;
    void endSession() override;
    void logEvent(const std::string& name, const AnalyticsParams& params, bool timed) override;
    void endTimedEvent(const std::string& name, const AnalyticsParams& params) override;

private:
    void session(const char* op);
    void append(const std::string& line);
    bool open();

    std::string _path;
    int _fd = -1;
    bool _failed = false;    // the file cannot be opened: no more tries
    bool _cut = false;       // the file ends inside a line
    std::set<int> _reasons;  // the write errors already logged
};
