/*
 * Forwards each analytics call to one process-wide client; with none installed the call does
 * nothing. Plain and timed events share the client's logEvent and differ only in its last
 * argument.
 */
#include "Utils/FlurryWrapper.h"

namespace {
// Built on first use, so a call made during static initialisation still finds a valid, empty
// pointer.
std::unique_ptr<AnalyticsClient>& client() {
    static std::unique_ptr<AnalyticsClient> c;
    return c;
}
}  // namespace

// Destroys the previous client, so a pointer from getClient() must not be kept across this call.
void FlurryWrapper::setClient(std::unique_ptr<AnalyticsClient> c) {
    client() = std::move(c);
}
AnalyticsClient* FlurryWrapper::getClient() {
    return client().get();
}

void FlurryWrapper::initialise() {
    if (client())
        client()->initialise();
}
void FlurryWrapper::startSession() {
    if (client())
        client()->startSession();
}
void FlurryWrapper::endSession() {
    if (client())
        client()->endSession();
}
void FlurryWrapper::logEventParams(const std::string& name, const AnalyticsParams& params) {
    if (client())
        client()->logEvent(name, params, false);
}
void FlurryWrapper::logEventParamsTimed(const std::string& name, const AnalyticsParams& params) {
    if (client())
        client()->logEvent(name, params, true);
}
void FlurryWrapper::endEventParams(const std::string& name, const AnalyticsParams& params) {
    if (client())
        client()->endTimedEvent(name, params);
}
