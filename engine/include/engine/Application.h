// The game side of a program, as the engine and its backends see it.
#pragma once

#include <memory>

namespace eng {

// The game side of the program. The engine calls it once at launch and each time the application
// goes to the background or comes back.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // Launching has finished: set up the screens and run the first scene. False ends the program.
    virtual bool applicationDidFinishLaunching() = 0;
    // The window was minimised or lost: stop the frame loop and pause sound.
    virtual void applicationDidEnterBackground() = 0;
    // The window came back: restart the frame loop and sound.
    virtual void applicationWillEnterForeground() = 0;
};

// Made by whichever game side the program was linked with (the game, or the engine demo).
std::unique_ptr<ApplicationDelegate> createApplicationDelegate();

}  // namespace eng
