// The application object: called once at launch and on every trip to the background and back.
// It starts analytics, fixes the design resolution and asset folder, and runs the first screen (the
// one the program's GameStart names, else the loading screen).
// It knows no host: the desktop window, the headless runner and the Android start all drive it.
#pragma once

#include <array>
#include <string>

#include "Utils/PlatformUtils.h"
#include "engine/Application.h"
#include "engine/Types.h"

class AppDelegate : public eng::ApplicationDelegate {
public:
    // The design resolution of every screen, in points: the one place it is stated.
    static constexpr eng::Size kDesignSize{960.f, 1280.f};

    // Registers `platform` as the process-wide platform services (not owned; it outlives the app) and
    // gives the director the design resolution, so that a backend lays its frame out by it.
    explicit AppDelegate(PlatformUtils* platform);
    ~AppDelegate() override = default;

    // Red, green, blue, alpha, depth and stencil bits of the drawing surface.
    static std::array<int, 6> getDrawingSurfaceAttributes() { return {8, 8, 8, 8, 24, 8}; }

    bool applicationDidFinishLaunching() override;
    // Stops the frame loop and sound, then ends the analytics session.
    void applicationDidEnterBackground() override;
    // Restarts the frame loop and sound, then starts a new analytics session.
    void applicationWillEnterForeground() override;

    // The sheets every screen shares, loaded before the first screen.
    static const std::array<const char*, 6> kStartupSheets;

private:
    void initSearchResolutionOrder();

    PlatformUtils* _platform;
};
