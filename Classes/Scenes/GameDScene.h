// Task 4: a long arm lowers a small picture of the toy into the present box and a second arm closes
// the lid. Then the child decorates the present in three turns (wrapping paper, ribbon, ornament),
// each offering three choices on arms; any choice dropped on the box is taken. At the end the
// present rides off on the conveyor and Santa rises holding it.
#pragma once

#include <string>
#include <vector>

#include "Config/GameConfig.h"
#include "Nodes/Conveyor.h"
#include "Nodes/GameObject.h"
#include "Nodes/RobotArm.h"
#include "Scenes/TaskScene.h"
#include "Utils/Utils.h"
#include "engine/Menu.h"

class GameDScene : public TaskScene {
public:
    enum ItemType : int32_t { kNone = 0, kWrappingPaper = 1, kRibbon = 2, kOrnament = 3 };
    // The hint hand shows an idle child a drag of a hanging choice into the box.
    static constexpr float kHintInterval = 8.f;
    static constexpr int kHintLimit = 3;

    // A new scene holding a task-4 screen of the toy.
    static eng::RefPtr<eng::Scene> createScene(const std::string& levelName);
    // A new task-4 screen; empty when it cannot be made.
    static eng::RefPtr<GameDScene> create(const std::string& levelName);
    // Drops the toy's sheets (unless the back button or the celebration already did).
    ~GameDScene() override;

    bool handleInit(const std::string& levelName) override;

    // The area a touch may grab a choice by, in the choice's parent's space.
    static eng::Rect hitBox(const GameObject* choice);
    // Whether a choice dropped now lands on the box (both boxes compared in the background's space).
    bool isOnBox(const GameObject* choice) const;

    // HintHost: the choices shown in turn, each from where it hangs to the box.
    eng::Vec2 getExampleInitPosition() override;
    eng::RefPtr<GameObject> getExample() override;
    eng::Vec2 getExampleTargetPosition() override;
    bool canDemonstrate() override;

    // What tests and the player read.
    ItemType getItemType() const { return _itemType; }
    eng::Sprite* getBoxBack() const { return _boxBack; }
    eng::Sprite* getBoxFront() const { return _boxFront.get(); }
    eng::Sprite* getLid() const { return _lid; }
    const std::vector<eng::RefPtr<GameObject>>& getItems() const { return _items; }
    const std::vector<eng::RefPtr<RobotArm>>& getItemArms() const { return _itemArms; }
    GameObject* getSelectedItem() const { return _selectedItem.get(); }

private:
    friend class TaskScene;
    GameDScene() : TaskScene(4) {}
    void grabAt(const eng::Vec2& screenPoint) override;
    GameObject* heldPart() const override { return _selectedItem.get(); }
    void letGo() override;
    void addEmptyPresent();
    void putFinalItem();
    void coverPresent();
    void showItems(ItemType type);
    void createItem(ItemType type, int slot, int n, float t);
    // The choice a touch at `location` (screen points) takes, or null.
    GameObject* choiceAt(const eng::Vec2& location) const;
    // As every screen, and the hanging arms over their slots of the new width.
    void layOutForView(const eng::Size& oldView) override;
    // The x of the arm of `slot` (0 left, 1 middle, 2 right) on this layer.
    float slotX(int slot) const;
    // A node's bounding box in this layer's space.
    eng::Rect boxInLayer(const eng::Node* node) const;
    // Points between the view's (or the design box's) top and the highest choice's top.
    static constexpr float kChoicesBelowTop = 190.f;
    // Points between the back button's right edge and the left arm's axis (the bar is 72 wide).
    static constexpr float kArmClearOfBack = 50.f;
    // Points kept between the right arm's axis and the safe area's right edge.
    static constexpr float kChoiceHalfRoom = 115.f;
    void removeCurrentArms();
    void useWrap(int n);
    void useRibbon(int n);
    void useOrnament(int n);
    void shakePresent();
    void next(ItemType type);
    void rightDrop(GameObject* choice);
    void missedDrop(GameObject* choice);
    void endTask();
    void showSantaWithGift();
    void loadEndScene();
    // Once the night sky covers the screen the task's nodes below it go; once Santa and his hat have
    // left the screen (aboveTheSky), they and the toy's sheets go too.
    void releaseTaskContent(bool aboveTheSky);
    // From the first release to the second: Santa's 0.6 s and his hat's 0.9 s way out, with room.
    static constexpr float kSantaGone = 1.f;
    // The night sky draws above everything of the task, Santa with the present (4) included.
    static constexpr int kNightZOrder = 5;
    // The choice the hint shows next: each hanging one in turn, never the one in the finger.
    GameObject* hintChoice();

    eng::RefPtr<GameConfig> _config;
    Conveyor* _coverConveyor = nullptr;  // children: the screen graph owns them
    eng::Sprite* _boxBack = nullptr;
    eng::RefPtr<eng::Sprite> _boxFront;  // held too: it changes parent on its way to Santa
    eng::Sprite* _lid = nullptr;
    eng::Sprite* _smallToy = nullptr;
    eng::Node* _night = nullptr;  // the celebration laid over the task
    ItemType _itemType = kNone;
    std::vector<eng::RefPtr<GameObject>> _items;
    std::vector<eng::RefPtr<RobotArm>> _itemArms;
    eng::RefPtr<GameObject> _selectedItem;
    eng::WeakPtr<GameObject> _hintChoice;
    int _hintTurn = 0;
    bool _celebrating = false;
};
