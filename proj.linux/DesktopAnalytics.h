// The desktop's analytics client: nothing leaves the machine. Every call becomes an "analytics" line
// of the event log and the same JSON line appended to analytics.jsonl in the writable folder.
#pragma once

#include <cstdio>
#include <string>

#include "Utils/AnalyticsClient.h"

class DesktopAnalytics : public AnalyticsClient {
public:
    // Appends to `filePath` ("" writes no file).
    explicit DesktopAnalytics(std::string filePath);
    ~DesktopAnalytics() override;

    void initialise() override;
    void startSession() override;
    void endSession() override;
    void logEvent(const std::string& name, const AnalyticsParams& params, bool timed) override;
    void endTimedEvent(const std::string& name, const AnalyticsParams& params) override;

private:
    void session(const char* op);
    void append(const std::string& line);

    std::string _path;
    std::FILE* _file = nullptr;
    bool _failed = false;
};
