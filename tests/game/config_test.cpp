// The toy configuration: how a file's values come out as records (defaults, the arrow pair rule,
// numbers written as text, the coordinate conversion), what a missing or broken file gives, the drop
// test of a success area, and the eight built toys read as the task screens read them.
#include "GameTest.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "Config/DropRule.h"
#include "Config/GameConfig.h"
#include "Config/ItemDef.h"
#include "Config/SuccessArea.h"
#include "Nodes/Conveyor.h"
#include "Nodes/GameObject.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// A toy of one step whose three step flags are absent, set and written as text.
const char* const kFlagsToy = R"(
<key>task1</key><array>
  <dict>
    <key>base_position</key><array><dict><key>x</key><real>0.5</real><key>y</key><real>0.5</real></dict></array>
  </dict>
  <dict>
    <key>random_init_positions</key><integer>1</integer>
    <key>change_target</key><integer>2</integer>
    <key>change_items</key><integer>-1</integer>
  </dict>
  <dict>
    <key>random_init_positions</key><string>0</string>
    <key>change_target</key><string>1</string>
    <key>change_items</key><true/>
  </dict>
</array>)";

// One step with an ordered area (items written as text) and an unordered one (as integers).
const char* const kAreasToy = R"(
<key>task1</key><array><dict>
  <key>base_position</key><array>
    <dict><key>x</key><real>0.5</real><key>y</key><real>0.25</real></dict>
    <dict><key>x</key><string>0.25</string><key>y</key><string>1</string></dict>
  </array>
  <key>positions</key><array>
    <dict><key>x</key><real>0</real><key>y</key><real>0</real></dict>
    <dict><key>x</key><real>1</real><key>y</key><real>1</real></dict>
    <dict><key>x</key><real>0.1</real><key>y</key><real>0.9</real></dict>
  </array>
  <key>success_areas</key><array>
    <dict>
      <key>rect</key><dict><key>x</key><real>0.25</real><key>y</key><real>0.5</real>
        <key>width</key><real>0.5</real><key>height</key><real>0.25</real></dict>
      <key>ordered</key><integer>1</integer>
      <key>z</key><integer>4</integer>
      <key>accepted_items</key><array><string>3</string><string>5</string></array>
      <key>target_positions</key><array>
        <dict><key>x</key><real>0.5</real><key>y</key><real>0.25</real></dict>
        <dict><key>x</key><real>0.75</real><key>y</key><real>0.5</real></dict>
      </array>
    </dict>
    <dict>
      <key>rect</key><dict><key>x</key><real>0</real><key>y</key><real>0</real>
        <key>width</key><real>0.1</real><key>height</key><real>0.1</real></dict>
      <key>accepted_items</key><array><integer>3</integer><integer>5</integer></array>
    </dict>
  </array>
</dict></array>)";

// One file serves several tests. Item 0 gives just position and anchor, item 1 gives every key,
// and item 2 gives one half of each arrow pair. The task4 grip is written as text, so it also
// covers text parsing. There is no task1 section, and AMissingSectionOrStepIsLoggedWithTheFile
// depends on that, so adding one here would break that test.
const char* const kTask2Toy = R"(
<key>task2</key><dict>
  <key>items</key><array>
    <dict><key>x</key><real>0.5</real><key>y</key><real>0.25</real>
      <key>anchor_x</key><real>0.2</real><key>anchor_y</key><real>0.8</real></dict>
    <dict><key>x</key><real>0.25</real><key>y</key><real>0.5</real>
      <key>anchor_x</key><real>0.5</real><key>anchor_y</key><real>0.5</real>
      <key>z</key><integer>3</integer><key>arm_orientation</key><integer>2</integer>
      <key>arm_x</key><real>0.3</real><key>arm_y</key><real>0.7</real>
      <key>arrow_x</key><real>0.1</real><key>arrow_y</key><real>0.2</real>
      <key>arrow_target_x</key><real>0.6</real><key>arrow_target_y</key><real>0.4</real>
      <key>scale_rect</key><real>1.5</real></dict>
    <dict><key>x</key><real>0</real><key>y</key><real>0</real>
      <key>anchor_x</key><real>0</real><key>anchor_y</key><real>0</real>
      <key>arrow_x</key><real>0.1</real>
      <key>arrow_target_y</key><real>0.4</real></dict>
  </array>
  <key>final</key><dict><key>x</key><real>0.5</real><key>y</key><real>0.5</real><key>z</key><integer>2</integer></dict>
  <key>characters</key><array>
    <dict><key>x</key><real>0.5</real><key>y</key><real>1</real></dict>
    <dict><key>x</key><real>0</real><key>y</key><real>0.5</real><key>z</key><integer>-1</integer></dict>
  </array>
  <key>grab_anchor</key><dict><key>x</key><real>0.5</real><key>y</key><real>0.9</real></dict>
</dict>
<key>task4</key><dict>
  <key>grab_anchor</key><dict><key>x</key><string>0.4</string><key>y</key><string>0.6</string></dict>
</dict>)";

