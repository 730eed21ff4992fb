// The application object: called once at launch and on every trip to the background and back.
// It starts analytics, fixes the design resolution and asset folder, and runs the first screen.
// It knows no host: the desktop window, the headless runner and the Android start all drive it.
#pragma once

#include <array>
#include <string>

#include "Utils/PlatformUtils.h"
#include "engine/platform/PlatformWindow.h"

class AppDelegate : public eng::ApplicationDelegate {
public:
    // Registers `platform` as the process-wide platform services (not owned; it outlives the app).
    explicit AppDelegate(PlatformUtils* platform);
    ~AppDelegate() override = default;

    // Red, green, blue, alpha, depth and stencil bits of the drawing surface.
    static std::array<int, 6> getDrawingSurfaceAttributes() { return {8, 8, 8, 8, 24, 8}; }

    bool applicationDidFinishLaunching() override;
    // Stops the frame loop and sound, then ends the analytics session.
    void applicationDidEnterBackground() override;
    // Restarts the frame loop and sound, then starts a new analytics session.
    void applicationWillEnterForeground() override;

    // The toy whose task 1 starts the game at once (development and tests); none: the loading screen.
    void setStartLevel(const std::string& levelName) { _startLevel = levelName; }
    // The task (1, 2 or 4) the start level begins with (development and reviews; 1 by default).
    void setStartTask(int task) { _startTask = task; }

    // The sheets every screen shares, loaded before the first screen.
    static const std::array<const char*, 6> kStartupSheets;

private:
    void initSearchResolutionOrder();

    PlatformUtils* _platform;
    std::string _startLevel;
    int _startTask = 1;
};
