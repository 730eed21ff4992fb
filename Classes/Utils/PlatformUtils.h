// Questions about the device, answered by the platform the game runs on. One instance per process,
// registered at start-up and never deleted.
#pragma once

class PlatformUtils {
public:
    virtual ~PlatformUtils() = default;

    // Registers the process-wide instance (the application object does this first of all).
    static void initInstance(PlatformUtils* instance);
    // The registered instance; a plain one answering the defaults when none was registered.
    static PlatformUtils* getInstance();

    // Whether the device has a small (phone-class) screen. The base answers false.
    virtual bool isSmallScreen() { return false; }

private:
    static PlatformUtils* _instance;
};

// The desktop's platform services: the answers come from the command line.
class PlatformUtilsDesktop : public PlatformUtils {
public:
    explicit PlatformUtilsDesktop(bool smallScreen) : _smallScreen(smallScreen) {}
    bool isSmallScreen() override { return _smallScreen; }

private:
    bool _smallScreen;
};
