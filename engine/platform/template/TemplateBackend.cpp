/*
 * Stands in for sound, HTTP and a window on a platform that has none of them. Requests that could
 * succeed elsewhere log a line and report failure, while stops, pauses and volume changes do
 * nothing, so callers need no special case. The three classes stay private to this file and are
 * reached only through the create functions at the end.
 */
#include "TemplateBackend.h"

#include "engine/Log.h"

namespace eng {

namespace {

void notAvailable(const char* what) {
    log("template backend: %s not available", what);
}

class TemplateSound : public PlatformSound {
public:
    bool preloadMusic(const std::string& path) override { return refuse("music", path); }
    bool playMusic(const std::string& path, bool) override { return refuse("music", path); }
    void stopMusic(bool) override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void setMusicVolume(float) override {}
    bool isMusicPlaying() const override { return false; }
    bool preloadEffect(const std::string& path) override { return refuse("effect", path); }
    void unloadEffect(const std::string&) override {}
    bool playEffect(uint32_t, const std::string& path, bool, float, float, float) override {
        return refuse("effect", path);
    }
    void stopEffect(uint32_t) override {}
    void stopAllEffects() override {}
    bool isEffectPlaying(uint32_t) const override { return false; }
    void pauseAll() override {}
    void resumeAll() override {}

private:
    // Shared by the preload and play calls, so each one names its kind and path in the log and
    // returns false.
    static bool refuse(const char* kind, const std::string& path) {
        log("template backend: sound not available (%s %s)", kind, path.c_str());
        return false;
    }
};

class TemplateHttp : public PlatformHttp {
public:
    HttpResult get(const std::string& url, const HttpLimits&, const std::atomic<bool>&) override {
        notAvailable("HTTP");
        HttpResult result;
        // The reason travels in the result with the URL; the other fields keep their defaults.
        result.error = "HTTP not available on this platform: " + url;
        return result;
    }
};

class TemplateWindow : public PlatformWindow {
public:
    // The layout is computed once from the requested size, so code that asks for it gets real
    // numbers though nothing is shown.
    TemplateWindow(int width, int height) : _layout(computeFrameLayout(width, height)) {}
    const FrameLayout& getLayout() const override { return _layout; }
    bool processEvents() override {
        notAvailable("window");
        // False is also what the SDL window returns on a quit event.
        return false;
    }
    void drawFrame() override {}

private:
    FrameLayout _layout;
};

}  // namespace

std::unique_ptr<PlatformSound> createTemplateSound() {
    return std::make_unique<TemplateSound>();
}
std::unique_ptr<PlatformHttp> createTemplateHttp() {
    return std::make_unique<TemplateHttp>();
}
std::unique_ptr<PlatformWindow> createTemplateWindow(int width, int height) {
    return std::make_unique<TemplateWindow>(width, height);
}

}  // namespace eng
