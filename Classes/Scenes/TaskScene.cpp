/*
 * Runs the parts of a task that do not depend on its toy: the set-up, the timed analytics play,
 * the finger and the way back to the selector. A task calls setUpTask while it is being made,
 * onEnter opens the timed play, and finishTask or backPressed closes it. Those two share
 * _completed, so whichever comes first shuts the other out. Touches become calls to grabAt, pan
 * and letGo, and the task decides what can be grabbed and where it lands.
 */
#include "Scenes/TaskScene.h"

#include "Nodes/SuccessParticles.h"
#include "Scenes/Selector.h"
#include "Utils/Utils.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/MenuItem.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using namespace eng;

TaskScene::~TaskScene() {
    _hint = nullptr;
}

void TaskScene::setUpTask(const std::string& levelName, int backZ, bool loadSheets) {
    _levelName = levelName;
    if (loadSheets) {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(_levelName + "0.plist");
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(_levelName + "1.plist");
    }
    _inputLocked = true;
    _background = addWorkshop(&_conveyor);
    MenuItem* item = nullptr;
    _backMenu = addBackButton([this] { backPressed(); }, backZ, &item);
    _backButton = item;
    _hint = Hint::create(this, Hint::kHintModeDrag);
}

void TaskScene::dropSheets() {
    // An empty name means setUpTask has not run, so there is no sheet name to build.
    if (_sheetsDropped || _levelName.empty()) {
        return;
    }
    _sheetsDropped = true;
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(_levelName + "0.plist");
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(_levelName + "1.plist");
}

std::string TaskScene::eventName(const char* what) const {
    // Task 2 with "PLAYED" gives "GAME_TASK2_PLAYED".
    return "GAME_TASK" + Utils::to_string(_taskNumber) + "_" + what;
}

AnalyticsParams TaskScene::params() const {
    return Utils::logParamsWithLevelNumber(Utils::getLevelIndex(_levelName));
}

void TaskScene::logTaskEvent(const char* what) const {
    FlurryWrapper::logEventParams(eventName(what), params());
}

void TaskScene::endPlay(const char* outcome) const {
    // Must be the same name onEnter opened the timed event with, or that event would stay open.
    FlurryWrapper::endEventParams(eventName("PLAYED"), params());
    logTaskEvent(outcome);
}

bool TaskScene::finishTask() {
    if (_completed) {
        return false;
    }
    _completed = true;
    endPlay("COMPLETED");
    return true;
}

void TaskScene::onEnter() {
    BaseScene::onEnter();
    FlurryWrapper::logEventParamsTimed(eventName("PLAYED"), params());
    TextureCache::getInstance()->removeUnusedTextures();
}

void TaskScene::backPressed() {
    if (_completed) {
        return;
    }
    // Set before the scene changes, so a second tap or a finishTask during the change does
    // nothing.
    _completed = true;
    if (_hint) {
        _hint->stop();
    }
    stopAllActions();  // nothing of the task plays on while the selector comes
    endPlay("BACK_PRESSED");
    replaceScene(Selector::createScene(), false);
    dropSheets();
}

// ---------------------------------------------------------------------------------------- touches

bool TaskScene::onTouchBegan(Touch* touch, Event*) {
    grabAt(touch->getLocation());
    // Claims the touch even when nothing was grabbed; otherwise no moves would arrive and
    // grabsOnSlide could not work.
    return true;
}

void TaskScene::onTouchMoved(Touch* touch, Event*) {
    if (!heldPart() && grabsOnSlide()) {
        grabAt(touch->getLocation());
    }
    // Asked again after the grab, so a part taken in this move already follows this step.
    if (GameObject* part = heldPart()) {
        const Node* space = panSpace();
        // Both points are converted before subtracting, so the step is in the part's own units: in
        // a space scaled to 0.5, 10 points on screen pan it by 20.
        part->pan(space->convertToNodeSpace(touch->getLocation()) -
                  space->convertToNodeSpace(touch->getPreviousLocation()));
    }
}

void TaskScene::onTouchEnded(Touch*, Event*) {
    // Called even when the finger holds nothing, so a task's letGo must cope with that.
    letGo();
}

void TaskScene::onTouchCancelled(Touch*, Event*) {
    letGo();
}

// ------------------------------------------------------------------------------------------ helpers

void TaskScene::runSuccessParticles(GameObject* part) {
    RefPtr<SuccessParticles> burst = SuccessParticles::createBurst(20, _particleSize, 100.f, 0.5f);
    Node* parent = part->getParent();
    if (!burst || !parent) {
        return;
    }
    // The burst becomes the part's sibling, so the part's position holds for it unchanged.
    burst->setPosition(part->getPosition());
    parent->addChild(burst, 20);
}

RefPtr<FiniteTimeAction> TaskScene::call(std::function<void()> fn) {
    return CallFunc::create(std::move(fn));
}

void TaskScene::after(float seconds, std::function<void()> fn) {
    // Runs as an action of this screen, so the stopAllActions in backPressed also cancels calls
    // still waiting here.
    runAction(Sequence::create(DelayTime::create(seconds), call(std::move(fn))));
}
