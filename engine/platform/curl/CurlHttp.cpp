/*
 * Runs one blocking HTTP GET per call on a fresh libcurl easy handle. The caller's limits become
 * options of that handle, and a Transfer on the stack carries the result, the body cap and the
 * abort flag into the two callbacks libcurl invokes during curl_easy_perform. A finished transfer
 * yields status and body, and a status such as 404 counts as finished; a failed one yields an
 * error text and an empty body.
 */
#include "CurlHttp.h"

#include <curl/curl.h>

#include <string>

namespace eng {

namespace {

struct Transfer {
    HttpResult* result;
    size_t cap;
    bool overCap = false;
    const std::atomic<bool>* abort;
};

// Called for each chunk of the body as it arrives. The chunk that would pass the cap is dropped
// whole: with a cap of 100 and 90 bytes stored, 10 more fit, while 11 set overCap.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->result->body.size() + n > t->cap) {
        t->overCap = true;
        return 0;  // anything short of n makes libcurl abort the transfer
    }
    t->result->body.insert(t->result->body.end(), data, data + n);
    return n;
}

// A non-zero return ends curl_easy_perform with CURLE_ABORTED_BY_CALLBACK, so another thread can
// stop a running transfer by setting the flag.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->abort->load() ? 1 : 0;
}

class CurlHttp final : public PlatformHttp {
public:
    CurlHttp() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlHttp() override { curl_global_cleanup(); }

    HttpResult get(const std::string& url, const HttpLimits& limits,
                   const std::atomic<bool>& abort) override {
        HttpResult result;
        CURL* curl = curl_easy_init();
        if (!curl) {
            result.error = "libcurl could not start a transfer";
            return result;
        }
        Transfer transfer{&result, limits.maxBodyBytes, false, &abort};
        char errorText[CURL_ERROR_SIZE] = {0};
        const char* schemes = limits.allowPlainHttp ? "http,https" : "https";
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, schemes);
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, schemes);
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(limits.maxRedirects));
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // we run on a worker thread
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
        // libcurl skips the progress callback unless this is 0, and the abort flag would then go
        // unread.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

        CURLcode code = curl_easy_perform(curl);
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            result.status = static_cast<int>(status);
        } else {
            result.body.clear();
            // overCap covers a body whose length was not announced, which ends as a write error;
            // CURLE_FILESIZE_EXCEEDED covers an announced length that is already too large.
            if (transfer.overCap || code == CURLE_FILESIZE_EXCEEDED) {
                result.error =
                    "the body is larger than the cap of " + std::to_string(limits.maxBodyBytes) + " bytes";
            } else if (code == CURLE_ABORTED_BY_CALLBACK) {
                result.error = "aborted: the HTTP client is shutting down";
            } else {
                result.error = std::string(curl_easy_strerror(code)) +
                               (errorText[0] ? std::string(": ") + errorText : "");
            }
        }
        curl_easy_cleanup(curl);
        return result;
    }
};

}  // namespace

std::unique_ptr<PlatformHttp> createCurlHttp() {
    return std::make_unique<CurlHttp>();
}

}  // namespace eng
