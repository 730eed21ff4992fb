/*
 * Turns a toy's property list into points, flags and item definitions for the screens. A file goes
 * through three stages: neutraliseNumbers cleans the raw tree, Reader copies it into ToyRecords,
 * and the result is kept in a map by path and shared, read-only, by the GameConfig objects for
 * that toy. The queries then scale the stored fractions by a reference node's size on each call
 * and hand out fresh objects, so callers may change what they get without touching the kept
 * records.
 */
#include "Config/GameConfig.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "Utils/Utils.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PlistReader.h"

using namespace eng;

namespace {

// Fractions, scales and offsets in a toy's file are small numbers; anything past this is damage.
constexpr double kLargestNumber = 1e6;

// Turns every number too large for the records (infinite, not a number, or beyond kLargestNumber,
// which would overflow the points once scaled) into 0, with a log line naming the file and the key.
void neutraliseNumbers(Value& value, const std::string& path, const std::string& key) {
    // Walks the tree depth first and builds the key on the way down, giving names such as
    // task1[0].positions[1].x, the same form that Reader uses in its log lines.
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
        // Text with no number in it gives 0 here and is left as it is, so that Reader can still
        // report it if the entry is meant to be a number.
        const double number = std::strtod(value.asString().c_str(), nullptr);
        // The test is negated because a comparison with NaN is false, so NaN lands in this branch
        // together with infinities and large values. Exactly 1000000 passes, and 2e6 does not.
        if (!(std::fabs(number) <= kLargestNumber)) {
            log("GameConfig: %s: \"%s\" holds %s, out of range; read as 0", path.c_str(), key.c_str(),
                value.asString().c_str());
            // Replaced only after the log line above has printed the old text.
            value = Value("0");
        }
    }
}

// Reads one file into records. Every entry is read as the game always read it (text as by strtod
// or atoi, a missing entry as its default); an entry of the wrong kind is logged with its key.
class Reader {
public:
    // The path serves the log lines alone; the tree is passed to read() already loaded.
    explicit Reader(std::string path) : _path(std::move(path)) {}

