// The first screen of every launch: an animated logo over a plain background while the song, the
// effects and the next screen's sheets load and the message picture is fetched. At 5.6 s the screen
// shows the fetched picture for up to 7 s (a touch leaves sooner) from the second launch on, or goes
// straight on; either way the next scene comes in through a 0.3 s cross-fade, once. The launch
// counters are advanced at that moment.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Scenes/BaseScene.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class Loading : public BaseScene {
public:
    using NextSceneCallback = std::function<eng::RefPtr<eng::Scene>()>;

    // The tag under which createScene() puts the screen into its scene.
    static constexpr int kLayerTag = 100;
    // The one web message fetched, and the name its picture goes by.
    static constexpr int kMessageNumber = 4;
    static constexpr const char* kMessageFileFormat = "msg%d.png";
    static constexpr float kMessageDisplayTime = 7.f;
    static constexpr float kMessageFadeIn = 0.3f;
    // The picture fits inside this share of the visible area.
    static constexpr float kMessageFitFactor = 0.9f;
    // Logo and text scales on small screens.
    static constexpr float kSmallScreenLogoScale = 1.33f;
    static constexpr float kSmallScreenTextScale = 1.15f;
    // The message's 7-second timer on the screen.
    static constexpr int kMessageTimerTag = 46;
    // The longest the first frames show the background's plain colour while the screen's sheets go
    // up to the drawing backend (a frame that drew them at once would be the launch's longest), and
    // the longer wait once the backend has taken one of them, so that a slow machine still part way
    // through does not finish the rest in one frame.
    static constexpr float kCoverMaxTime = 0.5f;
    static constexpr float kCoverMaxTimeUploading = 1.5f;
    // Every effect preloaded here, in order (the song is kBackgroundMusicFilename).
    static const std::array<const char*, 43> kEffectFiles;

    // A new scene holding a loading screen under the tag 100; empty when the screen cannot be made.
    static eng::RefPtr<eng::Scene> createScene();
    // A new loading screen; empty when it cannot be made.
    static eng::RefPtr<Loading> create();
    // Drops the logo's sheets, unused textures, and any message picture or download still around.
    ~Loading() override;

    // What builds the scene that replaces this one; without it the screen stays.
    void setNextSceneCallback(NextSceneCallback callback) { _nextSceneCallback = std::move(callback); }
    // Sprite-sheet lists to load for the next screen, in order, at 0.5 s. Their pictures start
    // decoding at once on the texture cache's worker, so that the load at 0.5 s finds them ready.
    void setNextResourcesToLoad(std::vector<std::string> resources);

    // Claims every touch; once the logo has played, a touch leaves the screen.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    // Song, background, download, logo sheet, effects, logo: the steps below, in that order.
    bool handleInit() override;

    void addBackground();
    void loadWebResources();
    void downloadImage(int number);
    void loadResources();
    void preloadEffects();
    void addLogo();
    // Shows a plain cover over the hidden screen until its sheets are uploaded, or kCoverMaxTime.
    void coverUntilUploaded();
    void loadNextResources();
    // The decision at the end of the logo: the message picture or the next scene at once.
    void showLoadingMessage();
    // Replaces this screen with the next one, once, and only after the logo has played.
    void loadNextScene();
    void updateSessionCounters();

    // What tests read.
    bool isReadyToLeave() const { return _readyToLeave; }
    const std::vector<std::string>& getNextResources() const { return _nextResources; }
    eng::Sprite* getBackground() const { return _background; }
    // Empty once they have removed themselves.
    eng::Sprite* getLogo() const { return _logo.get(); }
    eng::Sprite* getLogoText() const { return _logoText.get(); }
    eng::Sprite* getMessage() const { return _message; }
    // The plain cover of the first frames; empty once the screen shows.
    eng::Node* getCover() const { return _cover; }

protected:
    Loading() = default;

private:
    // Adds the picture, fitted and fading in; false (logged) when no sprite can be made of it.
    bool addMessage(eng::Image&& picture);

    NextSceneCallback _nextSceneCallback;
    std::vector<std::string> _nextResources;
    bool _readyToLeave = false;
    // Children: the screen graph owns them. The logo and its text remove themselves at 5.6 s.
    eng::Sprite* _background = nullptr;
    eng::WeakPtr<eng::Sprite> _logo;
    eng::WeakPtr<eng::Sprite> _logoText;
    eng::Sprite* _message = nullptr;
    eng::Node* _cover = nullptr;
};
