// The desktop window: an SDL window with its renderer, high-DPI aware, resizable, adapting the
// director's frame size on every resize; mouse and first-finger touches become engine touches;
// minimising or hiding it sends the application to the background.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "Renderer.h"
#include "engine/InputQueue.h"
#include "engine/platform/PlatformWindow.h"

namespace eng {

// Tells the director the frame (the picture area, bars left out) and its unsafe margins.
void applyFrameLayout(const FrameLayout& layout);
// The frame layout of a desktop frame, with the --safe-insets margins.
FrameLayout desktopFrameLayout(int frameWidth, int frameHeight);

class SdlWindow : public PlatformWindow {
public:
    // The window's mouse and first finger go into the director's input queue as touches, in screen
    // points; these say when the window goes to the background and comes back.
    struct Callbacks {
        std::function<void()> background;
        std::function<void()> foreground;
    };

    // Opens a window of `width` x `height` (window units; more pixels on high-DPI screens).
    // Empty (and a log line) when SDL cannot open one.
    static std::unique_ptr<SdlWindow> create(const std::string& title, int width, int height,
                                             Callbacks callbacks);
    ~SdlWindow() override;

    const FrameLayout& getLayout() const override { return _layout; }
    bool processEvents() override;
    void drawFrame() override;
    // Waits until the next frame is due (vsync when the display runs at the interval and a frame was
    // presented since the last wait, else a sleep).
    void waitForNextFrame(double interval);
    // Writes the last drawn frame as PNG.
    bool saveScreenshot(const std::string& path);

private:
    SdlWindow() = default;
    void relayout();
    void touch(InputEvent::Type type, float windowX, float windowY);
    int windowWidth() const;
    int windowHeight() const;

    SDL_Window* _window = nullptr;
    SDL_Renderer* _sdlRenderer = nullptr;
    std::unique_ptr<Renderer> _renderer;
    FrameLayout _layout;
    Callbacks _callbacks;
    bool _vsync = false;
    bool _presented = false;  // a frame was shown since the last wait
    bool _background = false;
    bool _mouseDown = false;
    SDL_FingerID _finger = 0;
    bool _fingerDown = false;
    Uint64 _nextFrame = 0;
};

}  // namespace eng
