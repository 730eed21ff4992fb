// What the game needs from an analytics service: five fire-and-forget calls. The host installs one
// (on the desktop, a client that only writes a local log). A children's game: events carry only the
// game's own names and numbers, never anything that identifies a device or a child.
#pragma once

#include <string>

#include "Utils/Utils.h"

class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    virtual void initialise() = 0;
    virtual void startSession() = 0;
    virtual void endSession() = 0;
    virtual void logEvent(const std::string& name, const AnalyticsParams& params, bool timed) = 0;
    virtual void endTimedEvent(const std::string& name, const AnalyticsParams& params) = 0;
};
