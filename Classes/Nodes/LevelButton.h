// One toy sign of the selector's row. It reads no touches itself: the level buttons menu decides
// which button is under the finger and drives it through touchDown, touchUp and cancelTouch. The
// pressed picture shows 0.05 s after the press and stays at least 0.2 s after it, so that a quick
// tap is still seen. A finished toy carries a "done" sticker, which can grow in with a burst.
#pragma once

#include <functional>
#include <string>

#include "Nodes/ResponsiveSprite.h"

class LevelButton : public ResponsiveSprite {
public:
    using PressedCallback = std::function<void(int)>;

    static constexpr int kPressTag = 1;  // the pending switch to the pressed picture
    static constexpr int kResetTag = 2;  // the pending switch back after a quick tap
    static constexpr float kPressDelay = 0.05f;
    static constexpr float kMinimumPress = 0.2f;
    static constexpr float kStickerScale = 0.83f;

    // A button showing levelName + "-selector.png"; empty when that frame is not loaded.
    static eng::RefPtr<LevelButton> create(int levelIndex, const std::string& levelName,
                                           PressedCallback callback);

    using ResponsiveSprite::handleInit;
    // Stores the three values and moves the listener to the fixed priority 10, after the menu's.
    void handleInit(int levelIndex, const std::string& levelName, PressedCallback callback);
    // Swallows a touch the menu did not claim, doing nothing with it.
    void handleTouch(const eng::Vec2& /*point*/) override {}
    void onEnter() override { ResponsiveSprite::onEnter(); }

    // The picture shown while pressed: levelName + "-pressed.png".
    std::string pressedFrame() const;
    // The normal picture: levelName + "-selector.png".
    std::string normalFrame() const;

    // The finger went down on the button (the point is not used).
    void touchDown(const eng::Vec2& point);
    // The finger lifted at `point` (in the parent's space): the look goes back to normal (no earlier
    // than 0.2 s after the press), and when the point lies within the bounding box the pressed
    // callback runs at once with the level index.
    void touchUp(const eng::Vec2& point);
    // The press is abandoned: no pressed picture any more; back to normal on the next action step.
    void cancelTouch();
    // Adds the "done" sticker; `animated` grows it in after 0.5 s with a burst and a sound.
    void addDoneSticker(bool animated);

    int getLevelIndex() const { return _levelIndex; }
    const std::string& getLevelName() const { return _levelName; }
    // The sticker, or nullptr before addDoneSticker.
    eng::Sprite* getDoneSticker() const { return _doneSticker; }

private:
    LevelButton() = default;
    void runStickerBurst();

    PressedCallback _pressedCallback;
    double _pressStartTime = 0.0;  // game clock (simulated seconds)
    int _levelIndex = 0;
    std::string _levelName;
    eng::Sprite* _doneSticker = nullptr;  // a child: the button owns it
};
