/*
 * Plays the look and the tap of one toy sign through actions run on the button itself. touchDown()
 * queues the pressed picture and notes the time; touchUp() measures the press against that time,
 * brings the normal picture back right away or after the rest of the minimum, and reports the tap
 * through the callback. cancelTouch() is the shared way back for a lift and for an abandoned
 * press. The sticker is independent of touches: a child sprite with an optional delayed entrance.
 */
#include "Nodes/LevelButton.h"

#include "Nodes/SuccessParticles.h"
#include "Utils/AudioEngine.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"

using namespace eng;

namespace {

double now() {
    return Director::getInstance()->getTotalTime();
}

}  // namespace

RefPtr<LevelButton> LevelButton::create(int levelIndex, const std::string& levelName,
                                        PressedCallback callback) {
    RefPtr<LevelButton> button(new LevelButton());
    // Without its own picture the sign wears its pressed one: the toy stays on the row to be chosen.
    if (!button->initWithSpriteFrameName(levelName + "-selector.png") &&
        !button->initWithSpriteFrameName(levelName + "-pressed.png")) {
        return nullptr;
    }
    button->handleInit(levelIndex, levelName, std::move(callback));
    return button;
}

void LevelButton::handleInit(int levelIndex, const std::string& levelName, PressedCallback callback) {
    _levelIndex = levelIndex;
    _levelName = levelName;
    _pressedCallback = std::move(callback);
    // The menu reads the touches of the row; the button's own listener comes after it and only
    // keeps a touch the menu left (the lowest part of the screen) from what lies behind.
    setSceneGraphPriority(false);
}

std::string LevelButton::pressedFrame() const {
    return _levelName + "-pressed.png";
}

std::string LevelButton::normalFrame() const {
    return _levelName + "-selector.png";
}

void LevelButton::touchDown(const Vec2&) {
    // A new press cancels the return still pending from a quick tap, which would otherwise wipe
    // the new pressed picture.
    stopAllActionsByTag(kResetTag);
    stopAllActionsByTag(kPressTag);
    const std::string frame = pressedFrame();
    Action* press = runAction(Sequence::create(DelayTime::create(kPressDelay),
                                               CallFunc::create([this, frame] { setSpriteFrame(frame); })));
    press->setTag(kPressTag);
    _pressStartTime = now();
}

void LevelButton::touchUp(const Vec2& point) {
    const float elapsed = static_cast<float>(now() - _pressStartTime);
    // A tap lifted after 0.03 s returns 0.17 s later; the press action is not stopped here, so the
    // picture can still appear at 0.05 s.
    if (elapsed > kMinimumPress) {
        cancelTouch();
    } else {
        stopAllActionsByTag(kResetTag);
        Action* reset = runAction(Sequence::create(DelayTime::create(kMinimumPress - elapsed),
                                                   CallFunc::create([this] { cancelTouch(); })));
        reset->setTag(kResetTag);
    }
    // Both the point and the box are in the parent's space. An empty callback is skipped, because
    // calling an empty std::function throws.
    if (getBoundingBox().containsPoint(point) && _pressedCallback) {
        _pressedCallback(_levelIndex);
    }
}

void LevelButton::cancelTouch() {
    // Without this, a press abandoned within 0.05 s would still switch to the pressed picture
    // afterwards and keep it.
    stopAllActionsByTag(kPressTag);
    // Through an action, so the picture changes on the next step and never inside a touch handler.
    const std::string frame = normalFrame();
    runAction(CallFunc::create([this, frame] { setSpriteFrame(frame); }));
}

void LevelButton::addDoneSticker(bool animated) {
    RefPtr<Sprite> sticker = Sprite::createWithSpriteFrameName("done-sticker.png");
    if (!sticker) {
        return;
    }
    const Size& s = getContentSize();
    sticker->setPosition(0.257f * s.width, 0.707f * s.height);
    sticker->setScale(kStickerScale);
    _doneSticker = sticker.get();
    addChild(sticker);
    if (!animated) {
        return;
    }
    // Comes after the early return, so a sticker added without animation keeps its full scale. The
    // entrance waits 0.5 s, fires the burst and then grows for 1 s.
    _doneSticker->setScale(0.f);
    _doneSticker->runAction(
        Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { runStickerBurst(); }),
                         EaseElasticOut::create(ScaleTo::create(1.f, kStickerScale), 0.3f)));
}

void LevelButton::runStickerBurst() {
    constexpr float kSize = 36.f;
    if (RefPtr<SuccessParticles> burst = SuccessParticles::createWithTotalParticles(10)) {
        // The burst and the sticker are both children of the button, so the sticker's position
        // fits as it is.
        burst->setPosition(_doneSticker ? _doneSticker->getPosition() : Vec2::ZERO);
        ParticleSystem::Settings settings = burst->getSettings();
        settings.autoRemoveOnFinish = true;
        settings.startColor = Color4F(207.f / 255.f, 206.f / 255.f, 211.f / 255.f, 1.f);
        // Particles start at 23.76, give or take 9, and end at 36.
        settings.startSize = 0.66f * kSize;
        settings.startSizeVar = 0.25f * kSize;
        settings.endSize = kSize;
        settings.speed = 100.f;
        settings.duration = 0.5f;
        burst->setSettings(settings);
        addChild(burst, 20);
    }
    // Outside the test above, so the sound plays even when no burst could be made.
    AudioEngine::getInstance()->playEffect("sounds/home_particles.ogg", false, 1.f, 0.f, 1.f);
}
