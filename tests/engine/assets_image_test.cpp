/*
 * Checks how Image turns PNG, PVR and CCZ bytes into 8-bit RGBA pixels and how it refuses bad
 * input. The helpers build files in memory down to chunks and row filters, so a test can spoil one
 * chosen part and expect one reason. In the decoding tests a file goes through initWithImageData;
 * then size, format, pixels or the premultiplied flag are compared, or, on refusal, the image must
 * be invalid and the log must name the file and the reason. The premultiplied switch for PVR is
 * shared by all images, so tests that set it use a guard.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../fixtures/assets/AssetFixtures.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/PixelBuffer.h"
#include "engine/Texture2D.h"

using namespace eng;
using Bytes = std::vector<uint8_t>;

namespace {

const std::string kPngDir = std::string(GAME_FIXTURES_DIR) + "/assets/png/";

Bytes readFixture(const std::string& name) {
    return FileUtils::readWholeFile(kPngDir + name);
}

Bytes rgbaOf(const Image& image) {
    return image.getData().toVector();
}

// Turns the switch off when a test ends, also when a failed ASSERT leaves the test early;
// otherwise a later test would decode its PVR files with the switch still on.
struct PremultipliedSwitchGuard {
    ~PremultipliedSwitchGuard() { Image::setPVRImagesHavePremultipliedAlpha(false); }
};

// A chunk is the body length, a four-letter type, the body and a CRC, with the numbers big-endian.
// The CRC covers type and body but not the length, so those two are joined first. The type must
// have at least four characters.
void putChunk(Bytes& png, const char* type, const Bytes& body) {
    fixtures::put32be(png, uint32_t(body.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    png.insert(png.end(), typed.begin(), typed.end());
    fixtures::put32be(png, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

// A PNG file of RGBA rows already filtered (`raw`), compressed at `level` and split into IDAT chunks of
// `idatSize` bytes; `extra` chunks go between IHDR and the data.
Bytes pngFile(const Bytes& raw, uint32_t w, uint32_t h, uint8_t bitDepth, uint8_t interlace, int level,
              size_t idatSize, const std::vector<std::pair<const char*, Bytes>>& extra = {}) {
    // compressBound gives the largest size the packed data can take; compress2 then sets
    // packedSize to the real one and the rest is cut off.
    Bytes packed(compressBound(uLong(raw.size())));
    uLongf packedSize = packed.size();
    compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), level);
    packed.resize(packedSize);
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    fixtures::put32be(ihdr, w);
    fixtures::put32be(ihdr, h);
    // Colour type 6 is RGB with alpha. The two zeros are the compression and filter methods, the
    // one value of each that PNG defines.
    ihdr.insert(ihdr.end(), {bitDepth, 6, 0, 0, interlace});
    putChunk(png, "IHDR", ihdr);
    for (const auto& [type, body] : extra) {
        putChunk(png, type, body);
    }
    // The IDAT bodies together form one zlib stream, so it may be cut anywhere; the last chunk
    // takes what is left. A size of SIZE_MAX gives a single chunk: at is 0 in the only round, so
    // at + idatSize does not wrap.
    for (size_t at = 0; at < packed.size(); at += idatSize) {
        putChunk(
            png, "IDAT",
            Bytes(packed.begin() + long(at), packed.begin() + long(std::min(packed.size(), at + idatSize))));
    }
    putChunk(png, "IEND", {});
    return png;
}

// An 8-bit RGBA PNG written by hand: row y carries filter filters[y % n], the compressed data is
// split into IDAT chunks of `idatSize` bytes, and `extra` chunks go between IHDR and the data.
Bytes filteredPng(const Bytes& px, uint32_t w, uint32_t h, const std::vector<uint8_t>& filters,
                  size_t idatSize, const std::vector<std::pair<const char*, Bytes>>& extra = {}) {
    const size_t row = size_t(w) * 4;
    Bytes raw;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t f = filters[y % filters.size()];
        raw.push_back(f);
        for (size_t i = 0; i < row; ++i) {
            // x is the byte to store, a the same channel one pixel to the left, b the one above
            // and c the one above a. Neighbours outside the picture count as 0, as PNG demands, so
            // the first row and the first pixel need no separate code.
            const int x = px[y * row + i];
            const int a = i >= 4 ? px[y * row + i - 4] : 0;
            const int b = y > 0 ? px[(y - 1) * row + i] : 0;
            const int c = i >= 4 && y > 0 ? px[(y - 1) * row + i - 4] : 0;
            const int p = a + b - c;
            const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            // The index is the PNG filter number: none, sub, up, average, Paeth. Paeth takes the
            // neighbour nearest to a + b - c, and ties go to a, then b, then c. The decoder breaks
            // ties in the same order, or the pixels would not come back.
            const int predict[5] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
            // The difference wraps modulo 256: 10 with a prediction of 20 is stored as 246, and
            // adding 20 gives 10 again. A filter number of 5 or more stores the byte unchanged,
            // which lets a test write a row with a filter that does not exist.
            raw.push_back(uint8_t(x - (f < 5 ? predict[f] : 0)));
        }
    }
    return pngFile(raw, w, h, 8, 0, 6, idatSize, extra);
}

}  // namespace

TEST(ImagePng, EveryColourTypeExpandsToStraightRGBA) {
    // Six pixels, three to a row. The third has alpha 0 yet keeps its blue of 255, which shows
    // that colours are neither multiplied by alpha nor cleared where nothing would be visible.
    const Bytes rgba = {255, 0,  0,  255, 0,   255, 0,  128, 0,   0,   255, 0,
                        10,  20, 30, 255, 200, 100, 50, 64,  255, 255, 255, 255};
    const Bytes rgb = {255, 0,  0,  255, 0,   255, 0,  255, 0,   0,   255, 255,
                       10,  20, 30, 255, 200, 100, 50, 255, 255, 255, 255, 255};
    const Bytes gray = {0,   0,   0,   255, 85, 85, 85, 255, 170, 170, 170, 255,
                        255, 255, 255, 255, 34, 34, 34, 255, 200, 200, 200, 255};
    const Bytes graya = {0,   0,   0,   255, 85, 85, 85, 128, 170, 170, 170, 0,
                         255, 255, 255, 255, 34, 34, 34, 64,  200, 200, 200, 255};
    const Bytes gray1 = {255, 255, 255, 255, 0,   0,   0,   255, 255, 255, 255, 255,
                         0,   0,   0,   255, 255, 255, 255, 255, 0,   0,   0,   255};
    struct Case {
        const char* file;
        const Bytes& expected;
    };
    const Case cases[] = {{"rgba.png", rgba},   {"rgb.png", rgb},      {"gray.png", gray},
                          {"graya.png", graya}, {"palette.png", rgba}, {"gray16.png", gray},
                          {"gray1.png", gray1}};
    Image::setPVRImagesHavePremultipliedAlpha(true);  // must not touch PNG
    PremultipliedSwitchGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Bytes file = readFixture(c.file);
        // Tells a fixture that could not be read from one that could not be decoded.
        ASSERT_FALSE(file.empty());
        Image image;
        ASSERT_TRUE(image.initWithImageData(file.data(), file.size(), c.file));
        EXPECT_EQ(image.getWidth(), 3);
        EXPECT_EQ(image.getHeight(), 2);
        EXPECT_EQ(image.getFileFormat(), Image::Format::PNG);
        EXPECT_FALSE(image.hasPremultipliedAlpha());
        EXPECT_EQ(rgbaOf(image), c.expected);
    }
}

// The pixels must come back unchanged both from the encoded bytes in memory and from a file
// written by saveToPNG.
TEST(ImagePng, EncodeThenDecodeGivesThePixelsBack) {
    Bytes px = fixtures::patternRGBA(17, 9);
    Bytes png = Image::encodePNG(px.data(), 17, 9);
    Image image;
    ASSERT_TRUE(image.initWithImageData(png.data(), png.size()));
    EXPECT_EQ(image.getData(), px);

    fixtures::ScratchDir dir("png");
    std::string path = (dir.path() / "shot.png").string();
    ASSERT_TRUE(image.saveToPNG(path));
    Bytes back = FileUtils::readWholeFile(path);
    Image again;
    ASSERT_TRUE(again.initWithImageData(back.data(), back.size()));
    EXPECT_EQ(again.getData(), px);
}

TEST(ImagePng, EveryRowFilterAndChunkingDecodesToThePixels) {
    // Noise with flat runs: every predictor and each of Paeth's ties get their turn.
    Bytes px(67 * 43 * 4);
    // A fixed seed gives the same bytes in each run. About a quarter of them, those where the top
    // four bits are below 4, become small values from 0 to 2; the others come from bits 16 to 23.
    uint32_t seed = 12345;
    for (size_t i = 0; i < px.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        px[i] = (seed >> 28) < 4 ? uint8_t(i % 3) : uint8_t(seed >> 16);
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> filters;
        size_t idatSize;
    };
    // The filters repeat down the rows: with {4, 0, 1, 2, 3} row 0 has Paeth and so has row 5. A
    // chunk size of 1 << 20 is more than the whole packed picture, so it gives one chunk. The tiny
    // sizes make the compressed stream run across chunk ends, even with one byte in each.
    const Case cases[] = {
        {"no filter, one chunk", {0}, 1 << 20},
        {"sub", {1}, 1 << 20},
        {"up", {2}, 1 << 20},
        {"average", {3}, 1 << 20},
        {"paeth, first row too", {4}, 1 << 20},
        {"all five, chunks of 7 bytes", {4, 0, 1, 2, 3}, 7},
        {"all five, chunks of 1 byte", {3, 4, 2, 1, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes png = filteredPng(px, 67, 43, c.filters, c.idatSize);
        Image image;
        ASSERT_TRUE(image.initWithImageData(png.data(), png.size(), "filters.png"));
        EXPECT_EQ(image.getWidth(), 67);
        EXPECT_EQ(image.getHeight(), 43);
        EXPECT_EQ(image.getData(), px);
    }
    // A colour-space chunk hands the picture to libpng, which still gives the same pixels for sRGB.
    const Bytes srgb = filteredPng(px, 67, 43, {4, 1}, 64, {{"sRGB", {0}}});
    Image viaLibpng;
    ASSERT_TRUE(viaLibpng.initWithImageData(srgb.data(), srgb.size(), "srgb.png"));
    EXPECT_EQ(viaLibpng.getData(), px);
}

TEST(ImagePng, DamagedPlainPngIsLoggedAndRefused) {
    const Bytes px = fixtures::patternRGBA(9, 5);
    const Bytes good = filteredPng(px, 9, 5, {4, 2}, 16);
    Bytes badCrc = good;
    // Signature 8, IHDR length and type 8, body 13 and CRC 4 make 33 bytes. The first IDAT's
    // length and type take 8 more, so this is the fourth byte of its data. The CRC stored after it
    // no longer fits.
    badCrc[8 + 8 + 13 + 4 + 8 + 3] ^= 0x01;  // a byte of the first IDAT's data
    // Row 1 gets filter number 5, one past the last that PNG defines. The chunk's CRC is right, so
    // the filter is what gets refused.
    Bytes badFilter = filteredPng(px, 9, 5, {1, 5}, 1 << 20);
    const Bytes shortRows = filteredPng(fixtures::patternRGBA(9, 4), 9, 4, {0}, 1 << 20);
    Bytes lyingHeader = shortRows;  // 4 rows of data behind a header that says 5
    // The height is stored big-endian in bytes 20 to 23, after the signature, the chunk's length
    // and type and the width. Byte 23 is its lowest byte, so the height goes from 4 to 5.
    lyingHeader[8 + 8 + 7] = 5;
    {
        // The header's CRC is made right again, so that only the row count is wrong.
        const Bytes typed(lyingHeader.begin() + 12, lyingHeader.begin() + 12 + 17);
        // The CRC covers the 17 bytes from 12 to 28, type and body of IHDR, and is stored
        // big-endian from byte 29.
        const uint32_t crc = uint32_t(crc32(0, typed.data(), uInt(typed.size())));
        for (int i = 0; i < 4; ++i) {
            lyingHeader[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
        }
    }
    Bytes noData;
    // The first 33 bytes are the signature and the whole IHDR chunk.
    noData.assign(good.begin(), good.begin() + 33);
    putChunk(noData, "IEND", {});
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    };
    // The 20 bytes cut off in the last case are the 12 bytes of IEND and 8 more from the last
    // IDAT.
    const Case cases[] = {
        {"a flipped bit in the data", badCrc, "CRC"},
        {"a filter that does not exist", badFilter, "row filter"},
        {"fewer rows than the header says", lyingHeader, "does not inflate"},
        {"no image data", noData, "no image data"},
        {"cut inside a chunk", Bytes(good.begin(), good.end() - 20), "bad PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::LogCatcher logs;
        Image image;
        EXPECT_FALSE(image.initWithImageData(c.file.data(), c.file.size(), "bad.png"));
        EXPECT_FALSE(image.isValid());
        EXPECT_TRUE(logs.has({"bad.png", c.reason})) << logs.all();
    }
}

TEST(ImagePvr, ChannelLayoutsExpandToRGBA) {
    struct Case {
        const char* what;
        Bytes file;
        Bytes expected;  // two pixels
    };
    // Narrow channels are widened to the full range, so the highest value becomes 255. For
    // RGBA4444 the bytes 0x0F, 0xF8 make the word 0xF80F, with channels 15, 8, 0, 15; times 17
    // that is 255, 136, 0, 255. For RGBA5551 the word 0x003E has blue 31 and alpha bit 0, hence 0,
    // 0, 255, 0. Without an alpha channel alpha is 255, L goes to all three colours, and A alone
    // leaves the colour at 0.
    const Case cases[] = {
        {"v3 RGBA8888",
         fixtures::pvr3(2, 1, "rgba", {8, 8, 8, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, false),
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"v3 BGRA8888",
         fixtures::pvr3(2, 1, "bgra", {8, 8, 8, 8}, {3, 2, 1, 4, 7, 6, 5, 8}, false),
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"v3 RGB888",
         fixtures::pvr3(2, 1, "rgb", {8, 8, 8}, {10, 20, 30, 40, 50, 60}, false),
         {10, 20, 30, 255, 40, 50, 60, 255}},
        // 16-bit words, little-endian, first channel in the top bits.
        {"v3 RGBA4444",
         fixtures::pvr3(2, 1, "rgba", {4, 4, 4, 4}, {0x0F, 0xF8, 0x3C, 0x12}, false),
         {255, 136, 0, 255, 17, 34, 51, 204}},
        {"v3 RGB565",
         fixtures::pvr3(2, 1, "rgb", {5, 6, 5}, {0x00, 0xF8, 0xE0, 0x07}, false),
         {255, 0, 0, 255, 0, 255, 0, 255}},
        {"v3 RGBA5551",
         fixtures::pvr3(2, 1, "rgba", {5, 5, 5, 1}, {0x01, 0x00, 0x3E, 0x00}, false),
         {0, 0, 0, 255, 0, 0, 255, 0}},
        {"v3 LA88",
         fixtures::pvr3(2, 1, "la", {8, 8}, {100, 50, 7, 255}, false),
         {100, 100, 100, 50, 7, 7, 7, 255}},
        {"v3 A8 with metadata",
         fixtures::pvr3(2, 1, "a", {8}, {9, 200}, false, 12),
         {0, 0, 0, 9, 0, 0, 0, 200}},
        {"v2 RGBA8888", fixtures::pvr2(2, 1, 0x12, 32, {1, 2, 3, 4, 5, 6, 7, 8}), {1, 2, 3, 4, 5, 6, 7, 8}},
        {"v2 RGBA4444",
         fixtures::pvr2(2, 1, 0x10, 16, {0x0F, 0xF8, 0x3C, 0x12}),
         {255, 136, 0, 255, 17, 34, 51, 204}},
        {"v2 RGB565",
         fixtures::pvr2(2, 1, 0x13, 16, {0x00, 0xF8, 0xE0, 0x07}),
         {255, 0, 0, 255, 0, 255, 0, 255}},
        {"v2 BGRA8888", fixtures::pvr2(2, 1, 0x1A, 32, {3, 2, 1, 4, 7, 6, 5, 8}), {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each file is decoded bare and packed in CCZ. The pixels must be the same, but the format
        // reported is that of the outer file.
        for (bool wrapped : {false, true}) {
            Bytes file = wrapped ? fixtures::ccz(c.file) : c.file;
            Image image;
            ASSERT_TRUE(image.initWithImageData(file.data(), file.size(), c.what));
            EXPECT_EQ(image.getWidth(), 2);
            EXPECT_EQ(image.getHeight(), 1);
            EXPECT_EQ(image.getData(), c.expected);
            EXPECT_EQ(image.getFileFormat(), wrapped ? Image::Format::CCZ : Image::Format::PVR);
        }
    }
}

TEST(ImagePvr, LargerPictureKeepsRowsTopToBottom) {
    // An upside-down or shifted picture would show here, which a picture of one row cannot reveal.
    Bytes px = fixtures::patternRGBA(64, 33);
    Bytes file = fixtures::ccz(fixtures::pvr3(64, 33, "rgba", {8, 8, 8, 8}, px, true));
    Image image;
    ASSERT_TRUE(image.initWithImageData(file.data(), file.size()));
    EXPECT_EQ(image.getData(), px);
}

TEST(ImagePremultiplied, FileFlagOrStartUpSwitchForPvrNeverForPng) {
    PremultipliedSwitchGuard guard;
    const Bytes px = {200, 100, 50, 128};
    const Bytes png = Image::encodePNG(px.data(), 1, 1);
    struct Case {
        const char* what;
        Bytes file;
        bool globalSwitch;
        bool expected;
    };
    // For a PVR the result is true if either the file's flag or the switch is on: the unflagged v3
    // file changes with the switch, and the flagged one is true without it. For PNG the switch has
    // no effect.
    const Case cases[] = {
        {"v3 flagged", fixtures::pvr3(1, 1, "rgba", {8, 8, 8, 8}, px, true), false, true},
        {"v3 unflagged", fixtures::pvr3(1, 1, "rgba", {8, 8, 8, 8}, px, false), false, false},
        {"v3 unflagged, switch on", fixtures::pvr3(1, 1, "rgba", {8, 8, 8, 8}, px, false), true, true},
        {"v3 flagged in CCZ", fixtures::ccz(fixtures::pvr3(1, 1, "rgba", {8, 8, 8, 8}, px, true)), false,
         true},
        {"v2, switch off", fixtures::pvr2(1, 1, 0x12, 32, px), false, false},
        {"v2, switch on", fixtures::pvr2(1, 1, 0x12, 32, px), true, true},
        {"PNG, switch on", png, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image::setPVRImagesHavePremultipliedAlpha(c.globalSwitch);
        Image image;
        ASSERT_TRUE(image.initWithImageData(c.file.data(), c.file.size()));
        EXPECT_EQ(image.hasPremultipliedAlpha(), c.expected);
        EXPECT_EQ(image.getData(), px);  // the pixels are passed on as stored
        // The image is moved into the texture, so its own checks have to come before this line.
        RefPtr<Texture2D> texture = Texture2D::createWithImage(std::move(image));
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->hasPremultipliedAlpha(), c.expected);
        EXPECT_EQ(texture->getPixels(), px);
    }
}

// Colour times alpha, rounded; opaque and already premultiplied pictures are left as they are.
TEST(ImagePremultiplied, PremultiplyingRoundsOnceAndOnlyOnce) {
    Image image;
    // 200 * 128 / 255 is 100.4, rounded to 100; 100 gives 50.2, so 50; 255 gives 128. Alpha itself
    // stays. The second pixel is opaque and does not change, and the third, with alpha 0, loses
    // its colour.
    ASSERT_TRUE(image.initWithRGBA({200, 100, 255, 128, 10, 20, 30, 255, 255, 255, 255, 0}, 3, 1, false));
    image.premultiplyAlpha();
    EXPECT_TRUE(image.hasPremultipliedAlpha());
    const std::vector<uint8_t> once = {100, 50, 128, 128, 10, 20, 30, 255, 0, 0, 0, 0};
    EXPECT_EQ(image.getData(), once);
    // The flag set by the first call must stop the second; otherwise the 100 would become 50.
    image.premultiplyAlpha();
    EXPECT_EQ(image.getData(), once);
}

TEST(ImageCaps, SizeLimitsAreCheckedBeforeDecoding) {
    // 4096 on a side is still accepted; the cases below begin at 4097.
    Bytes edge = readFixture("edge4096.png");
    Image ok;
    EXPECT_TRUE(ok.initWithImageData(edge.data(), edge.size()));
    EXPECT_EQ(ok.getWidth(), 4096);

    // A huge picture whose pixels are not even in the file: refused from the header alone.
    Bytes hugePvr = fixtures::pvr3(5000, 5000, "rgba", {8, 8, 8, 8}, {}, false);
    // Its unpacked length passes the length cap, so the picture size is what refuses it.
    Bytes hugeInCcz = fixtures::ccz(fixtures::pvr3(4097, 4097, "rgba", {8, 8, 8, 8}, {}, false), 6,
                                    4097u * 4097u * 4u + 52u);
    // One byte over the limit. It starts with the PNG signature, so it is recognisable as a
    // picture, but the length is what must be reported.
    Bytes tooManyBytes(Image::kMaxInputBytes + 1, 0);
    const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::copy(sig, sig + 8, tooManyBytes.begin());
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    };
    const Case cases[] = {
        {"wide PNG", readFixture("wide4097.png"), "4097 x 1 pixels is larger"},
        {"tall PNG", readFixture("tall4097.png"), "1 x 4097 pixels is larger"},
        {"huge PVR", hugePvr, "5000 x 5000 pixels is larger"},
        {"huge PVR in CCZ", hugeInCcz, "4097 x 4097 pixels is larger"},
        {"over 16 MiB of input", tooManyBytes, "byte limit"},
        {"CCZ claiming a huge length", fixtures::ccz({1, 2, 3}, 6, 0xFFFFFFF0u), "outside the limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::LogCatcher logs;
        Image image;
        EXPECT_FALSE(image.initWithImageData(c.file.data(), c.file.size(), "big.bin"));
        EXPECT_FALSE(image.isValid());
        EXPECT_TRUE(logs.has({"big.bin", c.reason})) << logs.all();
    }
}

// A small file whose image data inflates far past what its header's picture needs (a bomb, as a web
// host could send): refused by both decoders once the stream passes the picture's own size, long
// before the rest is inflated.
TEST(ImageCaps, ImageDataInflatingPastThePictureIsRefused) {
    auto bomb = [](uint8_t bitDepth, uint8_t interlace, bool gamma) {
        constexpr uint32_t kSide = 256;
        // The exact size of the unfiltered rows, with one filter byte each: 256 * (1 + 1024) =
        // 262400 bytes at 8 bits, and 256 * (1 + 2048) = 524544 at 16 bits.
        const size_t raw = size_t(kSide) * (1 + kSide * 4 * (bitDepth / 8));
        // Zeros serve as valid rows, since filter byte 0 means no filter. The picture itself is
        // sound and just the surplus behind it can be the reason to refuse.
        Bytes zeros(raw + (32u << 20), 0);  // 32 MiB past the picture
        std::vector<std::pair<const char*, Bytes>> extra;
        if (gamma) {
            extra.push_back({"gAMA", {0, 0, 0xB1, 0x8F}});
        }
        return pngFile(zeros, kSide, kSide, bitDepth, interlace, 9, SIZE_MAX, extra);
    };
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"8-bit RGBA (the engine's own decoder where it has one)", bomb(8, 0, false)},
        {"8-bit RGBA with gAMA (libpng)", bomb(8, 0, true)},
        {"16-bit RGBA (libpng)", bomb(16, 0, false)},
        {"interlaced 8-bit RGBA (libpng)", bomb(8, 1, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Zeros pack about a thousand to one, so the file stays small. This makes sure that the
        // limit on input bytes is not what refuses it.
        ASSERT_LT(c.file.size(), 64u * 1024u);
        fixtures::LogCatcher logs;
        Image image;
        EXPECT_FALSE(image.initWithImageData(c.file.data(), c.file.size(), "bomb.png"));
        EXPECT_FALSE(image.isValid());
        EXPECT_TRUE(logs.has({"bomb.png", "inflate"})) << logs.all();
    }
}

TEST(ImageCorrupt, BadDataIsLoggedAndRefused) {
    Bytes good = fixtures::pvr3(2, 2, "rgba", {8, 8, 8, 8}, Bytes(16, 7), false);
    Bytes png = readFixture("rgba.png");
    Bytes cczGood = fixtures::ccz(good);
    Bytes cczFlipped = cczGood;
    cczFlipped[cczFlipped.size() - 2] ^= 0x5A;  // the checksum at the end of the stream
    Bytes compressed = good;
    // Bytes 8 to 15 hold the pixel format. In the plain layouts the upper four give the bits of
    // each channel; with those at 0 the lower four are read as the number of a compressed format.
    compressed[12] = compressed[13] = compressed[14] = compressed[15] = 0;  // PVRTC-style format number
    Bytes bigMeta = good;
    // The last field of the 52-byte header is the metadata length, low byte first. It now claims
    // 65535 bytes in a file of 68.
    bigMeta[48] = 0xFF;
    bigMeta[49] = 0xFF;
    Bytes cczType = cczGood;
    // The low byte of the compression type, which follows the four letters of the magic and is
    // stored high byte first.
    cczType[5] = 1;
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    };
    // Each entry is spoiled in one way, so the reason can be told apart. The two wrong lengths
    // fail differently: with 10 too many the stream ends properly but short of the header's
    // number, and with 10 too few it does not fit into the space announced. A PNG inside CCZ is
    // refused although the PNG is good.
    const Case cases[] = {
        {"empty", {}, "no data"},
        {"random bytes", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "unknown picture format"},
        {"PNG cut in half", Bytes(png.begin(), png.begin() + long(png.size() / 2)), "bad PNG"},
        {"PNG signature only", Bytes(png.begin(), png.begin() + 8), "bad PNG"},
        {"PVR header cut", Bytes(good.begin(), good.begin() + 40), "not a PVR"},
        {"PVR pixels cut", Bytes(good.begin(), good.end() - 1), "cut short"},
        {"PVR compressed format", compressed, "compressed PVR"},
        {"PVR metadata past the end", bigMeta, "metadata"},
        {"PVR zero width", fixtures::pvr3(0, 2, "rgba", {8, 8, 8, 8}, {}, false), "empty picture"},
        {"PVR unknown channel", fixtures::pvr3(1, 1, "rgbx", {8, 8, 8, 8}, {1, 2, 3, 4}, false), "channel"},
        {"PVR odd packing", fixtures::pvr3(1, 1, "rgb", {5, 5, 5}, {1, 2}, false), "pixel layout"},
        {"PVR v2 unknown format", fixtures::pvr2(1, 1, 0x0C, 4, {1}), "pixel format"},
        {"CCZ header cut", Bytes{'C', 'C', 'Z', '!', 0, 0}, "cut short"},
        {"CCZ other compression", cczType, "compression type 1"},
        {"CCZ corrupt stream", cczFlipped, "corrupt"},
        {"CCZ stream cut", Bytes(cczGood.begin(), cczGood.end() - 6), "corrupt"},
        {"CCZ length too long", fixtures::ccz(good, 6, uint32_t(good.size() + 10)), "the header says"},
        {"CCZ length too short", fixtures::ccz(good, 6, uint32_t(good.size() - 10)), "corrupt"},
        {"CCZ holding a PNG", fixtures::ccz(png), "does not hold a PVR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::LogCatcher logs;
        Image image;
        EXPECT_FALSE(image.initWithImageData(c.file.data(), c.file.size(), "bad.bin"));
        EXPECT_FALSE(image.isValid());
        // A refused picture must leave no half-decoded pixels behind.
        EXPECT_TRUE(image.getData().empty());
        EXPECT_TRUE(logs.has({"bad.bin", c.reason})) << logs.all();
    }
}

// Pixel buffers are not zeroed before a decoder writes them, so a byte a decoder skips would show
// whatever the memory held: a picture mostly of zero bytes, decoded into memory just filled with
// another value (the sanitizers fill fresh small blocks too), must come out exactly.
TEST(ImageBuffers, EveryDecoderWritesEveryByteAndPixelsStayAligned) {
    constexpr uint32_t w = 24, h = 10;
    Bytes px(w * h * 4, 0);
    px[5] = 77;
    px[px.size() - 1] = 255;
    Bytes bgra = px;
    // Swaps red and blue, so that the BGRA file stands for the same picture as px.
    for (size_t i = 0; i < bgra.size(); i += 4) {
        std::swap(bgra[i], bgra[i + 2]);
    }
    auto pvr = [&](uint32_t metadata) {
        return fixtures::pvr3(w, h, "rgba", {8, 8, 8, 8}, px, false, metadata);
    };
    struct Case {
        const char* what;
        Bytes file;
        size_t buffer;  // the bytes the decoder asks for
    };
    // The plain PNG needs room for a filter byte in each row: 10 * (24 * 4 + 1) = 970 bytes
    // against 960 of pixels. Inside CCZ the 52-byte PVR header and the metadata are unpacked too.
    // With 5 bytes of metadata the pixels start at 57, which is not a multiple of 4, so they
    // cannot be used where they lie.
    const Case cases[] = {
        {"PNG, plain", filteredPng(px, w, h, {0, 1, 2, 3, 4}, 1 << 20), h * (w * 4 + 1)},
        {"PNG through libpng", filteredPng(px, w, h, {4}, 1 << 20, {{"sRGB", {0}}}), px.size()},
        {"PVR", pvr(0), px.size()},
        {"PVR of another channel order", fixtures::pvr3(w, h, "bgra", {8, 8, 8, 8}, bgra, false), px.size()},
        {"CCZ", fixtures::ccz(pvr(0)), 52 + px.size()},
        {"CCZ, pixels after 12 bytes of metadata", fixtures::ccz(pvr(12)), 64 + px.size()},
        {"CCZ, pixels off a 4-byte boundary", fixtures::ccz(pvr(5)), 57 + px.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The block is filled and freed at the end of this scope, so a request for the same
            // size just after is likely to get it back with 0xA5 still in it. The size therefore
            // has to match what the decoder asks for.
            std::unique_ptr<uint8_t[]> dirty(new uint8_t[c.buffer]);
            std::memset(dirty.get(), 0xA5, c.buffer);
        }
        Image image;
        ASSERT_TRUE(image.initWithImageData(c.file.data(), c.file.size(), c.what));
        EXPECT_EQ(image.getData(), px);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(image.getData().data()) % 4, 0u);
    }
}

TEST(ImageBuffers, KeepingBytesOutsideTheBufferChangesNothing) {
    PixelBuffer buffer(Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    const uint8_t* start = buffer.data();
    struct Case {
        size_t offset, size;
    };
    // The buffer holds 8 bytes. Offset 9 is past the end even for a length of 0, and 4 + 5 is one
    // too many. In the last two cases offset + size wraps round to 0 and 1, so a check on the
    // plain sum would let them through.
    for (Case c : {Case{9, 0}, Case{0, 9}, Case{4, 5}, Case{1, SIZE_MAX}, Case{SIZE_MAX, 2}}) {
        SCOPED_TRACE(c.offset);
        buffer.keep(c.offset, c.size);
        EXPECT_EQ(buffer.data(), start);
        EXPECT_EQ(buffer, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    }
    // Keeps the bytes at offsets 2 to 5. The capacity stays 8, since the buffer still holds its
    // whole block and just shows a part of it.
    buffer.keep(2, 4);
    EXPECT_EQ(buffer, (Bytes{3, 4, 5, 6}));
    EXPECT_EQ(buffer.capacity(), 8u);
    const PixelBuffer copy = buffer;
    EXPECT_EQ(copy.capacity(), 4u);  // a copy holds only the bytes kept
    EXPECT_EQ(copy, buffer);
}

TEST(ImageFiles, DecodesAssetsByName) {
    fixtures::ScratchDir dir("imgfile");
    Bytes px = fixtures::patternRGBA(4, 4);
    fixtures::writeFile(dir.path() / "sd" / "Selector0.pvr.ccz",
                        fixtures::ccz(fixtures::pvr3(4, 4, "rgba", {8, 8, 8, 8}, px, true)));
    // The name is given without its folder: the file lies in sd below the resource root, and the
    // search order is what leads there.
    FileUtils::getInstance()->setResourceRoot(dir.path().string());
    FileUtils::getInstance()->setSearchResolutionsOrder({"sd"});
    Image image;
    ASSERT_TRUE(image.initWithImageFile("Selector0.pvr.ccz"));
    EXPECT_EQ(image.getData(), px);
    fixtures::LogCatcher logs;
    EXPECT_FALSE(image.initWithImageFile("missing.png"));
    EXPECT_TRUE(logs.has({"missing.png", "not found"}));
}