    // Copies everything it needs out of the tree, so the tree may be dropped once this returns.
    // Lists keep the file's order and length, which lets an index into the records stand for the
    // same entry in the file.
    ToyRecords read(const Value& root) {
        ToyRecords r;
        r.readable = root.isMap();
        // A root that is not a dictionary leaves the records at their defaults: no sections, no
        // steps and no items.
        if (!r.readable) {
            return r;
        }
        const ValueMap& top = root.asValueMap();
        // Presence is taken from the key alone. A section of the wrong kind therefore counts as
        // present and is reported as a wrong kind, not as missing.
        r.hasTask1 = top.count("task1") != 0;
        r.hasTask2 = top.count("task2") != 0;
        r.hasTask4 = top.count("task4") != 0;
        const ValueVector& steps = list(top, "task1", "task1");
        for (size_t i = 0; i < steps.size(); ++i) {
            r.steps.push_back(readStep(steps[i], "task1[" + std::to_string(i) + "]"));
        }
        const ValueMap& t2 = dict(top, "task2", "task2");
        const ValueVector& items = list(t2, "items", "task2.items");
        for (size_t i = 0; i < items.size(); ++i) {
            r.items.push_back(readItem(items[i], "task2.items[" + std::to_string(i) + "]", true));
        }
        const Value* final = find(t2, "final");
        // An absent entry is passed on as a null value, which readItem answers with a default item
        // and no log line.
        r.final = readItem(final ? *final : Value::Null, "task2.final", false);
        const ValueVector& characters = list(t2, "characters", "task2.characters");
        for (size_t i = 0; i < characters.size(); ++i) {
            r.characters.push_back(
                readItem(characters[i], "task2.characters[" + std::to_string(i) + "]", false));
        }
        r.task2GrabAnchor = pair(dict(t2, "grab_anchor", "task2.grab_anchor"), "task2.grab_anchor");
        r.task4GrabAnchor =
            pair(dict(dict(top, "task4", "task4"), "grab_anchor", "task4.grab_anchor"), "task4.grab_anchor");
        return r;
    }

private:
    // The pointer leads into the dictionary itself and is good only while the tree lives. Null
    // means the key is absent, which the callers treat differently from a bad entry.
    static const Value* find(const ValueMap& d, const char* key) {
        auto it = d.find(key);
        return it == d.end() ? nullptr : &it->second;
    }
    void wrongKind(const std::string& key, const char* wanted) const {
        log("GameConfig: %s: \"%s\" is not %s; read as empty", _path.c_str(), key.c_str(), wanted);
    }
    // The dictionary under `key`, empty when absent (quietly) or of another kind (logged).
    const ValueMap& dict(const ValueMap& d, const char* key, const std::string& name) const {
        const Value* v = find(d, key);
        if (v && !v->isMap()) {
            wrongKind(name, "a dictionary");
        }
        return v ? v->asValueMap() : Value::Null.asValueMap();
    }
    // For a value already in hand, such as a list element. There is no absent case here, so
    // anything but a dictionary is logged.
    const ValueMap& asDict(const Value& v, const std::string& name) const {
        if (!v.isMap()) {
            wrongKind(name, "a dictionary");
        }
        return v.asValueMap();
    }
    const ValueVector& list(const ValueMap& d, const char* key, const std::string& name) const {
        const Value* v = find(d, key);
        if (v && !v->isVector()) {
            wrongKind(name, "a list");
        }
        return v ? v->asValueVector() : Value::Null.asValueVector();
    }
    // A number entry as text; a present entry that is not text, or text with no number, is logged.
    const std::string* number(const ValueMap& d, const char* key, const std::string& name) const {
        const Value* v = find(d, key);
        return v ? numberText(*v, name + "." + key) : nullptr;
    }
    const std::string* numberText(const Value& v, const std::string& name) const {
        const char* text = v.asString().c_str();
        char* end = nullptr;
        std::strtod(text, &end);
        // strtod leaves `end` at the start when it read nothing. Text such as "12abc" passes as 12
        // with no log line, because only the leading number counts.
        if (!v.isString() || end == text) {
            log("GameConfig: %s: \"%s\" is not a number; read as 0", _path.c_str(), name.c_str());
        }
        return &v.asString();
    }
    // `def` stands in for an absent entry only; a present entry without a number gives 0 even
    // where `def` is 0.5 or 1.
    double real(const ValueMap& d, const char* key, const std::string& name, double def = 0.0) const {
        const std::string* t = number(d, key, name);
        return t ? std::strtod(t->c_str(), nullptr) : def;
    }
    // atoi stops at the first character that is not a digit, so "2.7" gives 2. Plain digits above
    // a million were already turned into 0 by neutraliseNumbers.
    int32_t integer(const ValueMap& d, const char* key, const std::string& name) const {
        const std::string* t = number(d, key, name);
        return t ? std::atoi(t->c_str()) : 0;
    }
    // Goes through integer(), so "1" and "-1" are true, while "0.5" is false and the word "true"
    // is logged and read as false.
    bool flag(const ValueMap& d, const char* key, const std::string& name) const {
        return integer(d, key, name) != 0;
    }
    ToyRecords::Spot spot(const Value& v, const std::string& name) const {
        const ValueMap& d = asDict(v, name);
        return {real(d, "x", name), real(d, "y", name)};
    }
    // A broken element still adds a spot, at 0, 0, so the spots after it keep their indexes.
    std::vector<ToyRecords::Spot> spots(const ValueMap& d, const char* key, const std::string& name) const {
        std::vector<ToyRecords::Spot> out;
        const ValueVector& l = list(d, key, name + "." + key);
        for (size_t i = 0; i < l.size(); ++i) {
            out.push_back(spot(l[i], name + "." + key + "[" + std::to_string(i) + "]"));
        }
        return out;
    }
    // A pair such as arrow_x / arrow_y counts only when both keys are there.
    Vec2 optionalPair(const ValueMap& d, const char* xKey, const char* yKey, const std::string& name) const {
        // One key without the other gives zero for both, the same result as a pair written as 0,
        // 0.
        if (d.count(xKey) == 0 || d.count(yKey) == 0) {
            return Vec2::ZERO;
        }
        return Vec2(static_cast<float>(real(d, xKey, name)), static_cast<float>(real(d, yKey, name)));
    }
    Vec2 pair(const ValueMap& d, const std::string& name) const {
        return Vec2(static_cast<float>(real(d, "x", name)), static_cast<float>(real(d, "y", name)));
    }

