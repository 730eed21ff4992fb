// Property-list reader on arbitrary bytes: must never crash, leak or read out of bounds.
#include <cstddef>
#include <cstdint>

#include "engine/Log.h"
#include "engine/PlistReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::setLogToStderr(false);
    eng::Value v = eng::PlistReader::readMemory(reinterpret_cast<const char*>(data), size, "fuzz.plist");
    (void)v.asValueMap().size();
    return 0;
}