// Runs GameConfig against small property lists written to a temporary resource root. A test that
// writes nothing stays on the built resources, which is how the built-toy test at the end reads
// the real files.
class ConfigTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // All expected points below follow from this size: a fraction is multiplied by 960 across
        // and 1280 up, then `lift` is added to y. With lift 0, {0.5, 0.25} becomes (480, 320).
        reference = Node::create();
        reference->setContentSize(Size(960, 1280));
    }
    // The resource root is process-wide, so it goes back to the built resources before the folder
    // is deleted; otherwise the next test would look for its files in a directory that is gone.
    // `folder` is still empty when the test wrote no file, and then there is nothing to delete.
    void TearDown() override {
        FileUtils::getInstance()->setResourceRoot(GAME_RESOURCES_DIR);
        if (!folder.empty()) {
            fs::remove_all(folder);
        }
        GameTest::TearDown();
    }
    // Writes game_config/game_<name>.plist into a fresh resource root and makes it the one read.
    void writeRaw(const std::string& name, const std::string& text) {
        // The folder is made at the first write, and later writes of the same test join it. Each
        // test has its own fixture object, so `folder` starts empty again. The process id keeps
        // test processes running side by side apart, and the remove_all clears what an earlier
        // process with the same id may have left.
        if (folder.empty()) {
            folder = fs::temp_directory_path() / ("game_config_test_" + std::to_string(getpid()));
            fs::remove_all(folder);
            fs::create_directories(folder / "game_config");
            FileUtils::getInstance()->setResourceRoot(folder.string());
        }
        // The stream is a temporary, so it is flushed and closed at the end of this statement; the
        // text is on disk before a config is created from it.
        std::ofstream(folder / "game_config" / ("game_" + name + ".plist")) << text;
    }
    // The same, with `body` as the root dictionary's entries.
    void writeToy(const std::string& name, const std::string& body) {
        // `body` must be a run of key and value pairs, since it lands directly inside the root
        // dictionary. Files with a damaged or different root go through writeRaw instead.
        writeRaw(name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
                           "</dict></plist>\n");
    }

    fs::path folder;
    // Added to y after the scaling and not scaled itself. Tests that check the conversion set it
    // to -30, so a forgotten offset shows up as a difference of 30 points.
    float lift = 0.f;  // the belt offset the queries are given
    RefPtr<Node> reference;
};

// A part of number `n` standing at `position` (anchor at its centre).
RefPtr<GameObject> part(int n, const Vec2& position) {
    // The picture just gives the part a box; the number is set apart from it, so a part numbered 9
    // wears the same frame. The sheet balloon0.plist has to be in the frame cache first, which is
    // why the tests using parts load it. If creation fails the null pointer is handed back for the
    // caller to check.
    RefPtr<GameObject> p = GameObject::create("balloon_1_1.png");
    if (p) {
        p->setNumber(n);
        p->setPosition(position);
    }
    return p;
}

// The tolerance absorbs float rounding in products such as 0.9 * 1280. `what` names the point in
// the failure message, as the line reported is the one in this helper.
void expectPoint(const Vec2& actual, float x, float y, const std::string& what) {
    EXPECT_NEAR(actual.x, x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, y, 1e-3f) << what;
}

}  // namespace

// --------------------------------------------------------------------------------- reading a file