    // Reads one assembly step. Each nested name is extended as the reading goes deeper, so a log
    // line points at the exact entry in the file.
    ToyRecords::Step readStep(const Value& v, const std::string& name) const {
        ToyRecords::Step s;
        const ValueMap& d = asDict(v, name);
        s.bases = spots(d, "base_position", name);
        s.spots = spots(d, "positions", name);
        const ValueVector& areas = list(d, "success_areas", name + ".success_areas");
        for (size_t i = 0; i < areas.size(); ++i) {
            const std::string an = name + ".success_areas[" + std::to_string(i) + "]";
            const ValueMap& a = asDict(areas[i], an);
            // The reference stays good for this pass because nothing else is added to s.areas
            // until the next one, when growth may move the elements.
            ToyRecords::Area& area = s.areas.emplace_back();
            const ValueMap& rect = dict(a, "rect", an + ".rect");
            area.origin = {real(rect, "x", an + ".rect"), real(rect, "y", an + ".rect")};
            area.width = real(rect, "width", an + ".rect");
            area.height = real(rect, "height", an + ".rect");
            area.ordered = flag(a, "ordered", an);
            const ValueVector& accepted = list(a, "accepted_items", an + ".accepted_items");
            for (size_t k = 0; k < accepted.size(); ++k) {
                const std::string kn = an + ".accepted_items[" + std::to_string(k) + "]";
                // numberText returns the address of a string and never null, so it can be
                // dereferenced here, unlike the result of number().
                area.accepted.push_back(std::atoi(numberText(accepted[k], kn)->c_str()));
            }
            area.z = integer(a, "z", an);
            area.landing = spots(a, "target_positions", an);
        }
        s.randomSpots = flag(d, "random_init_positions", name);
        s.changeTarget = flag(d, "change_target", name);
        s.changeItems = flag(d, "change_items", name);
        return s;
    }

    // A part of task 2 (`full`), or the finished toy or one of its characters (place and z only).
    ToyRecords::Item readItem(const Value& v, const std::string& name, bool full) const {
        ToyRecords::Item item;
        // Must come before asDict, which would log the null as a wrong kind.
        if (v.isNull()) {
            return item;
        }
        const ValueMap& d = asDict(v, name);
        item.at = {real(d, "x", name), real(d, "y", name)};
        item.z = integer(d, "z", name);
        // When `full` is false the remaining fields keep the defaults of ToyRecords::Item, among
        // them an arm position of 0.5, 0.5 and a scale of 1.
        if (full) {
            item.anchor = Vec2(static_cast<float>(real(d, "anchor_x", name)),
                               static_cast<float>(real(d, "anchor_y", name)));
            item.armOrientation = integer(d, "arm_orientation", name);
            item.armPosition = Vec2(static_cast<float>(real(d, "arm_x", name, 0.5f)),
                                    static_cast<float>(real(d, "arm_y", name, 0.5f)));
            item.arrowStart = optionalPair(d, "arrow_x", "arrow_y", name);
            item.arrowTarget = optionalPair(d, "arrow_target_x", "arrow_target_y", name);
            item.scaleRect = static_cast<float>(real(d, "scale_rect", name, 1.0));
        }
        return item;
    }

    std::string _path;
};

// The map is built on first use and lives until the program ends. Its keys are file paths, so the
// three tasks of a toy share one entry.
std::map<std::string, std::shared_ptr<const ToyRecords>>& loaded() {
    static std::map<std::string, std::shared_ptr<const ToyRecords>> files;
    return files;
}

