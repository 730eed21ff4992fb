// A toy's configuration file, "game_config/game_<name>.plist": the assembly steps of task 1, the
// robot-arm deliveries of task 2 and the grip point of task 4. Each file is read once, checked, into
// the plain records below and kept for the toy's three tasks; the screens never change them. Positions
// in the file are fractions of a reference node's size; the queries give them as points in its space,
// lifted by the belt offset of the screen's conveyor, which the screen passes in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Config/ItemDef.h"
#include "Config/SuccessArea.h"
#include "engine/Node.h"
#include "engine/Value.h"

// What a toy's file holds, as read. Fractions stay doubles, so points come out as they always did.
struct ToyRecords {
    struct Spot {
        double x = 0.0;
        double y = 0.0;
    };
    struct Area {
        Spot origin;
        double width = 0.0;
        double height = 0.0;
        bool ordered = false;
        std::vector<int32_t> accepted;
        std::vector<Spot> landing;
        int32_t z = 0;
    };
    struct Step {
        std::vector<Spot> bases;
        std::vector<Spot> spots;
        std::vector<Area> areas;
        bool randomSpots = false;
        bool changeTarget = false;
        bool changeItems = false;
    };
    struct Item {
        Spot at;
        eng::Vec2 anchor;
        eng::Vec2 armPosition{0.5f, 0.5f};
        eng::Vec2 arrowStart;
        eng::Vec2 arrowTarget;
        int32_t armOrientation = 0;
        float scaleRect = 1.f;
        int32_t z = 0;
    };

    bool readable = false;
    bool hasTask1 = false;
    bool hasTask2 = false;
    bool hasTask4 = false;
    std::vector<Step> steps;
    std::vector<Item> items;
    Item final;
    std::vector<Item> characters;
    eng::Vec2 task2GrabAnchor;
    eng::Vec2 task4GrabAnchor;
};

class GameConfig : public eng::Ref {
public:
    // The configuration of a toy with its "task1" / "task2" / "task4" section taken. The file is read
    // at the first ask and kept. A missing or broken file is logged and gives an empty configuration;
    // an entry of the wrong kind is logged and read as empty; a number in it that is not finite or
    // beyond a million (in size) is logged and read as 0.
    static eng::RefPtr<GameConfig> createTask1Config(const std::string& levelName);
    static eng::RefPtr<GameConfig> createTask2Config(const std::string& levelName);
    static eng::RefPtr<GameConfig> createTask4Config(const std::string& levelName);
    // The records of a toy's file, read at the first ask.
    static std::shared_ptr<const ToyRecords> records(const std::string& levelName);
    // Drops every kept file, so the next ask reads it again (tests that rewrite a toy's file).
    static void forgetLoaded();

    // --- task 1 (steps count from 0); `lift` is the belt offset of the screen's conveyor ---
    int getNumberOfSteps() const;
    std::vector<SuccessArea> successAreasForStep(int step, const eng::Node* reference, float lift) const;
    std::vector<eng::Vec2> basePositionsForStep(int step, const eng::Node* reference, float lift) const;
    std::vector<eng::Vec2> positionsForStep(int step, const eng::Node* reference, float lift) const;
    bool shouldRandomInitPositionsForStep(int step) const;
    bool shouldChangeTargetForStep(int step) const;
    bool shouldChangeItemsForStep(int step) const;

    // --- tasks 2 and 4 ---
    std::vector<eng::RefPtr<ItemDef>> itemDefs(const eng::Node* reference, float lift) const;
    eng::RefPtr<ItemDef> finalItemDef(const eng::Node* reference, float lift) const;
    std::vector<eng::RefPtr<ItemDef>> characterDefs(const eng::Node* reference, float lift) const;
    eng::Vec2 task2GrabAnchor() const;
    eng::Vec2 task4GrabAnchor() const;

    // {x, y} of a position dictionary in the reference's space, lifted by `lift`.
    static eng::Vec2 position(const eng::ValueMap& dict, const eng::Node* reference, float lift);

private:
    GameConfig() = default;
    static eng::RefPtr<GameConfig> load(const std::string& levelName, const char* section,
                                        bool ToyRecords::*present);
    const ToyRecords::Step* step(int step) const;

    std::string _path;
    std::shared_ptr<const ToyRecords> _records;
};
