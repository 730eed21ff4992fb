// The drop rule's table of cases (fixtures/game/drop_cases.plist, also run against the toy checker)
// on the task-1 screen and the autoplay: each case's areas are read from a toy file as the game reads
// them, and each drop is asked of the autoplay first (which must consume nothing), then made on the
// screen. The parts are shrunk to a speck, so the drop point alone decides where they fall.
#include "GameTest.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Config/DropRule.h"
#include "Config/GameConfig.h"
#include "Scenes/GameAScene.h"
#include "ScreenReading.h"
#include "engine/PlistReader.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// The reader keeps every leaf as text and the game reads numbers from text, so writing leaves as
// strings keeps what the game sees.
void writePlist(std::ostream& out, const Value& v) {
    if (v.isMap()) {
        out << "<dict>";
        for (const auto& [key, child] : v.asValueMap()) {
            out << "<key>" << key << "</key>";
            writePlist(out, child);
        }
        out << "</dict>";
    } else if (v.isVector()) {
        out << "<array>";
        for (const Value& child : v.asValueVector()) {
            writePlist(out, child);
        }
        out << "</array>";
    } else {
        out << "<string>" << v.asString() << "</string>";
    }
}

const Value& entry(const Value& dict, const char* key) {
    const ValueMap& map = dict.asValueMap();
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

class DropTableTest : public GameTest {
protected:
    void TearDown() override {
        FileUtils::getInstance()->setResourceRoot(GAME_RESOURCES_DIR);
        if (!folder.empty()) {
            fs::remove_all(folder);
        }
        GameTest::TearDown();
    }
    // A toy "drops" of one step whose areas are `areas`, in a resource root of its own.
    void writeToy(const Value& areas) {
        if (folder.empty()) {
            folder = fs::temp_directory_path() / ("drop_table_test_" + std::to_string(getpid()));
            fs::remove_all(folder);
            fs::create_directories(folder / "game_config");
            FileUtils::getInstance()->setResourceRoot(folder.string());
        }
        GameConfig::forgetLoaded();
        std::ofstream out(folder / "game_config" / "game_drops.plist");
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>task1</key>"
               "<array><dict><key>success_areas</key>";
        writePlist(out, areas);
        out << "</dict></array></dict></plist>\n";
    }

    fs::path folder;
};

}  // namespace

TEST_F(DropTableTest, TheScreenAndTheAutoplayJudgeEveryCaseAsTheTableSays) {
    const Value table = PlistReader::readFile(GAME_FIXTURES_DIR "/game/drop_cases.plist");
    ASSERT_TRUE(table.isVector());
    ASSERT_FALSE(table.asValueVector().empty());
    for (const Value& c : table.asValueVector()) {
        SCOPED_TRACE(entry(c, "name").asString());
        writeToy(entry(c, "areas"));
        RefPtr<GameAScene> screen = GameAScene::create("drops");
        ASSERT_TRUE(screen);
        const std::vector<SuccessArea> listed = screen->getSuccessAreas();
        ASSERT_EQ(listed.size(), entry(c, "areas").asValueVector().size());
        int n = 0;
        for (const Value& d : entry(c, "drops").asValueVector()) {
            SCOPED_TRACE("drop " + std::to_string(++n) + ": " + entry(d, "expect").asString());
            std::istringstream expect(entry(d, "expect").asString());
            std::string kind;
            size_t area = 0, landing = 0;
            expect >> kind >> area >> landing;
            const Drop::Kind wanted = kind == "right"   ? Drop::Kind::Right
                                      : kind == "wrong" ? Drop::Kind::Wrong
                                                        : Drop::Kind::Nowhere;
            ASSERT_TRUE(kind == "right" || kind == "wrong" || kind == "nowhere") << kind;

            RefPtr<GameObject> part = GameObject::create("cog.png");
            ASSERT_TRUE(part);
            part->setNumber(entry(d, "part").asInt());
            part->setScale(0.001f);
            const Vec2 at = GameConfig::position(d.asValueMap(), screen->getBackground(),
                                                 Conveyor::verticalOffsetOf(screen->getConveyor()));
            part->setPosition(at);

            const std::vector<SuccessArea> before = screen->getSuccessAreas();
            const Drop planned = play::plannedDrop(screen.get(), part.get(), at, part->getScale());
            EXPECT_EQ(planned.kind, wanted) << "the autoplay";
            for (size_t i = 0; i < before.size(); ++i) {
                EXPECT_EQ(screen->getSuccessAreas()[i].acceptedItems, before[i].acceptedItems);
                EXPECT_EQ(screen->getSuccessAreas()[i].targetPositions, before[i].targetPositions);
            }
            if (wanted == Drop::Kind::Right && planned.kind == wanted) {
                EXPECT_EQ(planned.area, area) << "the autoplay";
                EXPECT_EQ(before[planned.area].targetPositions[planned.landing],
                          listed[area].targetPositions.at(landing))
                    << "the autoplay";
            }

            const int answer = screen->check(part.get(), at, true);
            EXPECT_EQ(answer, wanted == Drop::Kind::Right   ? 1
                              : wanted == Drop::Kind::Wrong ? -1
                                                            : 0)
                << "the screen";
            if (wanted == Drop::Kind::Right && answer == 1) {
                EXPECT_EQ(part->getTargetPosition(), listed[area].targetPositions.at(landing))
                    << "the screen";
            }
        }
    }
}
