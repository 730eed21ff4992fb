// Hands the game's analytics events to the installed analytics client, unchanged. Without a client
// the calls go nowhere.
#pragma once

#include <memory>
#include <string>

#include "Utils/AnalyticsClient.h"
#include "Utils/Utils.h"

class FlurryWrapper {
public:
    FlurryWrapper() = delete;

    // Installs the client every call goes to (nullptr: none).
    static void setClient(std::unique_ptr<AnalyticsClient> client);
    static AnalyticsClient* getClient();

    // Session calls of start-up and the background / foreground switches.
    static void initialise();
    static void startSession();
    static void endSession();

    // An ordinary event.
    static void logEventParams(const std::string& name, const AnalyticsParams& params);
    // Starts a timed event.
    static void logEventParamsTimed(const std::string& name, const AnalyticsParams& params);
    // Ends the timed event of that name.
    static void endEventParams(const std::string& name, const AnalyticsParams& params);
};
