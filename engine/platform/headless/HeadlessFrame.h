// The headless backend: the frame of the headless runs, tests and benchmarks. It draws with the SDL
// backend's software renderer into memory, so it needs no display.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "Renderer.h"
#include "engine/platform/PlatformWindow.h"

namespace eng {

// A headless frame: an offscreen RGBA surface drawn by SDL's software renderer, only when asked.
class HeadlessFrame : public PlatformWindow {
public:
    // A frame of `width` x `height` pixels; empty (and a log line) when SDL cannot make one.
    static std::unique_ptr<HeadlessFrame> create(int width, int height);
    ~HeadlessFrame() override;

    const FrameLayout& getLayout() const override { return _layout; }
    bool processEvents() override { return true; }
    void drawFrame() override;
    // Draws the running scene and writes the frame as PNG.
    bool saveScreenshot(const std::string& path);
    SDL_Surface* getSurface() const { return _surface; }

private:
    HeadlessFrame() = default;

    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _sdlRenderer = nullptr;
    std::unique_ptr<Renderer> _renderer;
    FrameLayout _layout;
};

}  // namespace eng
