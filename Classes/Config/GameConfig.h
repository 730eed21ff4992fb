// A toy's configuration file, "game_config/game_<name>.plist": the assembly steps of task 1, the
// robot-arm deliveries of task 2 and the grip point of task 4. Positions in the file are fractions of
// a reference node's size; they come out as points in its space, lifted by the conveyor's offset.
// Every query reads the file's dictionaries again and builds fresh records.
#pragma once

#include <string>
#include <vector>

#include "Config/ItemDef.h"
#include "Config/SuccessArea.h"
#include "engine/Node.h"
#include "engine/Value.h"

class GameConfig : public eng::Ref {
public:
    // The configuration of a toy with its "task1" / "task2" / "task4" section taken. A missing or
    // broken file is logged and gives an empty configuration; a number in it that is not finite or
    // beyond a million (in size) is logged and read as 0.
    static eng::RefPtr<GameConfig> createTask1Config(const std::string& levelName);
    static eng::RefPtr<GameConfig> createTask2Config(const std::string& levelName);
    static eng::RefPtr<GameConfig> createTask4Config(const std::string& levelName);

    // --- task 1 (steps count from 0) ---
    int getNumberOfSteps() const;
    std::vector<SuccessArea> successAreasForStep(int step, const eng::Node* reference) const;
    std::vector<eng::Vec2> basePositionsForStep(int step, const eng::Node* reference) const;
    std::vector<eng::Vec2> positionsForStep(int step, const eng::Node* reference) const;
    bool shouldRandomInitPositionsForStep(int step) const;
    bool shouldChangeTargetForStep(int step) const;
    bool shouldChangeItemsForStep(int step) const;

    // --- tasks 2 and 4 ---
    std::vector<eng::RefPtr<ItemDef>> itemDefs(const eng::Node* reference) const;
    eng::RefPtr<ItemDef> finalItemDef(const eng::Node* reference) const;
    std::vector<eng::RefPtr<ItemDef>> characterDefs(const eng::Node* reference) const;
    eng::Vec2 task2GrabAnchor() const;
    eng::Vec2 task4GrabAnchor() const;

    // --- helpers ---
    // The position dictionaries of `array` as points (a missing array gives an empty list).
    static std::vector<eng::Vec2> positionsVectorFromPositionsArray(const eng::Value& array,
                                                                    const eng::Node* reference);
    // {x, y} of a position dictionary in the reference's space.
    static eng::Vec2 position(const eng::ValueMap& dict, const eng::Node* reference);
    // ("anchor_x", "anchor_y").
    static eng::Vec2 anchor(const eng::ValueMap& dict);
    // "accepted_items" as integers (a missing array gives an empty list).
    static std::vector<int32_t> acceptedItems(const eng::ValueMap& areaDictionary);

    const eng::ValueMap& getRootDictionary() const { return _root->getValue().asValueMap(); }

private:
    GameConfig() = default;
    static eng::RefPtr<GameConfig> load(const std::string& levelName, const char* section);
    const eng::ValueMap& step(int step) const;

    std::string _path;
    eng::RefPtr<eng::ValueObject> _root;
    const eng::Value* _task1Steps = &eng::Value::Null;
    const eng::Value* _task2Config = &eng::Value::Null;
    const eng::Value* _task4Config = &eng::Value::Null;
};
