/*
 * Runs GET requests through the page's fetch and returns their answers to the game without
 * blocking. startGet files the callback in a table under a new number and passes that number to
 * web_fetch; when the exchange ends, finish copies the answer into the module's memory and calls
 * web_http_done. That function looks the number up, takes the callback out of the table and queues
 * it on the director's scheduler. The number is the only link between the two sides, so the
 * callback has to be in the table before the fetch starts.
 */
#include "WebHttp.h"

#include <emscripten.h>

#include <map>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

namespace eng::web {

namespace {

// The map is allocated once and not deleted, so an answer that arrives late still finds a valid
// table.
std::map<int, std::function<void(HttpResult)>>& exchanges() {
    static auto* m = new std::map<int, std::function<void(HttpResult)>>();
    return *m;
}

// clang-format off
EM_JS(void, web_fetch, (int id, const char* urlPtr, double totalMs, double maxBytes, int allowPlain,
                        int allowRedirects), {
    const url = UTF8ToString(urlPtr);
    const abort = new AbortController();
    let finished = false;
    const finish = function(status, body, error) {
        // Both the timer and the fetch's own outcome lead here. The first one wins, so an exchange
        // reports back once and its buffers are allocated once.
        if (finished) return;
        finished = true;
        clearTimeout(timer);
        const size = body ? body.length : 0;
        // An empty body is passed as a null pointer with size 0. HEAPU8 is used only after
        // _malloc, because an allocation can grow the memory and replace that view.
        const bodyPtr = size ? _malloc(size) : 0;
        if (size) HEAPU8.set(body, bodyPtr);
        const errorSize = lengthBytesUTF8(error) + 1;
        const errorPtr = _malloc(errorSize);
        stringToUTF8(error, errorPtr, errorSize);
        // web_http_done copies the body and the error text before it returns, so both buffers can
        // be freed right after the call.
        _web_http_done(id, status, bodyPtr, size, errorPtr);
        if (bodyPtr) _free(bodyPtr);
        _free(errorPtr);
    };
    const timer = setTimeout(function() {
        // Aborting rejects the fetch, but that handler runs only after this function has ended, so
        // the timeout message is the one reported.
        abort.abort();
        finish(0, null, "timed out after " + totalMs + " ms");
    }, totalMs);
    fetch(url, { signal: abort.signal, redirect: "follow", credentials: "omit", cache: "no-store" })
        .then(function(response) {
            if (response.redirected && !allowRedirects) throw new Error("redirected, and no redirect is allowed");
            // response.url is the final address after redirects, so the check covers where the
            // answer really came from.
            if (!allowPlain && !response.url.startsWith("https://")) throw new Error("redirected to plain HTTP: " + response.url);
            // A missing header counts as 0 and passes; the count kept while reading is what
            // enforces the cap then.
            const declared = Number(response.headers.get("content-length") || 0);
            if (declared > maxBytes) throw new Error("the body is larger than " + maxBytes + " bytes");
            const status = response.status;
            if (!response.body) return response.arrayBuffer().then(function(b) { return [status, new Uint8Array(b)]; });
            const reader = response.body.getReader();
            const parts = [];
            let total = 0;
            const pump = function() {
                return reader.read().then(function(piece) {
                    if (piece.done) {
                        const all = new Uint8Array(total);
                        let at = 0;
                        parts.forEach(function(p) { all.set(p, at); at += p.length; });
                        return [status, all];
                    }
                    // The total is checked before the piece is kept: with a cap of 1000 bytes,
                    // pieces of 600 and 500 make 1100, and the exchange is aborted with only the
                    // first one stored.
                    total += piece.value.length;
                    if (total > maxBytes) {
                        abort.abort();
                        throw new Error("the body is larger than " + maxBytes + " bytes");
                    }
                    parts.push(piece.value);
                    return pump();
                });
            };
            return pump();
        })
        .then(function(answer) { finish(answer[0], answer[1], ""); },
              function(error) { finish(0, null, String(error && error.message || error)); });
});
// clang-format on

class WebHttp final : public PlatformHttp {
public:
    // Answers at once with an error and starts nothing: waiting here would hold up the event loop
    // that fetch needs in order to finish.
    HttpResult get(const std::string& url, const HttpLimits&, const std::atomic<bool>&) override {
        HttpResult r;
        r.error = "a browser has no blocking HTTP: " + url;
        return r;
    }

    bool startGet(const std::string& url, const HttpLimits& limits,
                  std::function<void(HttpResult)> done) override {
        static int next = 0;
        const int id = ++next;
        exchanges()[id] = std::move(done);
        // web_fetch turns the URL into a JavaScript string before it returns, so the pointer need
        // not outlive the call. The redirect limit shrinks to yes or no: 1 and 5 act alike.
        web_fetch(id, url.c_str(), static_cast<double>(limits.totalTimeoutMs),
                  static_cast<double>(limits.maxBodyBytes), limits.allowPlainHttp ? 1 : 0,
                  limits.maxRedirects > 0 ? 1 : 0);
        // True means only that the exchange was started; failures arrive later through the
        // callback.
        return true;
    }
};

}  // namespace

std::unique_ptr<PlatformHttp> createWebHttp() {
    return std::make_unique<WebHttp>();
}

}  // namespace eng::web

// Called by the page when an exchange ends; the answer reaches the game at the next frame.
extern "C" EMSCRIPTEN_KEEPALIVE void web_http_done(int id, int status, const uint8_t* body, int size,
                                                   const char* error) {
    auto& pending = eng::web::exchanges();
    auto it = pending.find(id);
    if (it == pending.end()) {
        return;
    }
    eng::HttpResult result;
    result.status = status;
    // Status 0 marks an exchange that failed, so its result carries no body.
    if (status != 0 && size > 0) {
        result.body.assign(body, body + size);
    }
    result.error = error ? error : "";
    // The entry leaves the table before the callback is queued, so a second answer with the same
    // number finds nothing and is ignored.
    auto done = std::move(it->second);
    pending.erase(it);
    eng::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
}
