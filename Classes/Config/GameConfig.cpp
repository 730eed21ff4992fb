#include "Config/GameConfig.h"

#include <cmath>
#include <cstdlib>

#include "Nodes/Conveyor.h"
#include "Utils/Utils.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PlistReader.h"

using namespace eng;

namespace {

const Value& entry(const ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? Value::Null : it->second;
}

Size referenceSize(const Node* reference) {
    return reference ? reference->getContentSize() : Size();
}

bool flag(const ValueMap& dict, const char* key) {
    return Utils::safelyIntegerForKey(dict, key, 0) != 0;
}

// A pair such as arrow_x / arrow_y counts only when both keys are there.
Vec2 optionalPair(const ValueMap& dict, const char* xKey, const char* yKey) {
    if (dict.count(xKey) == 0 || dict.count(yKey) == 0) {
        return Vec2::ZERO;
    }
    return Vec2(Utils::safelyFloatForKey(dict, xKey, 0.5f), Utils::safelyFloatForKey(dict, yKey, 0.5f));
}

// Fractions, scales and offsets in a toy's file are small numbers; anything past this is damage.
constexpr double kLargestNumber = 1e6;

// Turns every number too large for the records (infinite, not a number, or beyond kLargestNumber,
// which would overflow the points once scaled) into 0, with a log line naming the file and the key.
void neutraliseNumbers(Value& value, const std::string& path, const std::string& key) {
    if (value.isMap()) {
        for (auto& [name, child] : value.mutableValueMap()) {
            neutraliseNumbers(child, path, key.empty() ? name : key + "." + name);
        }
    } else if (value.isVector()) {
        ValueVector& list = value.mutableValueVector();
        for (size_t i = 0; i < list.size(); ++i) {
            neutraliseNumbers(list[i], path, key + "[" + std::to_string(i) + "]");
        }
    } else if (value.isString()) {
        const double number = std::strtod(value.asString().c_str(), nullptr);
        if (!(std::fabs(number) <= kLargestNumber)) {
            log("GameConfig: %s: \"%s\" holds %s, out of range; read as 0", path.c_str(), key.c_str(),
                value.asString().c_str());
            value = Value("0");
        }
    }
}

}  // namespace

RefPtr<GameConfig> GameConfig::load(const std::string& levelName, const char* section) {
    RefPtr<GameConfig> config(new GameConfig());
    config->_path = Utils::gameInfoPath(levelName);
    config->_root = ValueObject::create(PlistReader::readFile(config->_path));
    neutraliseNumbers(config->_root->getValue(), config->_path, "");
    const Value& root = config->_root->getValue();
    if (!root.isMap()) {
        log("GameConfig: %s could not be read: the toy has no configuration", config->_path.c_str());
    } else if (entry(root.asValueMap(), section).isNull()) {
        log("GameConfig: %s has no \"%s\" section", config->_path.c_str(), section);
    }
    return config;
}

RefPtr<GameConfig> GameConfig::createTask1Config(const std::string& levelName) {
    RefPtr<GameConfig> c = load(levelName, "task1");
    c->_task1Steps = &entry(c->getRootDictionary(), "task1");
    return c;
}

RefPtr<GameConfig> GameConfig::createTask2Config(const std::string& levelName) {
    RefPtr<GameConfig> c = load(levelName, "task2");
    c->_task2Config = &entry(c->getRootDictionary(), "task2");
    return c;
}

RefPtr<GameConfig> GameConfig::createTask4Config(const std::string& levelName) {
    RefPtr<GameConfig> c = load(levelName, "task4");
    c->_task4Config = &entry(c->getRootDictionary(), "task4");
    return c;
}

// ---------------------------------------------------------------------------------------- helpers

Vec2 GameConfig::position(const ValueMap& dict, const Node* reference) {
    const Size s = referenceSize(reference);
    const double x = entry(dict, "x").asDouble();
    const double y = entry(dict, "y").asDouble();
    const double v = Conveyor::conveyorAbsoluteVerticalOffset;
    return Vec2(static_cast<float>(x * s.width), static_cast<float>(y * s.height + v));
}

std::vector<Vec2> GameConfig::positionsVectorFromPositionsArray(const Value& array, const Node* reference) {
    std::vector<Vec2> out;
    for (const Value& v : array.asValueVector()) {
        out.push_back(position(v.asValueMap(), reference));
    }
    return out;
}

Vec2 GameConfig::anchor(const ValueMap& dict) {
    return Vec2(entry(dict, "anchor_x").asFloat(), entry(dict, "anchor_y").asFloat());
}

std::vector<int32_t> GameConfig::acceptedItems(const ValueMap& areaDictionary) {
    std::vector<int32_t> out;
    for (const Value& v : entry(areaDictionary, "accepted_items").asValueVector()) {
        out.push_back(v.asInt());
    }
    return out;
}

