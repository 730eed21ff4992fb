// Task 2: robot arms bring the toy's parts one by one; guide arrows show where each goes and the
// child drags it off the hook into place. A wrong drop sends the part back onto the hook. At the end
// the finished toy and its characters appear, a vertical arm lifts the toy away and an empty present
// box rides in on the conveyor.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "Config/GameConfig.h"
#include "Config/ItemDef.h"
#include "Nodes/ArrowsNode.h"
#include "Nodes/Conveyor.h"
#include "Nodes/GameObject.h"
#include "Nodes/RobotArm.h"
#include "Scenes/TaskScene.h"
#include "Utils/Utils.h"

class GameBScene : public TaskScene {
public:
    static constexpr float kArmSpeed = 0.001f;  // s per point
    static constexpr float kHintInterval = 8.f;
    static constexpr int kHintLimit = 3;
    // The guide arrows draw over the arms and every part, so that no part hides them.
    static constexpr int kArrowsZOrder = 11;

    // A new scene holding a task-2 screen of the toy.
    static eng::RefPtr<eng::Scene> createScene(const std::string& levelName);
    // A new task-2 screen; empty when it cannot be made.
    static eng::RefPtr<GameBScene> create(const std::string& levelName);

    void onEnterTransitionDidFinish() override;

    // HintHost
    eng::Vec2 getExampleInitPosition() override;
    eng::RefPtr<GameObject> getExample() override;
    eng::Vec2 getExampleTargetPosition() override;
    bool canDemonstrate() override;

    bool handleInit(const std::string& levelName) override;

    // The drop rule: the part's box, grown by its tolerance, holds its target position.
    bool isRightDrop(const GameObject* part) const;

    // What tests and the player read.
    bool isDragging() const { return _dragging; }
    RobotArm* getArm() const { return _arm.get(); }
    GameObject* getCurrentPart() const { return _currentPart.get(); }
    ItemDef* getCurrentDef() const { return _currentDef.get(); }
    const std::vector<eng::RefPtr<ItemDef>>& getPendingDefs() const { return _pendingDefs; }
    const std::vector<eng::RefPtr<GameObject>>& getPlacedParts() const { return _placedParts; }
    GameObject* getFinalItem() const { return _finalItem.get(); }
    ArrowsNode* getArrows(int i) const { return _arrows[static_cast<size_t>(i)]; }
    int getPartIndex() const { return _partIndex; }

private:
    friend class TaskScene;
    GameBScene() : TaskScene(2) {}
    void grabAt(const eng::Vec2& screenPoint) override;
    GameObject* heldPart() const override { return _dragging ? _currentPart.get() : nullptr; }
    void letGo() override;
    eng::Node* panSpace() const override { return _background; }
    void addBuilderSanta();
    void addFirstItem();
    void removeBuilderSanta();
    void addNextItem();
    eng::RefPtr<GameObject> itemSpriteForIndex(int i) const;
    eng::Vec2 armInitPosition() const;
    eng::Vec2 armTargetPosition() const;
    eng::Vec2 armPlace(bool atTarget) const;
    void addItem();
    void addArrows();
    void startArrows();
    void removeArrows();
    void removeArm(std::function<void()> callback);
    void judgeDrop();
    void rightDrop();
    void wrongDrop();
    void endTask();
    void showFinalItem();
    void sparkle(eng::Node* parent, const eng::Vec2& at);
    void addEmptyPresent();
    void loadNextTask();
    GameObject* currentExample();
    float overhang() const;

    eng::RefPtr<GameConfig> _config;
    std::vector<eng::RefPtr<ItemDef>> _pendingDefs;
    std::vector<eng::RefPtr<GameObject>> _placedParts;
    int _partIndex = 0;
    eng::RefPtr<RobotArm> _arm;
    eng::RefPtr<GameObject> _currentPart;
    eng::RefPtr<ItemDef> _currentDef;  // held until its arm has left
    eng::RefPtr<GameObject> _finalItem;
    std::array<ArrowsNode*, 2> _arrows{};
    eng::WeakPtr<GameObject> _hintExample;
    bool _dragging = false;
};
