// OpenGL ES 2 frames without a window for the GLES renderer's tests: a pbuffer of the program's one
// EGL context per canvas, and pixel reads in frame pixels (y down), like the SDL render tests' canvas.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EglContext.h"
#include "GlesRenderer.h"
#include "RenderCanvas.h"

namespace eng::test {

// Skips the test (ctest counts it skipped) when this machine has no EGL context to give.
#define GLES_REQUIRE_CONTEXT()                                                                    \
    do {                                                                                          \
        if (!EglContext::instance().ok()) {                                                       \
            GTEST_SKIP() << "SKIPPED: no OpenGL ES context: " << EglContext::instance().reason(); \
        }                                                                                         \
    } while (0)

// RGBA8 pixels of a whole frame, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    Rgba at(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// What the SDL software renderer drew.
inline Picture picture(const RenderCanvas& c) {
    Picture p{c.surface->w, c.surface->h, {}};
    p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
    for (int y = 0; y < p.height; ++y) {
        const auto* row = static_cast<const uint8_t*>(c.surface->pixels) + y * c.surface->pitch;
        std::copy(row, row + p.width * 4, &p.rgba[static_cast<size_t>(y) * p.width * 4]);
    }
    return p;
}

// A frame drawn by the GLES renderer into a pbuffer of the context above.
class GlesCanvas {
public:
    GlesCanvas(int width, int height) : layout(computeFrameLayout(width, height)) {
        _surface = EglContext::instance().makeFrame(width, height);
        if (_surface == EGL_NO_SURFACE) {
            ADD_FAILURE() << "no " << width << " x " << height << " frame";
        }
        renderer = std::make_unique<GlesRenderer>();
    }
    ~GlesCanvas() {
        renderer.reset();
        EglContext::instance().dropFrame(_surface);
    }
    void begin() { renderer->beginFrame(layout); }
    void end() { renderer->endFrame(); }

    // The frame as GL holds it, turned so that rows run top to bottom.
    Picture read() const {
        Picture p{layout.frameWidth, layout.frameHeight, {}};
        std::vector<uint8_t> up(static_cast<size_t>(p.width) * p.height * 4);
        glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
        p.rgba.resize(up.size());
        const size_t row = static_cast<size_t>(p.width) * 4;
        for (int y = 0; y < p.height; ++y) {
            std::copy_n(&up[(p.height - 1 - static_cast<size_t>(y)) * row], row,
                        &p.rgba[static_cast<size_t>(y) * row]);
        }
        return p;
    }
    Rgba pixel(int x, int y) const {
        uint8_t p[4] = {};
        glReadPixels(x, layout.frameHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }

    FrameLayout layout;
    std::unique_ptr<GlesRenderer> renderer;

private:
    EGLSurface _surface = EGL_NO_SURFACE;
};

}  // namespace eng::test
