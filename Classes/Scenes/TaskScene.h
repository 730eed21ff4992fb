// What the three task screens share: the toy they build and its two sheets, the workshop with its
// belt, the back button, the hint hand, the analytics named by the task's number, the input lock and
// the completed flag, and a finger that grabs one part, pans it and lets it go to be judged.
#pragma once

#include <functional>
#include <string>

#include "Nodes/Conveyor.h"
#include "Nodes/GameObject.h"
#include "Nodes/Hint.h"
#include "Nodes/SantaNode.h"
#include "Scenes/BaseScene.h"
#include "Utils/FlurryWrapper.h"
#include "engine/Action.h"

class TaskScene : public BaseScene, public HintHost {
public:
    // The hint and its hand go first, while the screen and its background still exist.
    ~TaskScene() override;

    // The task's timed play starts here, not when the screen is made.
    void onEnter() override;
    // A finger grabs a part, pans it and lets it go; a cancelled touch is judged like a lift, so
    // a part never stays with a finger that is gone.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;

    using BaseScene::handleInit;
    // The task's own set-up for the toy, run by the factory once the layer is made.
    virtual bool handleInit(const std::string& levelName) = 0;

    // HintHost: the hand goes on the screen and ends on the target itself, unless a task says other.
    eng::Node* getHostLayer() override { return this; }
    eng::Vec2 getExampleTargetOffset() override { return eng::Vec2::ZERO; }

    // The back button's action: once, and not after the toy is done or handed on. The play ends
    // there, the selector comes and the toy's sheets go.
    void backPressed();

    // What tests and the player read.
    int getTaskNumber() const { return _taskNumber; }
    const std::string& getLevelName() const { return _levelName; }
    bool isInputLocked() const { return _inputLocked; }
    bool isCompleted() const { return _completed; }
    eng::Sprite* getBackground() const { return _background; }
    Conveyor* getConveyor() const { return _conveyor; }
    eng::Node* getBackButton() const { return _backButton; }
    eng::Menu* getBackMenu() const { return _backMenu; }
    Hint* getHint() const { return _hint.get(); }
    SantaNode* getSanta() const { return _santa; }

protected:
    explicit TaskScene(int taskNumber) : _taskNumber(taskNumber) {}

    // A new screen of class T for the toy; empty when it cannot be made.
    template <typename T>
    static eng::RefPtr<T> make(const std::string& levelName) {
        eng::RefPtr<T> screen(new T());
        if (!screen->init()) {
            return nullptr;
        }
        screen->handleInit(levelName);
        return screen;
    }
    // The same, in a new scene of that name.
    template <typename T>
    static eng::RefPtr<eng::Scene> makeScene(const std::string& levelName, const char* name) {
        eng::RefPtr<eng::Scene> scene = wrapInScene(make<T>(levelName));
        if (scene) {
            scene->setName(name);
        }
        return scene;
    }

    // The skeleton every task starts from: the toy's name, its two sheets ("<toy>0.plist",
    // "<toy>1.plist") when `loadSheets` (the first task; the later ones find them loaded), input
    // locked, the workshop and its belt, the back button at z-order `backZ` and the hint hand.
    void setUpTask(const std::string& levelName, int backZ, bool loadSheets);
    // Drops the toy's two sheets; once, whoever asks again.
    void dropSheets();

    // "GAME_TASK<n>_<what>", with the toy's number.
    std::string eventName(const char* what) const;
    AnalyticsParams params() const;
    void logTaskEvent(const char* what) const;
    // The timed play ends and `outcome` ("COMPLETED", "BACK_PRESSED") is logged.
    void endPlay(const char* outcome) const;
    // Marks the task done and ends its play as completed; false when it was done already.
    bool finishTask();

    // The finger: takes a part at `screenPoint` (when it can); the part it holds, or none; lets the
    // held part go, to be judged.
    virtual void grabAt(const eng::Vec2& screenPoint) = 0;
    virtual GameObject* heldPart() const = 0;
    virtual void letGo() = 0;
    // Whether a finger that came down on nothing takes the part it slides onto.
    virtual bool grabsOnSlide() const { return false; }
    // The node in whose space a held part follows the finger.
    virtual eng::Node* panSpace() const { return const_cast<TaskScene*>(this); }

    // A small burst of sparkles where a part has landed, over it.
    void runSuccessParticles(GameObject* part);
    static eng::RefPtr<eng::FiniteTimeAction> call(std::function<void()> fn);
    // Calls `fn` on this screen after `seconds`.
    void after(float seconds, std::function<void()> fn);
    // The belt offset of this screen's toy positions: its own conveyor's.
    float beltOffset() const { return Conveyor::verticalOffsetOf(_conveyor); }

    std::string _levelName;
    eng::Sprite* _background = nullptr;  // children: the screen graph owns them
    Conveyor* _conveyor = nullptr;
    eng::Node* _backButton = nullptr;
    eng::Menu* _backMenu = nullptr;
    SantaNode* _santa = nullptr;
    eng::RefPtr<Hint> _hint;
    bool _inputLocked = true;
    bool _completed = false;
    float _particleSize = 44.f;

private:
    int _taskNumber;
    bool _sheetsDropped = false;
};