// A spot at 0.25, 0.5 on a node of 400 by 200 with a lift of 30 gives 100, 130. The lift is in
// points, added to y after scaling, and the product is taken in doubles before it is narrowed to
// float.
Vec2 point(const ToyRecords::Spot& s, const Node* reference, float lift) {
    const Size size = reference ? reference->getContentSize() : Size();
    return Vec2(static_cast<float>(s.x * size.width), static_cast<float>(s.y * size.height + lift));
}

std::vector<Vec2> points(const std::vector<ToyRecords::Spot>& spots, const Node* reference, float lift) {
    std::vector<Vec2> out;
    out.reserve(spots.size());
    for (const ToyRecords::Spot& s : spots) {
        out.push_back(point(s, reference, lift));
    }
    return out;
}

// Only the place is scaled and lifted. Anchor, arm position and arrow ends are passed on exactly
// as the file states them, so a caller must not take them for points in the reference's space.
RefPtr<ItemDef> itemDef(const ToyRecords::Item& item, const Node* reference, float lift) {
    RefPtr<ItemDef> def = ItemDef::create();
    def->position = point(item.at, reference, lift);
    def->anchor = item.anchor;
    def->armPosition = item.armPosition;
    def->arrowStart = item.arrowStart;
    def->arrowTarget = item.arrowTarget;
    def->armOrientation = item.armOrientation;
    def->scaleRect = item.scaleRect;
    def->z = item.z;
    return def;
}

}  // namespace

std::shared_ptr<const ToyRecords> GameConfig::records(const std::string& levelName) {
    const std::string path = Utils::gameInfoPath(levelName);
    // A reference to the map's own slot, empty at the first ask, so that filling it below is what
    // stores the records.
    std::shared_ptr<const ToyRecords>& kept = loaded()[path];
    if (!kept) {
        Value root = PlistReader::readFile(path);
        // Has to come before the reading, because Reader narrows to float and int without checking
        // ranges itself.
        neutraliseNumbers(root, path, "");
        // Unreadable records are kept too, so a missing file is tried and logged once and not
        // again until forgetLoaded.
        kept = std::make_shared<const ToyRecords>(Reader(path).read(root));
        if (!kept->readable) {
            log("GameConfig: %s could not be read: the toy has no configuration", path.c_str());
        }
    }
    return kept;
}

// Configurations already handed out hold their own share of the records and go on working with the
// old ones.
void GameConfig::forgetLoaded() {
    loaded().clear();
}

// `present` picks the flag to check, and `section` is its name for the log. The section has no
// other effect: each configuration holds the whole file, so a task 4 configuration can answer the
// item queries too.
RefPtr<GameConfig> GameConfig::load(const std::string& levelName, const char* section,
                                    bool ToyRecords::*present) {
    RefPtr<GameConfig> config(new GameConfig());
    config->_path = Utils::gameInfoPath(levelName);
    config->_records = records(levelName);
    // An unreadable file was already logged by records(), so its missing section is not reported
    // as well.
    if (config->_records->readable && !(*config->_records.*present)) {
        log("GameConfig: %s has no \"%s\" section", config->_path.c_str(), section);
    }
    return config;
}

RefPtr<GameConfig> GameConfig::createTask1Config(const std::string& levelName) {
    return load(levelName, "task1", &ToyRecords::hasTask1);
}

RefPtr<GameConfig> GameConfig::createTask2Config(const std::string& levelName) {
    return load(levelName, "task2", &ToyRecords::hasTask2);
}

RefPtr<GameConfig> GameConfig::createTask4Config(const std::string& levelName) {
    return load(levelName, "task4", &ToyRecords::hasTask4);
}

// Takes a raw dictionary and bypasses Reader, so nothing is logged or checked for range here. A
// missing coordinate counts as 0, which leaves x at 0 and y at the lift.
Vec2 GameConfig::position(const ValueMap& dict, const Node* reference, float lift) {
    auto coordinate = [&dict](const char* key) {
        auto it = dict.find(key);
        return it == dict.end() ? 0.0 : it->second.asDouble();
    };
    return point({coordinate("x"), coordinate("y")}, reference, lift);
}

