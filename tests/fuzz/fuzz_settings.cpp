// The settings store on a damaged file: whatever the bytes, opening gives a usable store; a file it
// refuses is kept aside byte for byte, and a file it takes survives a write and a second reading.
// The first input byte says whether a valid checksum line is appended, so that half the inputs get
// past the checksum into the line parser.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "fuzz_util.h"

namespace {

// A scratch folder for the store's file, removed with everything in it at exit.
struct Scratch {
    std::string dir;
    std::string file;
    Scratch() {
        dir = makeScratchFolder("settings");
        file = dir + "/" + eng::Settings::kFileName;
    }
    ~Scratch() {
        removeFiles();
        ::rmdir(dir.c_str());
    }
    void removeFiles() const {
        for (const char* suffix : {"", ".tmp", ".corrupt"}) {
            ::unlink((file + suffix).c_str());
        }
    }
};

bool readFile(const std::string& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// The file format's checksum: FNV-1a over every byte before the checksum line.
uint32_t fnv1a(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::setLogToStderr(false);
    static const Scratch scratch;
    const std::string& path = scratch.file;
    if (size == 0) {
        return -1;
    }
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        char line[32];
        std::snprintf(line, sizeof line, "checksum=%08x\n", fnv1a(bytes));
        bytes += line;
    }
    scratch.removeFiles();
    { std::ofstream(path, std::ios::binary) << bytes; }

    const std::string probe = "fuzz.probe";
    eng::Settings first;
    const bool taken = first.open(path);
    std::string kept;
    if (taken) {
        fuzzCheck(readFile(path, kept) && kept == bytes);
    } else {
        // Refused: nothing stored may be lost, so the bytes wait aside, untouched.
        fuzzCheck(::access(path.c_str(), F_OK) != 0);
        fuzzCheck(readFile(path + ".corrupt", kept) && kept == bytes);
    }
    fuzzCheck(first.setIntegerForKey(probe, 12345));

    // What was taken (and the new value) reads back the same from the rewritten file.
    eng::Settings second;
    fuzzCheck(second.open(path));
    fuzzCheck(second.getIntegerForKey(probe) == 12345);
    std::istringstream lines(bytes);
    for (std::string line; std::getline(lines, line);) {
        const std::string key = line.substr(0, line.find('='));
        fuzzCheck(first.hasKey(key) == second.hasKey(key));
        fuzzCheck(first.getIntegerForKey(key, 7) == second.getIntegerForKey(key, 7));
    }
    if (!taken) {
        fuzzCheck(readFile(path + ".corrupt", kept) && kept == bytes);
    }
    return 0;
}
