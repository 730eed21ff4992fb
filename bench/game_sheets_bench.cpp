// The six sheets the loading screen loads for the home screen, decoded by the engine from memory,
// side by side with the raw inflate of the same files' compressed bytes by libdeflate (the floor no
// decoder of those bytes gets under). Target: decoding at most 1.5 times the inflate.
//
//   game_sheets_bench [--resources=DIR]   (DIR: a Resources folder, e.g. of an older build)
#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "BenchmarkMain.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"

namespace {

std::string gResources = GAME_RESOURCES_DIR;

const char* const kSheets[] = {"HomeScreen0", "HomeScreenBg0", "Common0", "Common1", "Common2", "Common3"};

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

struct Sheet {
    std::string name;
    std::vector<uint8_t> file;
    std::vector<uint8_t> zlib;  // the compressed stream: a CCZ's body, or a PNG's IDAT data joined
    size_t inflated = 0;        // bytes it inflates to
};

// The sheet's texture (CCZ, else PNG) with its zlib stream; false when neither can be read.
bool readSheet(const std::string& name, Sheet& out) {
    out.name = name;
    for (const char* ext : {".pvr.ccz", ".png"}) {
        out.file = eng::FileUtils::readWholeFile(gResources + "/sd/" + name + ext);
        if (!out.file.empty()) {
            out.name += ext;
            break;
        }
    }
    const std::vector<uint8_t>& f = out.file;
    if (f.size() > 16 && std::memcmp(f.data(), "CCZ!", 4) == 0) {
        out.inflated = bigEndian32(&f[12]);
        out.zlib.assign(f.begin() + 16, f.end());
        return true;
    }
    if (f.size() < 33 || std::memcmp(f.data() + 1, "PNG", 3) != 0) {
        return false;
    }
    const uint32_t w = bigEndian32(&f[16]);
    const uint32_t h = bigEndian32(&f[20]);
    out.inflated = size_t(h) * (1 + size_t(w) * 4);
    for (size_t at = 8; at + 12 <= f.size();) {
        const uint32_t len = bigEndian32(&f[at]);
        if (at + 12 + len > f.size()) {
            return false;
        }
        if (std::memcmp(&f[at + 4], "IDAT", 4) == 0) {
            out.zlib.insert(out.zlib.end(), f.begin() + long(at + 8), f.begin() + long(at + 8 + len));
        }
        at += 12 + len;
    }
    return !out.zlib.empty();
}

using Clock = std::chrono::steady_clock;

void BM_LoadingSheetsDecodeVsInflate(benchmark::State& state) {
    std::vector<Sheet> sheets(std::size(kSheets));
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (!readSheet(kSheets[i], sheets[i])) {
            state.SkipWithError(("cannot read the sheet " + std::string(kSheets[i])).c_str());
            return;
        }
    }
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    std::vector<uint8_t> out;
    std::vector<double> decodes, inflates;
    size_t fileBytes = 0;
    for (const Sheet& s : sheets) {
        fileBytes += s.file.size();
    }
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (const Sheet& s : sheets) {
            eng::Image image;
            if (!image.initWithImageData(s.file.data(), s.file.size(), s.name)) {
                state.SkipWithError(("cannot decode " + s.name).c_str());
                libdeflate_free_decompressor(inflater);
                return;
            }
            benchmark::DoNotOptimize(image.getData().data());
        }
        const Clock::time_point decoded = Clock::now();
        for (const Sheet& s : sheets) {
            out.resize(s.inflated);  // one buffer for all: the floor pays no page faults
            size_t got = 0;
            if (libdeflate_zlib_decompress(inflater, s.zlib.data(), s.zlib.size(), out.data(), out.size(),
                                           &got) != LIBDEFLATE_SUCCESS) {
                state.SkipWithError(("cannot inflate " + s.name).c_str());
                libdeflate_free_decompressor(inflater);
                return;
            }
            benchmark::DoNotOptimize(out.data());
        }
        decodes.push_back(std::chrono::duration<double, std::milli>(decoded - start).count());
        inflates.push_back(std::chrono::duration<double, std::milli>(Clock::now() - decoded).count());
    }
    libdeflate_free_decompressor(inflater);
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double decodeMs = median(decodes);
    const double inflateMs = median(inflates);
    state.counters["decode_ms"] = decodeMs;
    state.counters["inflate_ms"] = inflateMs;
    state.counters["ratio"] = decodeMs / inflateMs;
    state.counters["file_MB"] = double(fileBytes) / 1e6;
}

}  // namespace

BENCHMARK(BM_LoadingSheetsDecodeVsInflate)->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--resources=", 12) == 0) {
            gResources = argv[i] + 12;
        } else {
            rest.push_back(argv[i]);
        }
    }
    return bench::runBenchmarks(std::move(rest));
}
