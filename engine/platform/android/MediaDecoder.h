// Decodes a packed sound file (.ogg, .mp3) to 16-bit PCM with the platform's own decoders
// (NdkMediaExtractor and NdkMediaCodec, API 21). Slow (tens of milliseconds on a small phone): only
// the sound backend's worker thread calls it, never the frame thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng::android {

struct DecodedSound {
    std::vector<int16_t> samples;  // interleaved frames
    int channels = 0;
    int rate = 0;
    std::string error;  // why nothing was decoded ("" when it was)
};

// Decodes the bytes [start, start + length) of the open descriptor `fd` (which stays open).
// `maxFrames` caps what is kept: an effect longer than that is cut, never allocated whole.
DecodedSound decodeSound(int fd, long long start, long long length, size_t maxFrames);

}  // namespace eng::android
