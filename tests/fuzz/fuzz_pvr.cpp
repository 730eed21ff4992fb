// The PVR decoder on arbitrary bytes.
#include "fuzz_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzImage(data, size, eng::Image::Format::PVR);
}
