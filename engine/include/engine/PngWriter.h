// Writes RGBA8 pixels as a PNG file (screenshots).
#pragma once

#include <cstdint>
#include <string>

namespace eng {

// Writes `width` x `height` RGBA8 pixels (rows top to bottom, `pitch` bytes apart) to `path`.
// False (and a log line naming the file and the reason) when the file cannot be written.
bool writePng(const std::string& path, const uint8_t* rgba, int width, int height, int pitch);

}  // namespace eng
