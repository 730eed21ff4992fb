#include "Utils/ImageDownloadHelper.h"

#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"

using namespace eng;

std::unique_ptr<Image> ImageDownloadHelper::downloadedMessage;
RefPtr<HttpRequest> ImageDownloadHelper::_pending;

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Signature, then the IHDR chunk's length, type, width and height.
constexpr size_t kHeaderBytes = 8 + 4 + 4 + 4 + 4;

// PNG stores numbers high byte first. Joining single bytes works for any host byte order and
// alignment: 00 00 08 00 gives 2048.
uint32_t readBE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

bool ImageDownloadHelper::checkPicture(const uint8_t* data, size_t size, std::string& reason) {
    if (data == nullptr || size == 0) {
        reason = "the answer is empty";
        return false;
    }
    if (size > kMaxBodyBytes) {
        reason = formatString("%zu bytes is more than the %zu byte cap", size, kMaxBodyBytes);
        return false;
    }
    if (size < sizeof kPngSignature || std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0) {
        reason = "the answer is not a PNG picture";
        return false;
    }
    // The chunk length sits at offset 8, the type at 12, the width at 16 and the height at 20, so
    // 24 bytes must be present before they are read. The PNG standard fixes the IHDR data at 13
    // bytes.
    if (size < kHeaderBytes || readBE32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) {
        reason = "the PNG header is damaged";
        return false;
    }
    const uint32_t width = readBE32(data + 16);
    const uint32_t height = readBE32(data + 20);
    // Compared unsigned, so a width of 0xFFFFFFFF is too large rather than -1.
    if (width == 0 || height == 0 || width > uint32_t(kMaxSide) || height > uint32_t(kMaxSide)) {
        reason = formatString("%u x %u pixels is outside 1 to %d a side", width, height, kMaxSide);
        return false;
    }
    return true;
}

void ImageDownloadHelper::downloadImage(const char* url, const char* fileName) {
    cancelDownload();
    if (url == nullptr || url[0] == '\0') {
        log("ImageDownloadHelper: no message host is set; no message picture is fetched");
        return;
    }
    RefPtr<HttpRequest> request = HttpRequest::create();
    request->setUrl(url);
    // The path only names the picture: it stays in memory and nothing is written there.
    const std::string localPath = FileUtils::getInstance()->getWritablePath() + (fileName ? fileName : "");
    log("Downloading image: %s, local path: %s", url, localPath.c_str());
    request->setTag(localPath);
    // Checked and decoded on the HTTP worker: a picture at the caps takes a good part of a second to
    // decode, and the loading screen must not stand still meanwhile. The worker fills `picture`
    // before the answer is handed to the main thread.
    auto picture = std::make_shared<Decoded>();
    request->setWorkerStep(
        [picture, name = std::string(url)](HttpResult& result) { decode(result, name, *picture); });
    request->setResponseCallback(
        [picture](HttpClient*, HttpResponse* response) { onResponse(response, std::move(*picture)); });
    _pending = request;

    // The client's limits are shared; these apply to this request only (it copies them when sent).
    HttpClient* client = HttpClient::getInstance();
    const HttpLimits saved = client->getLimits();
    client->setTimeoutForConnect(kConnectTimeout);
    client->setTimeoutForRead(kTotalTimeout);
    client->setMaxBodyBytes(kMaxBodyBytes);
    client->setMaxRedirects(kMaxRedirects);
    client->send(std::move(request));
    client->setTimeoutForConnect(static_cast<float>(saved.connectTimeoutMs) / 1000.f);
    client->setTimeoutForRead(static_cast<float>(saved.totalTimeoutMs) / 1000.f);
    client->setMaxBodyBytes(saved.maxBodyBytes);
    client->setMaxRedirects(saved.maxRedirects);
}

void ImageDownloadHelper::decode(HttpResult& result, const std::string& url, Decoded& out) {
    if (result.status != 200) {
        return;
    }
    if (!checkPicture(result.body.data(), result.body.size(), out.reason)) {
        return;
    }
    auto image = std::make_unique<Image>();
    if (!image->initWithImageData(result.body.data(), result.body.size(), url)) {
        out.reason = "the picture does not decode";
        return;
    }
    image->premultiplyAlpha();  // as every sheet is: its edges stay clean when it is scaled to fit
    out.image = std::move(image);
    std::vector<uint8_t>().swap(result.body);  // decoded: the bytes are done with
}

void ImageDownloadHelper::onResponse(HttpResponse* response, Decoded picture) {
    if (response->getHttpRequest() != _pending.get()) {
        return;  // an answer for a download given up since
    }
    _pending = nullptr;
    const std::string& url = response->getHttpRequest()->getUrl();
    const int status = response->getResponseCode();
    if (status != 200) {
        log("Request failed: %s, code: %d", url.c_str(), status);
        const std::string& error = response->getErrorBuffer();
        log("ImageDownloadHelper: no message picture: %s",
            error.empty() ? formatString("the server answered %d", status).c_str() : error.c_str());
        return;
    }
    if (!picture.image) {
        log("ImageDownloadHelper: %s: %s; no message picture", url.c_str(),
            picture.reason.empty() ? "the picture did not decode" : picture.reason.c_str());
        return;
    }
    downloadedMessage = std::move(picture.image);
}

void ImageDownloadHelper::clearDownloadedMessage() {
    downloadedMessage.reset();
}

// Emptying _pending matters as much as the cancel: an answer that still arrives no longer matches
// it, and onResponse drops it.
void ImageDownloadHelper::cancelDownload() {
    if (_pending) {
        _pending->cancel();
        _pending = nullptr;
    }
}
