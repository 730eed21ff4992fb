// Decoding one 2048 x 2048 picture as PNG and as PVR (RGBA8888) inside CCZ, from memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "../tests/fixtures/assets/AssetFixtures.h"
#include "engine/Image.h"

namespace {

constexpr int kSide = 2048;

// A sheet-like picture: smooth shapes on transparency, so both codecs see realistic data.
const std::vector<uint8_t>& picture() {
    // Built once, on the first call, so both benchmarks encode identical pixels.
    static std::vector<uint8_t> px = [] {
        std::vector<uint8_t> p(size_t(kSide) * kSide * 4, 0);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                // Centre of the 256-pixel cell around this pixel: x = 300 gives 384.
                int cx = (x / 256) * 256 + 128, cy = (y / 256) * 256 + 128;
                float d = std::hypot(float(x - cx), float(y - cy));
                if (d < 110.f) {
                    uint8_t* q = &p[(size_t(y) * kSide + x) * 4];
                    q[0] = uint8_t(x / 8);
                    q[1] = uint8_t(y / 8);
                    // d stays below 110 here, so the blue value cannot fall below 90 and wrap.
                    q[2] = uint8_t(200 - d);
                    // Opaque up to 100 pixels from the centre, then a soft edge: a distance of 105
                    // gives alpha 125.
                    q[3] = d > 100.f ? uint8_t((110.f - d) * 25.f) : 255;
                }
            }
        }
        return p;
    }();
    return px;
}

void decode(benchmark::State& state, const std::vector<uint8_t>& file) {
    for (auto _ : state) {
        // A new Image each round, so the time includes creating and destroying it.
        eng::Image image;
        bool ok = image.initWithImageData(file.data(), file.size(), "bench");
        benchmark::DoNotOptimize(ok);
        if (!ok) {
            state.SkipWithError("decode failed");
            break;
        }
    }
    // Counts encoded bytes, not pixels, so compare the two formats by time rather than by
    // throughput.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
    state.counters["file_bytes"] = double(file.size());
}

void BM_DecodePNG2048(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count; the encoding runs once, outside the timed loop.
    static std::vector<uint8_t> file = eng::Image::encodePNG(picture().data(), kSide, kSide);
    decode(state, file);
}

void BM_DecodePVRinCCZ2048(benchmark::State& state) {
    static std::vector<uint8_t> file =
        fixtures::ccz(fixtures::pvr3(kSide, kSide, "rgba", {8, 8, 8, 8}, picture(), true), 6);
    decode(state, file);
}

}  // namespace

BENCHMARK(BM_DecodePNG2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePVRinCCZ2048)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