TEST_F(ConfigTest, StepFlagsDefaultToOffAndAnyNonZeroIntegerIsOn) {
    // Step 0 leaves the flags out, step 1 holds the integers 1, 2 and -1, and step 2 holds the
    // texts 0 and 1 and a boolean. The text 0 matters most: a reader that merely checked whether
    // the key is there, or whether the text is non-empty, would switch it on.
    writeToy("flags", kFlagsToy);
    RefPtr<GameConfig> config = GameConfig::createTask1Config("flags");
    ASSERT_EQ(config->getNumberOfSteps(), 3);
    EXPECT_FALSE(config->shouldRandomInitPositionsForStep(0));
    EXPECT_FALSE(config->shouldChangeTargetForStep(0));
    EXPECT_FALSE(config->shouldChangeItemsForStep(0));
    EXPECT_TRUE(config->shouldRandomInitPositionsForStep(1));
    EXPECT_TRUE(config->shouldChangeTargetForStep(1));
    EXPECT_TRUE(config->shouldChangeItemsForStep(1));
    EXPECT_FALSE(config->shouldRandomInitPositionsForStep(2));
    EXPECT_TRUE(config->shouldChangeTargetForStep(2));
    EXPECT_TRUE(config->shouldChangeItemsForStep(2));
    // A step without areas or spots gives empty lists, not a crash.
    EXPECT_TRUE(config->successAreasForStep(1, reference.get(), lift).empty());
    EXPECT_TRUE(config->positionsForStep(1, reference.get(), lift).empty());
    EXPECT_TRUE(config->basePositionsForStep(1, reference.get(), lift).empty());
    // Absent optional keys must not be reported. The message after << is evaluated on failure
    // alone, so front() is not reached while the list is empty.
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

TEST_F(ConfigTest, PositionsAreFractionsOfTheReferenceLiftedByTheConveyor) {
    writeToy("areas", kAreasToy);
    // A non-zero lift separates the scaled part from the offset. For {0.5, 0.25}, x is 0.5 * 960 =
    // 480 and y is 0.25 * 1280 - 30 = 290.
    lift = -30.f;
    RefPtr<GameConfig> config = GameConfig::createTask1Config("areas");
    ASSERT_EQ(config->getNumberOfSteps(), 1);

    const std::vector<Vec2> base = config->basePositionsForStep(0, reference.get(), lift);
    ASSERT_EQ(base.size(), 2u);
    expectPoint(base[0], 480, 290, "{0.5, 0.25}");
    // 0.25 * 960 = 240 and 1 * 1280 - 30 = 1250. The result is the same as for real numbers
    // although the file holds strings.
    expectPoint(base[1], 240, 1250, "numbers written as text");

    const std::vector<Vec2> spots = config->positionsForStep(0, reference.get(), lift);
    ASSERT_EQ(spots.size(), 3u);
    expectPoint(spots[0], 0, -30, "spot 0");
    expectPoint(spots[1], 960, 1250, "spot 1");
    // 0.1 * 960 = 96 and 0.9 * 1280 - 30 = 1122.
    expectPoint(spots[2], 96, 1122, "spot 2");

    const auto areas = config->successAreasForStep(0, reference.get(), lift);
    ASSERT_EQ(areas.size(), 2u);
    // The rectangle's corner moves with the conveyor; its size does not.
    expectPoint(areas[0].rect.origin, 240, 610, "rect origin");
    EXPECT_FLOAT_EQ(areas[0].rect.size.width, 480);
    // 0.25 * 1280 = 320 with no lift taken off. If the offset were applied to the size as well,
    // this would read 290 and the drop rectangle would shrink as the belt moves.
    EXPECT_FLOAT_EQ(areas[0].rect.size.height, 320);
    ASSERT_EQ(areas[0].targetPositions.size(), 2u);
    expectPoint(areas[0].targetPositions[0], 480, 290, "landing 0");
    expectPoint(areas[0].targetPositions[1], 720, 610, "landing 1");

    // Another reference size scales everything with it.
    RefPtr<Node> small = Node::create();
    small->setContentSize(Size(100, 200));
    // 0.5 * 100 = 50 and 0.25 * 200 - 30 = 20: the lift stays 30 points whatever the size of the
    // reference.
    expectPoint(config->basePositionsForStep(0, small.get(), lift)[0], 50, 20, "small reference");
}

TEST_F(ConfigTest, AreasReadTheirFlagsListsAndZ) {
    writeToy("areas", kAreasToy);
    RefPtr<GameConfig> config = GameConfig::createTask1Config("areas");
    const auto areas = config->successAreasForStep(0, reference.get(), lift);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_TRUE(areas[0].ordered);
    EXPECT_EQ(areas[0].z, 4);
    // The second area has no ordered, z or target_positions keys, so these checks pin the
    // defaults: unordered, z 0 and no landing points.
    EXPECT_FALSE(areas[1].ordered);
    EXPECT_EQ(areas[1].z, 0);
    EXPECT_TRUE(areas[1].targetPositions.empty());
    // Numbers written as text and as integers read the same.
    EXPECT_EQ(areas[0].acceptedItems, (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(areas[1].acceptedItems, (std::vector<int32_t>{3, 5}));
}

TEST_F(ConfigTest, EachQueryOfAStepBuildsIndependentAreas) {
    // part() takes its picture from this sheet.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("balloon0.plist");
    writeToy("areas", kAreasToy);
    lift = -30.f;
    RefPtr<GameConfig> config = GameConfig::createTask1Config("areas");
    // Not const, because applyDrop below changes the areas it is given.
    auto first = config->successAreasForStep(0, reference.get(), lift);
    const auto second = config->successAreasForStep(0, reference.get(), lift);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(&first[0], &second[0]);

    // Play on the first: a part accepted, a landing point taken.
    RefPtr<GameObject> three = part(3, first[0].rect.origin);
    ASSERT_TRUE(three);
    // Part 3 heads the ordered list {3, 5}, and it is centred on the rectangle's corner, so both
    // its box and the release point are on the area. Any other number would be judged wrong here.
    const Drop taken = judgeDrop(first, 3, three->getBoundingBox(), first[0].rect.origin);
    ASSERT_EQ(taken.kind, Drop::Kind::Right);
    applyDrop(first, taken);
    EXPECT_EQ(first[0].acceptedItems, std::vector<int32_t>{5});

    // `second` was fetched before the drop and `third` is fetched after it. Together they show
    // that play changes neither another copy nor the records inside the config, so a step can be
    // started afresh by asking again.
    EXPECT_EQ(second[0].acceptedItems, (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(second[0].targetPositions.size(), 2u);
    const auto third = config->successAreasForStep(0, reference.get(), lift);
    EXPECT_EQ(third[0].acceptedItems, (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(third[0].targetPositions.size(), 2u);
}

TEST_F(ConfigTest, ItemsTakeTheirDefaultsAndTheArrowPairRule) {
    writeToy("parts", kTask2Toy);
    lift = -30.f;
    RefPtr<GameConfig> config = GameConfig::createTask2Config("parts");
    // The -30 lift shifts the item positions alone: item 0 comes out at y 0.25 * 1280 - 30 = 290,
    // while its anchor keeps the file's 0.2 and 0.8.
    const auto items = config->itemDefs(reference.get(), lift);
    ASSERT_EQ(items.size(), 3u);

    // Only the required keys: every optional value at its default.
    expectPoint(items[0]->position, 480, 290, "item 0 position");
    expectPoint(items[0]->anchor, 0.2f, 0.8f, "item 0 anchor");
    EXPECT_EQ(items[0]->z, 0);
    // The defaults expected here are z 0, orientation 0, the arm in the middle at (0.5, 0.5), both
    // arrow ends at zero and a rectangle scale of 1. A scale defaulting to 0 instead would
    // collapse whatever is multiplied by it.
    EXPECT_EQ(items[0]->armOrientation, 0);
    expectPoint(items[0]->armPosition, 0.5f, 0.5f, "item 0 arm");
    EXPECT_EQ(items[0]->arrowStart, Vec2::ZERO);
    EXPECT_EQ(items[0]->arrowTarget, Vec2::ZERO);
    EXPECT_FLOAT_EQ(items[0]->scaleRect, 1.f);

    // Every key given: fractions for the anchor, arm and arrows are not converted.
    expectPoint(items[1]->position, 240, 610, "item 1 position");
    EXPECT_EQ(items[1]->z, 3);
    EXPECT_EQ(items[1]->armOrientation, 2);
    expectPoint(items[1]->armPosition, 0.3f, 0.7f, "item 1 arm");
    expectPoint(items[1]->arrowStart, 0.1f, 0.2f, "item 1 arrow start");
    expectPoint(items[1]->arrowTarget, 0.6f, 0.4f, "item 1 arrow target");
    EXPECT_FLOAT_EQ(items[1]->scaleRect, 1.5f);

    // Half a pair counts as none.
    EXPECT_EQ(items[2]->arrowStart, Vec2::ZERO) << "arrow_x without arrow_y";
    EXPECT_EQ(items[2]->arrowTarget, Vec2::ZERO) << "arrow_target_y without arrow_target_x";

    // Each query builds fresh records.
    EXPECT_NE(config->itemDefs(reference.get(), lift)[0].get(), items[0].get());
}

TEST_F(ConfigTest, FinishedToyCharactersAndGripPoints) {
    writeToy("parts", kTask2Toy);
    lift = -30.f;
    RefPtr<GameConfig> task2 = GameConfig::createTask2Config("parts");
    RefPtr<ItemDef> final = task2->finalItemDef(reference.get(), lift);
    // 0.5 * 960 = 480 and 0.5 * 1280 - 30 = 610, the same conversion as for the items.
    expectPoint(final->position, 480, 610, "final");
    EXPECT_EQ(final->z, 2);

    RefPtr<Node> toy = Node::create();
    // Characters are placed against the node passed in, here a toy of 200 by 100 and not the
    // screen-sized reference. Character 0 at {0.5, 1} gives (100, 100 - 30 = 70), and character 1
    // at {0, 0.5} gives (0, 50 - 30 = 20).
    toy->setContentSize(Size(200, 100));
    const auto characters = task2->characterDefs(toy.get(), lift);
    ASSERT_EQ(characters.size(), 2u);
    expectPoint(characters[0]->position, 100, 70, "character 0");
    EXPECT_EQ(characters[0]->z, 0);
    expectPoint(characters[1]->position, 0, 20, "character 1");
    // A negative z has to survive the reading.
    EXPECT_EQ(characters[1]->z, -1);

    // The grips take neither a reference nor a lift: they stay fractions, as the file has them.
    expectPoint(task2->task2GrabAnchor(), 0.5f, 0.9f, "task 2 grip");
    RefPtr<GameConfig> task4 = GameConfig::createTask4Config("parts");
    expectPoint(task4->task4GrabAnchor(), 0.4f, 0.6f, "task 4 grip");
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

// ----------------------------------------------------------------------------- bad configurations

TEST_F(ConfigTest, AMissingOrBrokenFileIsLoggedAndGivesAnEmptyConfiguration) {
    // Four ways to fail: XML cut off before its closing tags, a root that is a list, a file of
    // zero length, and a name for which no file is written. All must end in the same empty
    // configuration, so a caller gets an object in each case and need not test for null.
    writeRaw("broken", "<plist version=\"1.0\"><dict><key>task1</key><array><dict>");
    writeRaw("listroot", "<plist version=\"1.0\"><array><string>task1</string></array></plist>");
    writeRaw("empty", "");
    for (const std::string name : {"nosuchtoy", "broken", "listroot", "empty"}) {
        // Without this a line logged for the previous name would still be in the list when this
        // one is examined.
        logLines.clear();
        RefPtr<GameConfig> config = GameConfig::createTask1Config(name);
        ASSERT_TRUE(config) << name;
        EXPECT_TRUE(logged("game_config/game_" + name + ".plist")) << name;
        EXPECT_EQ(config->getNumberOfSteps(), 0) << name;
        EXPECT_TRUE(config->successAreasForStep(0, reference.get(), lift).empty()) << name;
        EXPECT_TRUE(config->basePositionsForStep(0, reference.get(), lift).empty()) << name;
        EXPECT_TRUE(config->positionsForStep(0, reference.get(), lift).empty()) << name;
        // Step 0 is already out of range in a configuration of no steps, so each query has to
        // check its index before reaching into the list.
        EXPECT_FALSE(config->shouldChangeTargetForStep(0)) << name;

        // The other tasks' configs come from the same failed file and must fall back in the same
        // way: empty lists and a zero grip.
        RefPtr<GameConfig> task2 = GameConfig::createTask2Config(name);
        EXPECT_TRUE(task2->itemDefs(reference.get(), lift).empty()) << name;
        EXPECT_TRUE(task2->characterDefs(reference.get(), lift).empty()) << name;
        EXPECT_EQ(task2->task2GrabAnchor(), Vec2::ZERO) << name;
        EXPECT_EQ(GameConfig::createTask4Config(name)->task4GrabAnchor(), Vec2::ZERO) << name;
    }
}

TEST_F(ConfigTest, AMissingSectionOrStepIsLoggedWithTheFile) {
    // This file is well formed and merely lacks task1, so the complaint must come from the section
    // lookup and not from the parser.
    writeToy("parts", kTask2Toy);
    RefPtr<GameConfig> config = GameConfig::createTask1Config("parts");
    EXPECT_EQ(config->getNumberOfSteps(), 0);
    EXPECT_TRUE(logged("game_config/game_parts.plist")) << "no task1 section";

    writeToy("areas", kAreasToy);
    config = GameConfig::createTask1Config("areas");
    // Clears anything logged while the config was created, so the check below sees lines from the
    // two queries alone.
    logLines.clear();
    // The file has one step, so 0 is its sole valid index; 1 lies just past the end and -1 just
    // before the start.
    EXPECT_TRUE(config->successAreasForStep(1, reference.get(), lift).empty());
    EXPECT_TRUE(config->positionsForStep(-1, reference.get(), lift).empty());
    EXPECT_TRUE(logged("game_config/game_areas.plist")) << "no step 1";
}

TEST_F(ConfigTest, NumbersOutOfRangeAreLoggedAndReadAsZero) {
    // 1e300 and -1e39 exceed the float range, inf and nan are not finite, and 2e6 fits a float yet
    // must still be refused. The value 1000000 has to pass, so the accepted limit lies at or above
    // one million and below two million.
    writeToy("huge", R"(
<key>task1</key><array><dict>
  <key>base_position</key><array><dict><key>x</key><real>1e300</real><key>y</key><string>inf</string></dict></array>
  <key>success_areas</key><array><dict><key>rect</key><dict><key>x</key><real>0.5</real><key>y</key><real>-1e39</real>
    <key>width</key><string>nan</string><key>height</key><real>0.25</real></dict></dict></array>
</dict></array>
<key>task2</key><dict><key>items</key><array>
  <dict><key>x</key><real>0.5</real><key>y</key><real>0.5</real><key>arm_x</key><real>2e6</real>
    <key>scale_rect</key><real>1000000</real></dict>
</array></dict>)");
    RefPtr<GameConfig> task1 = GameConfig::createTask1Config("huge");
    // at() throws when the list is empty, which the test framework reports as a failure, where []
    // would be undefined behaviour. With lift 0 a coordinate read as zero stays exactly 0.
    expectPoint(task1->basePositionsForStep(0, reference.get(), lift).at(0), 0, 0, "base");
    const auto areas = task1->successAreasForStep(0, reference.get(), lift);
    ASSERT_EQ(areas.size(), 1u);
    // A bad number spoils just its own field: x is still 0.5 * 960 = 480 while y drops to 0.
    // Likewise the width becomes 0 and the height stays 0.25 * 1280 = 320.
    expectPoint(areas[0].rect.origin, 480, 0, "area origin");
    EXPECT_EQ(areas[0].rect.size, Size(0, 320));
    // The log must give the path to the value, with list indices, and the value itself, so that
    // the entry can be found in the file.
    EXPECT_TRUE(logged("game_config/game_huge.plist: \"task1[0].base_position[0].x\" holds 1e300"));
    EXPECT_TRUE(logged("game_config/game_huge.plist: \"task1[0].success_areas[0].rect.width\" holds nan"));

    const auto items = GameConfig::createTask2Config("huge")->itemDefs(reference.get(), lift);
    ASSERT_EQ(items.size(), 1u);
    // arm_x was present but refused, so it reads 0; arm_y was absent, so it takes its default of
    // 0.5. Refused and absent are different cases.
    expectPoint(items[0]->armPosition, 0, 0.5f, "arm");
    EXPECT_FLOAT_EQ(items[0]->scaleRect, 1e6f) << "a million is still a number";
}

TEST_F(ConfigTest, EntriesOfTheWrongKindReadAsEmpty) {
    // Each entry has a valid value of the wrong type: a string or dictionary where a list belongs,
    // and a string where a dictionary belongs. The XML itself parses, so the checks under test are
    // those on the individual entries.
    writeToy("odd", R"(
<key>task1</key><array>
  <dict>
    <key>base_position</key><string>0.5</string>
    <key>positions</key><dict><key>x</key><real>1</real></dict>
    <key>success_areas</key><array>
      <dict><key>rect</key><string>wide</string><key>accepted_items</key><string>3</string></dict>
    </array>
  </dict>
  <string>not a step</string>
</array>)");
    RefPtr<GameConfig> config = GameConfig::createTask1Config("odd");
    // The string in the step list still counts as a step. Keeping its slot means the steps after a
    // bad entry do not move to other indices.
    ASSERT_EQ(config->getNumberOfSteps(), 2);
    EXPECT_TRUE(config->basePositionsForStep(0, reference.get(), lift).empty());
    EXPECT_TRUE(config->positionsForStep(0, reference.get(), lift).empty());
    const auto areas = config->successAreasForStep(0, reference.get(), lift);
    // An area with an unusable rectangle and list is kept as an empty one, with size 0 by 0 and no
    // accepted parts, and is not dropped from the step.
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_TRUE(areas[0].acceptedItems.empty());
    EXPECT_EQ(areas[0].rect.size, Size(0, 0));
    EXPECT_TRUE(config->successAreasForStep(1, reference.get(), lift).empty());
    // Each is told once, at the reading, with the file and the key.
    for (const char* line : {"game_odd.plist: \"task1[0].base_position\" is not a list",
                             "game_odd.plist: \"task1[0].positions\" is not a list",
                             "game_odd.plist: \"task1[0].success_areas[0].rect\" is not a dictionary",
                             "game_odd.plist: \"task1[0].success_areas[0].accepted_items\" is not a list",
                             "game_odd.plist: \"task1[1]\" is not a dictionary"}) {
        // The count must be exactly one even though the queries above have already touched these
        // entries: asking for a step must not log its problems again. The search is for a
        // substring, so the log line may carry a prefix.
        EXPECT_EQ(std::count_if(logLines.begin(), logLines.end(),
                                [line](const std::string& l) { return l.find(line) != std::string::npos; }),
                  1)
            << line;
    }
}

TEST_F(ConfigTest, NumbersThatAreNoNumbersAreLoggedAndReadAsZero) {
    writeToy("words", R"(
<key>task1</key><array><dict>
  <key>base_position</key><array><dict><key>x</key><string>left</string><key>y</key><real>0.5</real></dict></array>
  <key>success_areas</key><array><dict>
    <key>accepted_items</key><array><string>two</string><integer>3</integer></array>
  </dict></array>
</dict></array>)");
    RefPtr<GameConfig> config = GameConfig::createTask1Config("words");
    // The text "left" reads as 0, and y is still 0.5 * 1280 = 640.
    expectPoint(config->basePositionsForStep(0, reference.get(), lift).at(0), 0, 640, "base");
    // The unreadable entry stays in the list as 0. The list keeps its length and the 3 keeps its
    // place, which matters where the order of the parts counts.
    EXPECT_EQ(config->successAreasForStep(0, reference.get(), lift).at(0).acceptedItems,
              (std::vector<int32_t>{0, 3}));
    EXPECT_TRUE(logged("game_words.plist: \"task1[0].base_position[0].x\" is not a number"));
    EXPECT_TRUE(logged("game_words.plist: \"task1[0].success_areas[0].accepted_items[0]\" is not a number"));
}

// The three tasks of a toy read its file once: a file changed on disk after the first task-1 screen
// is not seen by the next screens, until the kept files are dropped.
TEST_F(ConfigTest, AToysFileIsReadOnceForAllItsTasks) {
    // The two texts differ in their step count, one against three, so getNumberOfSteps() tells
    // which version of the file was read.
    writeToy("once", kAreasToy);
    RefPtr<GameConfig> first = GameConfig::createTask1Config("once");
    ASSERT_EQ(first->getNumberOfSteps(), 1);
    writeToy("once", kFlagsToy);
    EXPECT_EQ(GameConfig::createTask1Config("once")->getNumberOfSteps(), 1);
    EXPECT_EQ(GameConfig::records("once"), GameConfig::records("once"));
    // From here a new config reads the disk again and sees three steps. Any test that rewrites a
    // toy under the same name needs this call in between, or it gets the earlier contents.
    GameConfig::forgetLoaded();
    EXPECT_EQ(GameConfig::createTask1Config("once")->getNumberOfSteps(), 3);
    EXPECT_EQ(first->getNumberOfSteps(), 1) << "a config already handed out keeps its records";
}

// ---------------------------------------------------------------------------------- the drop test

namespace {

// Runs the drop rule on a single hand-made area, with no configuration file involved. Tests set
// the accepted parts and the order flag through `area`, then call drop() or wants().
class SuccessAreaTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("balloon0.plist");
        areas.assign(1, SuccessArea());
        // Points into the vector, so `areas` must not grow or be reassigned after this, or the
        // pointer dangles.
        area = &areas[0];
        // Covers x 400 to 600 and y 400 to 500; the edge cases below are built from these four
        // limits.
        area->rect = Rect(400, 400, 200, 100);
        // Landing points to spare: these cases are about who is taken, not where.
        area->targetPositions.assign(8, Vec2(500, 450));
        // Far from the rectangle: only the point decides.
        away = Vec2(0, 0);
    }
    // A part of number `n` placed so that its box lies wholly outside the rectangle.
    RefPtr<GameObject> outside(int n) {
        // The part is first put at the origin to measure its box, as the size comes from the
        // picture.
        RefPtr<GameObject> p = part(n, Vec2(0, 0));
        const Rect box = p->getBoundingBox();
        // The anchor is at the centre, so moving it a whole box width left of the edge leaves half
        // a width of clear space: the box ends at 400 - w / 2. The same holds below the rectangle.
        // A mere half width would make the edges touch, and touching counts as on the area.
        p->setPosition(area->rect.getMinX() - box.size.width, area->rect.getMinY() - box.size.height);
        return p;
    }
    // (500, 450) is the middle of the rectangle.
    RefPtr<GameObject> inside(int n) { return part(n, Vec2(500, 450)); }
    // The drop rule's answer for `p` let go at `point`, applied as the screen does: 1 taken, -1 on the
    // area but not taken, 0 not on it.
    int drop(const GameObject* p, const Vec2& point) {
        // Judging and applying are separate steps. A wrong drop or a miss returns without
        // applyDrop, so the list of accepted parts stays as it was; a right drop in an ordered
        // area uses up its entry, which affects the next call in the same test.
        const Drop d = judgeDrop(areas, p->getNumber(), p->getBoundingBox(), point);
        if (d.kind == Drop::Kind::Right) {
            applyDrop(areas, d);
            return 1;
        }
        return d.kind == Drop::Kind::Wrong ? -1 : 0;
    }
    // Whether the area wants `p` now, wherever it is.
    int wants(const GameObject* p) const { return area->wants(p->getNumber()) ? 1 : -1; }

    std::vector<SuccessArea> areas;
    // Set in SetUp to the one element of `areas`, which owns it.
    SuccessArea* area = nullptr;
    Vec2 away;
};

}  // namespace

TEST_F(SuccessAreaTest, AnOrderedAreaTakesItsPartsInListOrder) {
    area->ordered = true;
    // In an ordered area just the head of the list is acceptable. With {2, 5}, part 5 is refused
    // and the list stays; part 2 is taken and leaves {5}; then 5 is taken and leaves nothing. The
    // parts stand inside and the point is `away`, so the place is right in each call and the order
    // alone decides.
    area->acceptedItems = {2, 5};
    RefPtr<GameObject> two = inside(2);
    RefPtr<GameObject> five = inside(5);
    ASSERT_TRUE(two && five);

    EXPECT_EQ(drop(five.get(), away), -1) << "5 before 2";
    EXPECT_EQ(area->acceptedItems, (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(drop(two.get(), away), 1);
    EXPECT_EQ(area->acceptedItems, std::vector<int32_t>{5});
    EXPECT_EQ(drop(two.get(), away), -1) << "2 again";
    EXPECT_EQ(drop(five.get(), away), 1);
    // An emptied list refuses every part. The result is -1 and not 0, because the parts still lie
    // on the area.
    EXPECT_TRUE(area->acceptedItems.empty());
    // Used up: nothing belongs any more.
    EXPECT_EQ(drop(two.get(), away), -1);
    EXPECT_EQ(drop(five.get(), away), -1);
}

TEST_F(SuccessAreaTest, AskingWithoutGeometryConsumesNothingAndIgnoresThePlace) {
    area->ordered = true;
    area->acceptedItems = {2, 5};
    // Both parts stand off the rectangle, where drop() would answer 0. wants() compares the number
    // alone, so 2 is wanted and 5 is not its turn yet. Asking for 2 twice shows that the question
    // takes nothing off the list.
    RefPtr<GameObject> two = outside(2);
    RefPtr<GameObject> five = outside(5);
    EXPECT_EQ(wants(two.get()), 1);
    EXPECT_EQ(wants(two.get()), 1);
    EXPECT_EQ(wants(five.get()), -1);
    EXPECT_EQ(area->acceptedItems, (std::vector<int32_t>{2, 5}));
}

TEST_F(SuccessAreaTest, TheBoxOrThePointPutsADropOnTheArea) {
    area->acceptedItems = {7};
    RefPtr<GameObject> out = outside(7);
    RefPtr<GameObject> in = inside(7);
    const Vec2 centre(500, 450);
    // One row for each combination of box and release point, plus two at the border.
    struct Case {
        const char* what;
        GameObject* part;
        Vec2 point;
        int expected;
    };
    // The corner (600, 500) belongs to the rectangle, so its far edges are inclusive; 600.01 is
    // already outside. In the rows with the part outside, nothing but the point can bring about a
    // hit.
    const Case cases[] = {
        {"box and point outside", out.get(), away, 0},
        {"box outside, point inside", out.get(), centre, 1},
        {"box inside, point outside", in.get(), away, 1},
        {"point on the top right corner", out.get(), Vec2(600, 500), 1},
        {"point just past the right edge", out.get(), Vec2(600.01f, 450), 0},
    };
    // The cases share one area and run in sequence. That works because an unordered list is not
    // used up, so a hit in one row does not spoil the next.
    for (const Case& c : cases) {
        EXPECT_EQ(drop(c.part, c.point), c.expected) << c.what;
    }
    EXPECT_EQ(area->acceptedItems, std::vector<int32_t>{7}) << "an unordered list changed";
}

TEST_F(SuccessAreaTest, ABoxThatOnlyTouchesTheRectangleCounts) {
    area->acceptedItems = {1};
    RefPtr<GameObject> p = part(1, Vec2(0, 0));
    // Measured at the origin; half of this size is the distance from the part's centre to each of
    // its edges.
    const Rect box = p->getBoundingBox();
    // Right edge of the box on the left edge of the rectangle.
    p->setPosition(area->rect.getMinX() - box.size.width / 2, 450);
    // Confirms that the two edges really coincide after float arithmetic. If they did not, the
    // check below would be testing a gap or an overlap instead of a touch.
    ASSERT_FLOAT_EQ(p->getBoundingBox().getMaxX(), area->rect.getMinX());
    EXPECT_EQ(drop(p.get(), away), 1);
    // Bottom edge of the box on the top edge of the rectangle.
    p->setPosition(500, area->rect.getMaxY() + box.size.height / 2);
    ASSERT_FLOAT_EQ(p->getBoundingBox().getMinY(), area->rect.getMaxY());
    EXPECT_EQ(drop(p.get(), away), 1);
    // A hair further off: not on the area.
    p->setPosition(500, area->rect.getMaxY() + box.size.height / 2 + 0.5f);
    // Half a point of gap is enough for a miss, so the box test has no tolerance of that size.
    EXPECT_EQ(drop(p.get(), away), 0);
}

TEST_F(SuccessAreaTest, AnUnorderedAreaAcceptsAnyListedPartAndNeverChanges) {
    area->acceptedItems = {3, 4};
    RefPtr<GameObject> four = inside(4);
    RefPtr<GameObject> three = inside(3);
    RefPtr<GameObject> nine = inside(9);
    // Part 4 comes first although it is second in the list, and it is taken twice: neither
    // position nor earlier drops matter without the order flag.
    EXPECT_EQ(drop(four.get(), away), 1);
    EXPECT_EQ(drop(four.get(), away), 1);
    EXPECT_EQ(drop(three.get(), away), 1);
    EXPECT_EQ(drop(nine.get(), away), -1);
    EXPECT_EQ(area->acceptedItems, (std::vector<int32_t>{3, 4}));

    // An empty list means that no part fits, not that any part does.
    area->acceptedItems.clear();
    EXPECT_EQ(drop(four.get(), away), -1);
    EXPECT_EQ(wants(nine.get()), -1);
}

// ------------------------------------------------------------------------------ the built toys

TEST_F(ConfigTest, EveryBuiltToyHasPlayableStepsWithPartsInItsSheets) {
    // The background gives the reference size here, in place of the fixture's plain node. The
    // fixture's resource root has not been switched, so the configurations read below are the
    // built ones.
    RefPtr<Sprite> background = Sprite::createWithSpriteFrameName("background.png");
    ASSERT_TRUE(background);
    for (const std::string& toy : kLevelNames) {
        SCOPED_TRACE(toy);
        // Keeps each toy's log apart, so a complaint found at the end of the pass belongs to the
        // toy named in the trace.
        logLines.clear();
        SpriteFrameCache* cache = SpriteFrameCache::getInstance();
        // A toy's parts may be in either of its two sheets, so both must be loaded before frames
        // are looked up.
        cache->addSpriteFramesWithFile(toy + "0.plist");
        cache->addSpriteFramesWithFile(toy + "1.plist");
        RefPtr<GameConfig> config = GameConfig::createTask1Config(toy);
        ASSERT_GT(config->getNumberOfSteps(), 0);
        for (int step = 0; step < config->getNumberOfSteps(); ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            EXPECT_GE(config->basePositionsForStep(step, background.get(), lift).size(), 1u);
            const auto areas = config->successAreasForStep(step, background.get(), lift);
            EXPECT_GE(areas.size(), 1u);
            size_t landings = 0;
            // Adds up the landing points over all areas of the step, for comparison with the
            // number of starting spots below.
            for (const auto& area : areas) {
                landings += area.targetPositions.size();
                EXPECT_FALSE(area.acceptedItems.empty());
                for (int32_t n : area.acceptedItems) {
                    // Steps count from 0 in the config and from 1 in frame names: toy balloon,
                    // step 0, part 3 looks for balloon_1_3.png. A part number in the configuration
                    // without such a picture fails here.
                    const std::string frame =
                        toy + "_" + std::to_string(step + 1) + "_" + std::to_string(n) + ".png";
                    EXPECT_TRUE(cache->getSpriteFrameByName(frame)) << frame;
                }
            }
            // A step needs at least as many spots as landing points. With areas of two and one
            // landings, fewer than three spots would fail.
            EXPECT_GE(config->positionsForStep(step, background.get(), lift).size(), landings);
        }
        EXPECT_FALSE(logged("GameConfig")) << logLines.front();
        // Both sheets are taken out again before the next toy, so the cache does not collect the
        // frames of every toy.
        cache->removeSpriteFramesFromFile(toy + "0.plist");
        cache->removeSpriteFramesFromFile(toy + "1.plist");
    }
}
