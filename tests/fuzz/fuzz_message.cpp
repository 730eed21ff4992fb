// The loading screen's message picture as an HTTP body: the header check in front of the decoder and
// the decoder must agree, so no picture larger than the check allows ever reaches the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Utils/ImageDownloadHelper.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "fuzz_util.h"

namespace {
uint32_t readBE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::setLogToStderr(false);
    std::string reason;
    if (!ImageDownloadHelper::checkPicture(data, size, reason)) {
        fuzzCheck(!reason.empty());
        return 0;
    }
    eng::Image image;
    if (image.initWithImageData(data, size, "http://fuzz/message.png")) {
        fuzzCheck(image.getWidth() >= 1 && image.getWidth() <= ImageDownloadHelper::kMaxSide);
        fuzzCheck(image.getHeight() >= 1 && image.getHeight() <= ImageDownloadHelper::kMaxSide);
        fuzzCheck(uint32_t(image.getWidth()) == readBE32(data + 16) &&
                  uint32_t(image.getHeight()) == readBE32(data + 20));
        fuzzCheck(image.getData().size() == size_t(image.getWidth()) * size_t(image.getHeight()) * 4);
    }
    return 0;
}
