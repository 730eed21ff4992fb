/*
 * Writes an 8-bit RGBA picture from memory to a PNG file through libpng, row by row from the start
 * of the buffer. Bad arguments are refused before the file is opened, because opening truncates
 * it. Each failure is logged and returns false.
 */
#include "engine/PngWriter.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/FileOpen.h"
#include "engine/Log.h"

namespace eng {

bool writePng(const std::string& path, const uint8_t* rgba, int width, int height, int pitch) {
    if (!rgba || width <= 0 || height <= 0) {
        log("%s: nothing to write (%d x %d)", path.c_str(), width, height);
        return false;
    }
    std::string reason;
    std::unique_ptr<FILE, int (*)(FILE*)> file(openPlainStream(path, FileOpenMode::Truncate, reason),
                                               &std::fclose);
    if (!file) {
        log("%s: cannot open for writing (%s)", path.c_str(), reason.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // A null png skips this call, so the one test of info covers both allocations, and the destroy
    // call accepts a null png.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        log("%s: out of memory", path.c_str());
        return false;
    }
    // libpng reports errors by longjmp; nothing with a destructor is created below this point.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        log("%s: write failed", path.c_str());
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);  // screenshots: fast beats small
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // pitch is the distance in bytes between row starts and may exceed width * 4: with a pitch
        // of 512, row 2 starts at byte 1024. Widening both factors first keeps the product from
        // overflowing an int.
        png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(y) * static_cast<size_t>(pitch)));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A full disk shows only once the buffered rest is written.
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
        log("%s: write failed (%s)", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace eng
