// A software-rendered frame for render tests: an RGBA surface, an SDL software renderer over it and
// the engine's renderer, with pixel reads in frame pixels (y down) and quad helpers in world points.
#pragma once

#include <SDL.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Renderer.h"
#include "engine/Image.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace eng::test {

struct Rgba {
    int r, g, b, a;
};

class RenderCanvas {
public:
    RenderCanvas(int width, int height) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        sdl = Renderer::createForSurface(surface);
        renderer = std::make_unique<Renderer>(sdl);
        layout = computeFrameLayout(width, height);
    }
    ~RenderCanvas() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    void begin() { renderer->beginFrame(layout); }
    void end() { renderer->endFrame(); }

    Rgba pixel(int x, int y) const {
        const auto* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    // An axis-aligned quad of world points with full texture coordinates.
    static std::array<Vertex, 4> quad(float x0, float y0, float x1, float y1,
                                      Color4B c = {255, 255, 255, 255}) {
        auto v = [&](float x, float y, float u, float vv) {
            Vertex o;
            o.x = x;
            o.y = y;
            o.r = c.r;
            o.g = c.g;
            o.b = c.b;
            o.a = c.a;
            o.u = u;
            o.v = vv;
            return o;
        };
        return {v(x0, y0, 0, 1), v(x1, y0, 1, 1), v(x0, y1, 0, 0), v(x1, y1, 1, 0)};
    }
    // Fills the whole visible area with a flat colour.
    void fill(Color4B c) {
        auto q = quad(0, 0, 960, 1280, c);
        renderer->submitQuads(nullptr, BlendMode::Normal, q.data(), 1);
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;
    FrameLayout layout;
};

// A texture of one colour.
inline RefPtr<Texture2D> solidTexture(int w, int h, Color4B c, bool premultiplied = false) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return Texture2D::createWithRGBA(std::move(px), w, h, premultiplied);
}

// A texture of `w` x `h` whose four quadrants are red (top left), green (top right), blue (bottom
// left) and yellow (bottom right).
inline RefPtr<Texture2D> quadrants(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool right = x >= w / 2;
            bool bottom = y >= h / 2;
            uint8_t* p = &px[static_cast<size_t>(y * w + x) * 4];
            p[0] = (!bottom && !right) || (bottom && right) ? 255 : 0;
            p[1] = right ? 255 : 0;
            p[2] = bottom && !right ? 255 : 0;
            p[3] = 255;
        }
    }
    return Texture2D::createWithRGBA(std::move(px), w, h, false);
}

// A picture in the texture cache under `key`, `rows` high and 1024 pixels (4 KiB) a row: red above
// its middle, blue below (what the upload tests send up band by band).
inline RefPtr<Texture2D> cachedHalves(const std::string& key, int rows, bool premultiplied) {
    std::vector<uint8_t> px(static_cast<size_t>(1024 * rows) * 4);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < 1024; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * 1024 + x) * 4];
            p[0] = y < rows / 2 ? 200 : 0;
            p[2] = y < rows / 2 ? 0 : 200;
            p[3] = 255;
        }
    }
    Image image;
    image.initWithRGBA(std::move(px), 1024, rows, premultiplied);
    return TextureCache::getInstance()->addImage(std::move(image), key);
}

// A width x height opaque picture for drawing in pieces: red along x, green along y (smoothly, or
// with `sharpRows` changing a lot from row to row, so that filtering across rows shows).
inline std::vector<uint8_t> gradientPicture(int width, int height, bool sharpRows) {
    std::vector<uint8_t> px(static_cast<size_t>(width * height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &px[static_cast<size_t>(y * width + x) * 4];
            p[0] = static_cast<uint8_t>(40 + x % 200);
            p[1] = static_cast<uint8_t>(sharpRows ? 20 + (y % 8) * 30 : 20 + (y * 3 / 4) % 230);
            p[2] = 100;
            p[3] = 255;
        }
    }
    return px;
}

// Quads that show a whole texture placed in the ways a picture in pieces must survive: smaller,
// larger, turned, flipped, and of a frame stored turned in its sheet.
struct PlacedQuad {
    const char* name;
    std::array<Vertex, 4> quad;
};
inline std::vector<PlacedQuad> placedQuads() {
    struct Case {
        const char* name;
        float x, y, w, h, degrees;
        bool storedTurned, flipped;
    };
    const Case cases[] = {
        {"smaller", 103.3f, 211.7f, 600.5f, 900.3f, 0, false, false},
        {"larger", 7.7f, -33.1f, 940.2f, 1410.6f, 0, false, false},
        {"much smaller", 301.f, 402.5f, 130.3f, 190.9f, 0, false, false},
        {"turned 30 degrees", 180.f, 240.f, 600.f, 900.f, 30, false, false},
        {"flipped", 103.3f, 211.7f, 600.5f, 900.3f, 0, false, true},
        {"stored turned", 120.4f, 150.2f, 800.f, 533.f, 0, true, false},
        {"stored turned, at an angle", 200.f, 300.f, 700.f, 460.f, -20, true, false},
    };
    std::vector<PlacedQuad> out;
    for (const Case& c : cases) {
        // Corners bottom-left, bottom-right, top-left, top-right, turned about the quad's centre.
        const float cx = c.x + c.w / 2, cy = c.y + c.h / 2;
        const float radians = c.degrees * 3.14159265f / 180;
        const float cs = std::cos(radians), sn = std::sin(radians);
        std::array<Vertex, 4> q = RenderCanvas::quad(c.x, c.y, c.x + c.w, c.y + c.h);
        const float turnedUv[4][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};  // u along the quad's height
        for (size_t k = 0; k < 4; ++k) {
            Vertex& v = q[k];
            const float dx = v.x - cx, dy = v.y - cy;
            v.x = cx + dx * cs - dy * sn;
            v.y = cy + dx * sn + dy * cs;
            if (c.flipped) {
                v.v = 1 - v.v;
            }
            if (c.storedTurned) {
                v.u = turnedUv[k][0];
                v.v = turnedUv[k][1];
            }
        }
        out.push_back({c.name, q});
    }
    return out;
}

}  // namespace eng::test

// Colour within a tolerance per channel (software blending rounds differently from the formula).
#define EXPECT_RGB_NEAR(px, R, G, B, tol)         \
    do {                                          \
        auto p_ = (px);                           \
        EXPECT_NEAR(p_.r, (R), (tol)) << "red";   \
        EXPECT_NEAR(p_.g, (G), (tol)) << "green"; \
        EXPECT_NEAR(p_.b, (B), (tol)) << "blue";  \
    } while (0)
