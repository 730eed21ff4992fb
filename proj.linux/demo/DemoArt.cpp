/*
 * Draws the demo's pictures in code: a sheet of four shapes and a soft round dot. For each sheet
 * pixel a distance function tells how far it lies from the shape's edge, and that one number gives
 * both the smooth edge and the outline. Both textures are made on first use and then shared by
 * later calls.
 */
#include "DemoArt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace demo {

namespace {

constexpr int kSize = 256;
constexpr int kCell = 128;

struct Rgb {
    float r, g, b;
};

// Signed distances (negative inside) of the shapes, in cell pixels around the cell's centre.
float ballDistance(float x, float y) { return std::sqrt(x * x + y * y) - 52.f; }

// The edge radius swings between 26 and 56 five times around the circle, with one point straight
// up, where y is negative. The result is measured along the radius, so it only approximates the
// true distance to the edge.
float starDistance(float x, float y) {
    float a = std::atan2(y, x);
    float r = std::sqrt(x * x + y * y);
    float k = 0.5f + 0.5f * std::cos(5.f * (a + eng::kPi / 2.f));
    return r - (26.f + 30.f * k);
}

// A square of the given half side with rounded corners. With half 48 and round 12, the point (50,
// 0) gives qx 14 and qy -36, so 14 - 12 = 2 pixels outside.
float boxDistance(float x, float y, float half, float round) {
    float qx = std::fabs(x) - half + round;
    float qy = std::fabs(y) - half + round;
    return std::sqrt(std::max(qx, 0.f) * std::max(qx, 0.f) + std::max(qy, 0.f) * std::max(qy, 0.f)) +
           std::min(std::max(qx, qy), 0.f) - round;
}

// Joins three bars, 100 long and 14 wide, turned 60 degrees apart, with a disc of radius 14 in the
// middle. The smallest distance wins, which unites the shapes.
float flakeDistance(float x, float y) {
    float best = 1e9f;
    for (int i = 0; i < 3; ++i) {
        float a = static_cast<float>(i) * eng::kPi / 3.f;
        float u = std::fabs(x * std::cos(a) + y * std::sin(a));
        float v = std::fabs(-x * std::sin(a) + y * std::cos(a));
        best = std::min(best, std::max(u - 50.f, v - 7.f));
    }
    return std::min(best, std::sqrt(x * x + y * y) - 14.f);
}

}  // namespace

// Cells run left to right, then down: cell 3 starts at (128, 128). The sheet's drawing loop uses
// the same numbering, so the two must change together.
eng::Rect cellRect(Cell cell) {
    int i = static_cast<int>(cell);
    return {static_cast<float>((i % 2) * kCell), static_cast<float>((i / 2) * kCell), kCell, kCell};
}

eng::RefPtr<eng::Texture2D> dotTexture() {
    static eng::RefPtr<eng::Texture2D> dot;
    if (!dot) {
        constexpr int kDot = 32;
        std::vector<uint8_t> px(kDot * kDot * 4, 255);
        for (int y = 0; y < kDot; ++y) {
            for (int x = 0; x < kDot; ++x) {
                float dx = static_cast<float>(x) - 15.5f;
                float dy = static_cast<float>(y) - 15.5f;
                float r = std::sqrt(dx * dx + dy * dy) / 16.f;
                // Only the alpha varies, falling from almost 1 in the middle to 0 at radius 16;
                // the clamp keeps the corners, where r exceeds 1, from going negative.
                px[(static_cast<size_t>(y) * kDot + static_cast<size_t>(x)) * 4 + 3] =
                    static_cast<uint8_t>(std::clamp(1.f - r * r, 0.f, 1.f) * 255.f);
            }
        }
        dot = eng::Texture2D::createWithRGBA(std::move(px), kDot, kDot, false);
    }
    return dot;
}

eng::RefPtr<eng::Texture2D> sheetTexture() {
    static eng::RefPtr<eng::Texture2D> sheet;
    if (sheet) {
        return sheet;
    }
    std::vector<uint8_t> px(kSize * kSize * 4, 0);
    const Rgb outline{0x3D / 255.f, 0x2C / 255.f, 0x2E / 255.f};
    const Rgb fills[4] = {{0xE6 / 255.f, 0x39 / 255.f, 0x46 / 255.f},
                          {0xF4 / 255.f, 0xC5 / 255.f, 0x42 / 255.f},
                          {0x4E / 255.f, 0xA8 / 255.f, 0xDE / 255.f},
                          {0xF8 / 255.f, 0xF9 / 255.f, 0xFA / 255.f}};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            int cell = (y / kCell) * 2 + x / kCell;
            // The centre of 128 pixels lies between numbers 63 and 64, so 63.5 keeps the shapes
            // symmetric.
            float cx = static_cast<float>(x % kCell) - 63.5f;
            float cy = static_cast<float>(y % kCell) - 63.5f;
            float d = cell == 0 ? ballDistance(cx, cy)
                      : cell == 1 ? starDistance(cx, cy)
                      : cell == 2 ? boxDistance(cx, cy, 48.f, 12.f)
                                  : flakeDistance(cx, cy);
            // Fades over one pixel across the edge: d of -0.5 is opaque, 0 is half covered and 0.5
            // is clear.
            float alpha = std::clamp(0.5f - d, 0.f, 1.f);
            // Outline 5 pixels wide, highlight from the top left.
            float inner = std::clamp(-d - 5.f + 0.5f, 0.f, 1.f);
            Rgb fill = fills[cell];
            float light = std::clamp((-cx - cy) / 140.f, -0.3f, 0.3f);
            if (cell == 2 && (std::fabs(cx) < 8.f || std::fabs(cy) < 8.f)) {
                fill = {0xC8 / 255.f, 0x10 / 255.f, 0x2E / 255.f};  // ribbon
            }
            Rgb c{fill.r + light * 0.5f, fill.g + light * 0.5f, fill.b + light * 0.5f};
            Rgb out{outline.r + (c.r - outline.r) * inner, outline.g + (c.g - outline.g) * inner,
                    outline.b + (c.b - outline.b) * inner};
            uint8_t* p = &px[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4];
            // The colour is multiplied by alpha, unlike in the dot, where it stays white; adding
            // 0.5 rounds to the nearest byte.
            p[0] = static_cast<uint8_t>(std::clamp(out.r, 0.f, 1.f) * alpha * 255.f + 0.5f);
            p[1] = static_cast<uint8_t>(std::clamp(out.g, 0.f, 1.f) * alpha * 255.f + 0.5f);
            p[2] = static_cast<uint8_t>(std::clamp(out.b, 0.f, 1.f) * alpha * 255.f + 0.5f);
            p[3] = static_cast<uint8_t>(alpha * 255.f + 0.5f);
        }
    }
    sheet = eng::Texture2D::createWithRGBA(std::move(px), kSize, kSize, true);
    sheet->setPath("demo sheet");
    return sheet;
}

}  // namespace demo
