// Writing pictures as PNG (libpng's simple interface, straight alpha as held).
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/FileOpen.h"
#include "engine/Image.h"
#include "engine/Log.h"

namespace eng {

std::vector<uint8_t> Image::encodePNG(const uint8_t* rgba, int width, int height) {
    std::vector<uint8_t> out;
    if (rgba == nullptr || width <= 0 || height <= 0) {
        return out;
    }
    png_image image;
    // libpng expects the control structure zeroed apart from the fields set below, its internal
    // pointer included.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no output buffer this call only reports the size needed. The row stride of 0 means that
    // rows are packed without gaps, at width * 4 bytes each.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr)) {
        log("Image: cannot encode PNG (%s)", image.message);
        return out;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba, 0, nullptr)) {
        log("Image: cannot encode PNG (%s)", image.message);
        out.clear();
        return out;
    }
    // The second call sets size to the bytes really written, so the vector is trimmed to that.
    out.resize(size);
    return out;
}

bool Image::saveToPNG(const std::string& fullPath) const {
    if (!isValid()) {
        log("Image: %s: nothing to save", fullPath.c_str());
        return false;
    }
    // Encoding comes before opening, so a failed encode does not truncate a file already at that
    // path.
    std::vector<uint8_t> bytes = encodePNG(_pixels.data(), _width, _height);
    if (bytes.empty()) {
        return false;
    }
    std::string reason;
    FILE* f = openPlainStream(fullPath, FileOpenMode::Truncate, reason);
    if (!f) {
        log("Image: %s: cannot open for writing (%s)", fullPath.c_str(), reason.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a short write. Its result counts because
    // buffered data may fail to reach the disk only at that point.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        log("Image: %s: write failed", fullPath.c_str());
    }
    return ok;
}

}  // namespace eng