// ----------------------------------------------------------------------------------------- task 1

int GameConfig::getNumberOfSteps() const {
    return static_cast<int>(_task1Steps->asValueVector().size());
}

const ValueMap& GameConfig::step(int s) const {
    const ValueVector& steps = _task1Steps->asValueVector();
    if (s < 0 || static_cast<size_t>(s) >= steps.size()) {
        log("GameConfig: %s has no step %d", _path.c_str(), s);
        return Value::Null.asValueMap();
    }
    return steps[static_cast<size_t>(s)].asValueMap();
}

std::vector<SuccessArea> GameConfig::successAreasForStep(int s, const Node* reference) const {
    std::vector<SuccessArea> out;
    const Size size = referenceSize(reference);
    for (const Value& v : entry(step(s), "success_areas").asValueVector()) {
        const ValueMap& dict = v.asValueMap();
        SuccessArea& area = out.emplace_back();
        const ValueMap& r = entry(dict, "rect").asValueMap();
        area.rect = Rect(position(r, reference),
                         Size(static_cast<float>(entry(r, "width").asDouble() * size.width),
                              static_cast<float>(entry(r, "height").asDouble() * size.height)));
        area.ordered = flag(dict, "ordered");
        area.acceptedItems = acceptedItems(dict);
        area.z = Utils::safelyIntegerForKey(dict, "z", 0);
        area.targetPositions = positionsVectorFromPositionsArray(entry(dict, "target_positions"), reference);
    }
    return out;
}

std::vector<Vec2> GameConfig::basePositionsForStep(int s, const Node* reference) const {
    return positionsVectorFromPositionsArray(entry(step(s), "base_position"), reference);
}

std::vector<Vec2> GameConfig::positionsForStep(int s, const Node* reference) const {
    return positionsVectorFromPositionsArray(entry(step(s), "positions"), reference);
}

bool GameConfig::shouldRandomInitPositionsForStep(int s) const {
    return flag(step(s), "random_init_positions");
}
bool GameConfig::shouldChangeTargetForStep(int s) const {
    return flag(step(s), "change_target");
}
bool GameConfig::shouldChangeItemsForStep(int s) const {
    return flag(step(s), "change_items");
}

// ------------------------------------------------------------------------------------ tasks 2, 4

std::vector<RefPtr<ItemDef>> GameConfig::itemDefs(const Node* reference) const {
    std::vector<RefPtr<ItemDef>> out;
    for (const Value& v : entry(_task2Config->asValueMap(), "items").asValueVector()) {
        const ValueMap& d = v.asValueMap();
        RefPtr<ItemDef> def = ItemDef::create();
        def->position = position(d, reference);
        def->anchor = anchor(d);
        def->z = Utils::safelyIntegerForKey(d, "z", 0);
        def->armOrientation = Utils::safelyIntegerForKey(d, "arm_orientation", 0);
        def->armPosition =
            Vec2(Utils::safelyFloatForKey(d, "arm_x", 0.5f), Utils::safelyFloatForKey(d, "arm_y", 0.5f));
        def->arrowStart = optionalPair(d, "arrow_x", "arrow_y");
        def->arrowTarget = optionalPair(d, "arrow_target_x", "arrow_target_y");
        def->scaleRect = Utils::safelyFloatForKey(d, "scale_rect", 1.f);
        out.push_back(def);
    }
    return out;
}

RefPtr<ItemDef> GameConfig::finalItemDef(const Node* reference) const {
    const ValueMap& d = entry(_task2Config->asValueMap(), "final").asValueMap();
    RefPtr<ItemDef> def = ItemDef::create();
    def->position = position(d, reference);
    def->z = Utils::safelyIntegerForKey(d, "z", 0);
    return def;
}

std::vector<RefPtr<ItemDef>> GameConfig::characterDefs(const Node* reference) const {
    std::vector<RefPtr<ItemDef>> out;
    for (const Value& v : entry(_task2Config->asValueMap(), "characters").asValueVector()) {
        const ValueMap& d = v.asValueMap();
        RefPtr<ItemDef> def = ItemDef::create();
        def->position = position(d, reference);
        def->z = Utils::safelyIntegerForKey(d, "z", 0);
        out.push_back(def);
    }
    return out;
}

Vec2 GameConfig::task2GrabAnchor() const {
    const ValueMap& d = entry(_task2Config->asValueMap(), "grab_anchor").asValueMap();
    return Vec2(entry(d, "x").asFloat(), entry(d, "y").asFloat());
}

Vec2 GameConfig::task4GrabAnchor() const {
    const ValueMap& d = entry(_task4Config->asValueMap(), "grab_anchor").asValueMap();
    return Vec2(entry(d, "x").asFloat(), entry(d, "y").asFloat());
}
