// The HTTP seam: one blocking GET, run by the HTTP client on its worker thread. A transport never
// throws; every failure comes back as status 0 with an error text.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

struct HttpLimits {
    long connectTimeoutMs = 5000;            // to establish the connection
    long totalTimeoutMs = 15000;             // for the whole exchange
    size_t maxBodyBytes = 8u * 1024 * 1024;  // a longer body aborts the exchange
    int maxRedirects = 3;                    // one more fails the exchange
    bool allowPlainHttp = false;             // http:// (and redirects to it) refused unless set
};

struct HttpResult {
    int status = 0;             // the HTTP status; 0 when no complete answer arrived
    std::vector<uint8_t> body;  // empty on failure
    std::string error;          // why it failed; empty on success (any status)
};

class PlatformHttp {
public:
    virtual ~PlatformHttp() = default;
    // Fetches `url` within `limits`. Returns early with status 0 once `abort` reads true.
    // Called from one worker thread at a time.
    virtual HttpResult get(const std::string& url, const HttpLimits& limits,
                           const std::atomic<bool>& abort) = 0;

    // A transport that answers by itself, later (a browser's fetch, where there are no threads),
    // takes the exchange here and returns true; it then calls `done` once, on the main thread. The
    // default declines, and the client runs get() on its worker.
    virtual bool startGet(const std::string& /*url*/, const HttpLimits& /*limits*/,
                          std::function<void(HttpResult)> /*done*/) {
        return false;
    }
};

}  // namespace eng
