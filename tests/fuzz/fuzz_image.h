// Shared body of the picture decoder targets: decode, and when it worked, check the promised size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/Image.h"
#include "engine/Log.h"

inline int fuzzImage(const uint8_t* data, size_t size, eng::Image::Format wanted) {
    eng::setLogToStderr(false);
    // Only inputs that look like the wanted format go further, so each target explores its decoder.
    if (eng::Image::detectFormat(data, size) != wanted) {
        return -1;
    }
    eng::Image image;
    if (image.initWithImageData(data, size, "fuzz")) {
        size_t expected = size_t(image.getWidth()) * size_t(image.getHeight()) * 4;
        if (image.getWidth() > eng::Image::kMaxDimension || image.getHeight() > eng::Image::kMaxDimension ||
            image.getData().size() != expected) {
            std::abort();
        }
    }
    return 0;
}