// ----------------------------------------------------------------------------------------- task 1

int GameConfig::getNumberOfSteps() const {
    return static_cast<int>(_records->steps.size());
}

// The one bounds check for the step queries. The pointer leads into the shared records and is good
// while this configuration lives; on null the callers return an empty list or false.
const ToyRecords::Step* GameConfig::step(int s) const {
    if (s < 0 || static_cast<size_t>(s) >= _records->steps.size()) {
        log("GameConfig: %s has no step %d", _path.c_str(), s);
        return nullptr;
    }
    return &_records->steps[static_cast<size_t>(s)];
}

// Builds new areas on each call. applyDrop erases landing points and accepted items from them
// during play, and asking again gives the step's full set back.
std::vector<SuccessArea> GameConfig::successAreasForStep(int s, const Node* reference, float lift) const {
    std::vector<SuccessArea> out;
    const ToyRecords::Step* st = step(s);
    if (!st) {
        return out;
    }
    const Size size = reference ? reference->getContentSize() : Size();
    for (const ToyRecords::Area& a : st->areas) {
        SuccessArea& area = out.emplace_back();
        // The lift moves the origin only; width and height are scaled but not shifted, so the area
        // keeps its size whatever the conveyor's offset.
        area.rect = Rect(point(a.origin, reference, lift), Size(static_cast<float>(a.width * size.width),
                                                                static_cast<float>(a.height * size.height)));
        area.ordered = a.ordered;
        area.acceptedItems = a.accepted;
        area.z = a.z;
        area.targetPositions = points(a.landing, reference, lift);
    }
    return out;
}

std::vector<Vec2> GameConfig::basePositionsForStep(int s, const Node* reference, float lift) const {
    const ToyRecords::Step* st = step(s);
    return st ? points(st->bases, reference, lift) : std::vector<Vec2>();
}

std::vector<Vec2> GameConfig::positionsForStep(int s, const Node* reference, float lift) const {
    const ToyRecords::Step* st = step(s);
    return st ? points(st->spots, reference, lift) : std::vector<Vec2>();
}

// A step out of range is logged by step() and answers false, as do the two queries below.
bool GameConfig::shouldRandomInitPositionsForStep(int s) const {
    const ToyRecords::Step* st = step(s);
    return st && st->randomSpots;
}
bool GameConfig::shouldChangeTargetForStep(int s) const {
    const ToyRecords::Step* st = step(s);
    return st && st->changeTarget;
}
bool GameConfig::shouldChangeItemsForStep(int s) const {
    const ToyRecords::Step* st = step(s);
    return st && st->changeItems;
}

// ------------------------------------------------------------------------------------ tasks 2, 4

std::vector<RefPtr<ItemDef>> GameConfig::itemDefs(const Node* reference, float lift) const {
    // The definitions come out in file order, so an index here matches the one in the log names,
    // such as task2.items[3].
    std::vector<RefPtr<ItemDef>> out;
    for (const ToyRecords::Item& item : _records->items) {
        out.push_back(itemDef(item, reference, lift));
    }
    return out;
}

// Never null: a file without this entry gives a definition at x 0 and y equal to the lift, with
// the other fields at their defaults.
RefPtr<ItemDef> GameConfig::finalItemDef(const Node* reference, float lift) const {
    return itemDef(_records->final, reference, lift);
}

std::vector<RefPtr<ItemDef>> GameConfig::characterDefs(const Node* reference, float lift) const {
    std::vector<RefPtr<ItemDef>> out;
    for (const ToyRecords::Item& item : _records->characters) {
        out.push_back(itemDef(item, reference, lift));
    }
    return out;
}

// Returned as read, neither scaled by a node nor lifted, and 0, 0 when the file has none. The same
// goes for task 4's anchor.
Vec2 GameConfig::task2GrabAnchor() const {
    return _records->task2GrabAnchor;
}

Vec2 GameConfig::task4GrabAnchor() const {
    return _records->task4GrabAnchor;
}
