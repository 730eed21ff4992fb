// Task 1: the toy is assembled in steps. Each step's base rides in on the conveyor, its loose parts
// fade in around it, and the child drags them onto the base: a right drop flies into its exact
// place and sparkles, a wrong one flies home. After the last step the builder Santa rises.
#pragma once

#include <string>
#include <vector>

#include "Config/GameConfig.h"
#include "Config/SuccessArea.h"
#include "Nodes/Conveyor.h"
#include "Nodes/GameObject.h"
#include "Scenes/TaskScene.h"
#include "Utils/Utils.h"

class GameAScene : public TaskScene {
public:
    static constexpr int kHeldZOrder = 20;
    static constexpr float kPickMargin = 0.46f;  // a part's box grows by this share of its size for a touch
    static constexpr float kHintInterval = 10.f;
    static constexpr int kHintLimit = 3;

    // A new scene holding a task-1 screen of the toy.
    static eng::RefPtr<eng::Scene> createScene(const std::string& levelName);
    // A new task-1 screen; empty when it cannot be made.
    static eng::RefPtr<GameAScene> create(const std::string& levelName);

    // HintHost
    eng::Node* getHostLayer() override;
    eng::Vec2 getExampleInitPosition() override;
    eng::RefPtr<GameObject> getExample() override;
    eng::Vec2 getExampleTargetPosition() override;
    bool canDemonstrate() override;

    bool handleInit(const std::string& levelName) override;
    // Judges a drop by the drop rule and applies it: 1 right (a landing point is taken and becomes the
    // part's target), -1 on an area that does not take the part, 0 on no area.
    virtual int check(GameObject* part, const eng::Vec2& point, bool flag);
    virtual void handleRight(GameObject* part);
    // Returns whether the part was far from home.
    virtual bool handleWrong(GameObject* part);

    // What tests and the player read.
    int getNumberOfSteps() const { return _numberOfSteps; }
    int getCurrentStep() const { return _currentStep; }
    eng::Sprite* getBasePicture() const { return _basePicture.get(); }
    const std::vector<SuccessArea>& getSuccessAreas() const { return _successAreas; }
    const std::vector<eng::RefPtr<GameObject>>& getLooseParts() const { return _looseParts; }
    const std::vector<eng::RefPtr<GameObject>>& getPlacedParts() const { return _placedParts; }
    GameObject* getSelectedPart() const { return _selectedPart.get(); }

private:
    friend class TaskScene;
    GameAScene() : TaskScene(1) {}
    void grabAt(const eng::Vec2& screenPoint) override;
    GameObject* heldPart() const override { return _selectedPart.get(); }
    void letGo() override;
    bool grabsOnSlide() const override { return true; }
    eng::Node* panSpace() const override { return getLayout(); }
    void addNextStep();
    void clearStep();
    void addItems();
    void addItem(int n, const eng::Vec2& spot, float delay);
    bool selectItem(const eng::Vec2& point);
    void deselectItem(const eng::Vec2& point);
    void arrived(GameObject* part);
    void checkStepFinished();
    void stepFinished();
    void changeTarget();
    void endTask();
    void addBuilderSanta();
    void loadNextTask();
    GameObject* currentExample();
    eng::Vec2 toLayout(const eng::Vec2& screenPoint) const;
    std::string frame(const std::string& suffix) const;

    eng::RefPtr<GameConfig> _config;
    int _numberOfSteps = 0;
    int _currentStep = 0;
    bool _stepChangesTarget = false;
    bool _stepChangesItems = false;
    eng::WeakPtr<eng::Sprite> _basePicture;
    std::vector<SuccessArea> _successAreas;
    std::vector<eng::RefPtr<GameObject>> _looseParts;
    std::vector<eng::RefPtr<GameObject>> _placedParts;
    std::vector<eng::RefPtr<GameObject>> _flyingParts;
    eng::RefPtr<GameObject> _selectedPart;
    eng::WeakPtr<GameObject> _hintExample;
};
