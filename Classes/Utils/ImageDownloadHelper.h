// Fetches the loading screen's message picture: one HTTP GET through the engine's client with short
// limits, the answer checked as a small PNG by its header and decoded on the HTTP worker (never on
// the main thread), and the decoded picture held in memory (never written to disk) until the screen
// takes it or clears it. Every failure is logged with its reason and leaves no picture. Main thread
// only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/HttpClient.h"
#include "engine/Image.h"

class ImageDownloadHelper {
public:
    ImageDownloadHelper() = delete;

    // Limits of the fetch. The loading screen decides at 5.6 s, so every answer, good or not, must
    // be in by then: connecting may take 2 s and the whole exchange 4 s.
    static constexpr float kConnectTimeout = 2.f;
    static constexpr float kTotalTimeout = 4.f;
    static constexpr int kMaxRedirects = 2;
    // The picture is shown at most 864 by 1152 points; anything far bigger is no message picture.
    static constexpr size_t kMaxBodyBytes = 2u * 1024u * 1024u;
    static constexpr int kMaxSide = 2048;

    // The message picture once it arrived and decoded; empty before, after a failure, or once cleared.
    static std::unique_ptr<eng::Image> downloadedMessage;

    // Starts one GET of `url` and returns at once; `fileName` only names the picture in the log. An
    // empty url (no message host) fetches nothing. A download still running is dropped first.
    static void downloadImage(const char* url, const char* fileName);
    // Gives up the held picture, if any.
    static void clearDownloadedMessage();
    // Drops the answer of the download in progress (the exchange ends by its time limit).
    static void cancelDownload();
    // Whether a download was started and its answer has not been handled yet.
    static bool isDownloading() { return _pending != nullptr; }

    // Whether `data` looks like a PNG of at most kMaxBodyBytes whose header gives 1 to kMaxSide
    // pixels a side, read from the signature and the IHDR chunk alone; otherwise `reason` says why.
    static bool checkPicture(const uint8_t* data, size_t size, std::string& reason);

private:
    struct Decoded {
        std::unique_ptr<eng::Image> image;
        std::string reason;  // why there is none
    };
    // On the worker: the checked, decoded picture of a 200 answer.
    static void decode(eng::HttpResult& result, const std::string& url, Decoded& out);
    static void onResponse(eng::HttpResponse* response, Decoded picture);

    static eng::RefPtr<eng::HttpRequest> _pending;
};
