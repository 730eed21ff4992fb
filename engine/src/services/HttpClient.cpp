#include "engine/HttpClient.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

namespace eng {

namespace {

// What the worker sees of a request. The request itself stays in `request`, which only the main
// thread retains or releases (reference counts are not atomic); the job changes threads by move.
struct Job {
    RefPtr<HttpRequest> request;
    std::string url;
    HttpLimits limits;
    HttpRequest::WorkerStep workerStep;
    HttpResult result;
};

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// Hands the finished job to the main thread. The lambda becomes the job's only owner, so the
// request is released there too.
void deliver(std::shared_ptr<Job> job);

}  // namespace

struct HttpClient::Impl {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> queue;
    std::shared_ptr<Job> running;  // the exchange in progress, for shutdown to reclaim
    std::unique_ptr<PlatformHttp> transport;
    std::thread worker;
    std::atomic<bool> stop{false};

    void run();
};

void HttpClient::Impl::run() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return stop || !queue.empty(); });
            if (stop) {
                return;
            }
            job = std::move(queue.front());
            queue.pop_front();
            running = job;
        }
        if (transport) {
            job->result = transport->get(job->url, job->limits, stop);
        } else {
            job->result.error = "no HTTP transport installed";
        }
        if (job->workerStep && !stop) {
            job->workerStep(job->result);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            running.reset();
            if (stop) {
                // Shutdown drops this job; let its requester's reference go on the main thread.
                queue.push_front(std::move(job));
                return;
            }
        }
        deliver(std::move(job));
    }
}

namespace {

void deliver(std::shared_ptr<Job> job) {
    Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [job = std::move(job)] { HttpClient::deliverResponse(job->request, std::move(job->result)); });
}

}  // namespace

void HttpClient::deliverResponse(const RefPtr<HttpRequest>& request, HttpResult result) {
    if (!request->wantsResponse() || !request->getResponseCallback()) {
        return;  // cancelled, or its owner is gone: dropped unseen
    }
    RefPtr<HttpResponse> response(new HttpResponse(request, std::move(result)));
    request->getResponseCallback()(getInstance(), response.get());
}

HttpClient* HttpClient::getInstance() {
    // A static object, not a leaked one: its destructor joins the worker at exit.
    static HttpClient client;
    return &client;
}

HttpClient::HttpClient() : _impl(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() {
    shutdown();
}

void HttpClient::setTransport(std::unique_ptr<PlatformHttp> transport) {
    shutdown();  // the worker must not be inside the old transport
    _impl->transport = std::move(transport);
}

void HttpClient::setTimeoutForConnect(float seconds) {
    _limits.connectTimeoutMs = static_cast<long>(seconds * 1000.f);
}
void HttpClient::setTimeoutForRead(float seconds) {
    _limits.totalTimeoutMs = static_cast<long>(seconds * 1000.f);
}
void HttpClient::setMaxBodyBytes(size_t bytes) {
    _limits.maxBodyBytes = bytes;
}
void HttpClient::setMaxRedirects(int redirects) {
    _limits.maxRedirects = redirects < 0 ? 0 : redirects;
}
void HttpClient::setAllowPlainHttp(bool allow) {
    _limits.allowPlainHttp = allow;
}

void HttpClient::send(RefPtr<HttpRequest> request) {
    if (!request) {
        return;
    }
    auto job = std::make_shared<Job>();
    job->url = request->getUrl();
    job->limits = _limits;
    job->workerStep = request->getWorkerStep();
    job->request = std::move(request);

    bool https = startsWith(job->url, "https://");
    bool http = startsWith(job->url, "http://");
    if (!https && !(http && _limits.allowPlainHttp)) {
        // Answered through the main-thread queue all the same, so callers see one behaviour.
        job->result.error =
            http ? "plain HTTP is not allowed: " + job->url : "not an HTTPS address: " + job->url;
        log("HttpClient: refused %s (%s)", job->url.c_str(), http ? "plain HTTP is off" : "not https://");
        deliver(std::move(job));
        return;
    }

    if (_impl->transport &&
        _impl->transport->startGet(job->url, job->limits, [job](HttpResult result) mutable {
            // No worker here: its step (a decode) runs on the main thread, just before the answer.
            if (job->workerStep) {
                job->workerStep(result);
            }
            HttpClient::deliverResponse(job->request, std::move(result));
        })) {
        return;
    }

    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->queue.push_back(std::move(job));
    if (!_impl->worker.joinable()) {
        _impl->stop = false;
        _impl->worker = std::thread([impl = _impl.get()] { impl->run(); });
    }
    _impl->wake.notify_one();
}

void HttpClient::shutdown() {
    {
        std::lock_guard<std::mutex> lock(_impl->mutex);
        if (!_impl->worker.joinable()) {
            _impl->queue.clear();
            return;
        }
        _impl->stop = true;
    }
    _impl->wake.notify_all();
    _impl->worker.join();
    std::deque<std::shared_ptr<Job>> dropped;
    {
        std::lock_guard<std::mutex> lock(_impl->mutex);
        dropped.swap(_impl->queue);
        _impl->stop = false;
    }
    dropped.clear();  // releases the requests here, on the main thread
}

}  // namespace eng
