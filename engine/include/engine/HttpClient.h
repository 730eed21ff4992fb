// HTTP GET on one worker thread, answers delivered on the main thread. Requests run one at a time
// in the order sent, each within the client's limits (connect 5 s, total 15 s, body 8 MiB, three
// redirects, HTTPS only unless plain HTTP is allowed). The transport is installed by the program
// (libcurl on desktop); without one every request answers status 0.
//
// Requesters that may go away: give the request an owner (setOwner); the callback is dropped when
// the owner no longer exists at delivery time. cancel() drops it as well. Requests, responses and
// callbacks are touched only on the main thread; the worker sees just the URL, the limits and the
// request's worker step.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/platform/PlatformHttp.h"

namespace eng {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    using Callback = std::function<void(HttpClient* client, HttpResponse* response)>;

    // A new GET request with no URL yet.
    static RefPtr<HttpRequest> create() { return RefPtr<HttpRequest>(new HttpRequest()); }

    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }
    // A text the requester attaches; it comes back on the response.
    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getTag() const { return _tag; }
    // Called on the main thread with the response.
    void setResponseCallback(Callback callback) { _callback = std::move(callback); }
    // Runs on the worker once the exchange is over, before the answer goes to the main thread, so
    // that slow work on the body (decoding a picture) never holds a frame up. It may change the
    // result; it must touch nothing the main thread owns (no reference-counted object). Copied when
    // the request is sent.
    using WorkerStep = std::function<void(HttpResult& result)>;
    void setWorkerStep(WorkerStep step) { _workerStep = std::move(step); }
    const WorkerStep& getWorkerStep() const { return _workerStep; }
    const Callback& getResponseCallback() const { return _callback; }
    // The object whose life bounds the callback: once it is gone, the response is dropped unseen.
    void setOwner(Ref* owner) {
        _owner = owner;
        _hasOwner = owner != nullptr;
    }
    // Drops the response when it arrives (the exchange itself may still run).
    void cancel() { _cancelled = true; }
    bool isCancelled() const { return _cancelled; }
    // Whether the response should still be handed to the callback.
    bool wantsResponse() const { return !_cancelled && !(_hasOwner && _owner.expired()); }

private:
    HttpRequest() = default;
    std::string _url;
    std::string _tag;
    Callback _callback;
    WorkerStep _workerStep;
    WeakPtr<Ref> _owner;
    bool _hasOwner = false;
    bool _cancelled = false;
};

class HttpResponse : public Ref {
public:
    // The request this answers.
    HttpRequest* getHttpRequest() const { return _request.get(); }
    // The HTTP status, or 0 when no answer arrived (no connection, time limit, size cap, ...).
    int getResponseCode() const { return _result.status; }
    // Whether an answer arrived (any status).
    bool isSucceed() const { return _result.status != 0; }
    // The body bytes.
    const std::vector<uint8_t>& getResponseData() const { return _result.body; }
    // Why the exchange failed; empty when an answer arrived.
    const std::string& getErrorBuffer() const { return _result.error; }
    // The request's tag.
    const std::string& getTag() const { return _request->getTag(); }

private:
    friend class HttpClient;
    HttpResponse(RefPtr<HttpRequest> request, HttpResult result)
        : _request(std::move(request)), _result(std::move(result)) {}
    RefPtr<HttpRequest> _request;
    HttpResult _result;
};

class HttpClient {
public:
    // The one client; its destructor (at exit) stops and joins the worker.
    static HttpClient* getInstance();

    // Installs the transport (nullptr: none, every request answers status 0).
    void setTransport(std::unique_ptr<PlatformHttp> transport);
    // Queues a GET; the callback runs on the main thread once it is done. Returns at once.
    void send(RefPtr<HttpRequest> request);

    // Limits for requests sent from now on.
    void setTimeoutForConnect(float seconds);
    void setTimeoutForRead(float seconds);  // the whole exchange
    void setMaxBodyBytes(size_t bytes);
    void setMaxRedirects(int redirects);
    void setAllowPlainHttp(bool allow);
    const HttpLimits& getLimits() const { return _limits; }
    // Back to the default limits.
    void resetLimits() { _limits = HttpLimits(); }

    // Stops the worker: the running exchange is aborted, queued ones are dropped, no callbacks
    // follow. Joins the thread. The client starts a new worker on the next send().
    void shutdown();

    ~HttpClient();
    // Main thread: hands a finished exchange to its request's callback unless it is no longer wanted.
    static void deliverResponse(const RefPtr<HttpRequest>& request, HttpResult result);

private:
    HttpClient();
    struct Impl;
    std::unique_ptr<Impl> _impl;
    HttpLimits _limits;
};

}  // namespace eng
