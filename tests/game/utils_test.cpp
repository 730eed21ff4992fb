// The shared helpers: random picks, the message address and its host setting, the tolerant
// dictionary readers, level indices, re-anchoring and re-parenting, analytics parameter maps.
#include "GameTest.h"

#include <climits>
#include <string>
#include <vector>

#include "engine/ActionInterval.h"
#include "engine/PlistReader.h"

using namespace eng;

namespace {

// The message host belongs to Utils, not to the fixture, so a host set by one test would still be
// there for the next. Setting it again in TearDown keeps the tests independent of their order;
// NoHostMeansNoAddress counts on this, as its first check runs before it has set anything.
class UtilsTest : public GameTest {
protected:
    void TearDown() override {
        Utils::setMessageHost("");
        GameTest::TearDown();
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------- randomItem

TEST_F(UtilsTest, RandomItemTakesTheElementAtRModSize) {
    // Each value is its position plus 10, so a failed comparison shows which position was really
    // taken.
    std::vector<int> items = {10, 11, 12, 13, 14, 15, 16};
    for (uint32_t seed : {1u, 2u, 99u, 12345u}) {
        seedRandom(seed);
        // Seeding twice with the same seed replays the same first number, so r is what randomItem
        // will draw. This holds only while the helper's pick uses its first draw: another draw
        // before it would shift the sequence. With r = 16, for example, 16 % 7 = 2 and the
        // expected item is 12.
        const uint32_t r = random32();
        seedRandom(seed);
        EXPECT_EQ(Utils::randomItem(items, false), items[r % items.size()]) << "seed " << seed;
    }
    EXPECT_EQ(items.size(), 7u);
}

TEST_F(UtilsTest, RandomItemWithRemoveErasesThatPositionOnly) {
    // Both coordinates of a point equal its position, so the returned point tells which position
    // was picked even after it has been erased.
    std::vector<Vec2> items = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    seedRandom(5);
    const size_t i = random32() % items.size();
    seedRandom(5);
    std::vector<Vec2> expected = items;
    // The order of the remaining items counts too. If position 3 is drawn, the list must become 0,
    // 1, 2, 4; filling the gap with the last element would give the wrong order when an earlier
    // position is drawn.
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(i));
    EXPECT_EQ(Utils::randomItem(items, true), Vec2(static_cast<float>(i), static_cast<float>(i)));
    EXPECT_EQ(items, expected);
}

TEST_F(UtilsTest, RandomItemOnTheLastElementEmptiesTheListThenGivesZero) {
    // With one element every draw gives position 0, so no seed is needed here.
    std::vector<int> ints = {42};
    EXPECT_EQ(Utils::randomItem(ints, true), 42);
    EXPECT_TRUE(ints.empty());
    // An empty list is valid input: the helper has to answer before taking a remainder by its
    // size, which would be a division by zero. It then gives the zero value of the element type,
    // here 0 and further down the zero vector, with or without removal.
    EXPECT_EQ(Utils::randomItem(ints, true), 0);

    std::vector<Vec2> points = {{3, 4}};
    EXPECT_EQ(Utils::randomItem(points, true), Vec2(3, 4));
    EXPECT_EQ(Utils::randomItem(points, false), Vec2::ZERO);
}

TEST_F(UtilsTest, RandomItemWithoutRemoveNeverChangesTheListAndReachesEveryElement) {
    const std::vector<int> original = {1, 2, 3};
    std::vector<int> items = original;
    // Four counters let the values 1 to 3 serve directly as indices. Slot 0 would only count the
    // zero that an empty list gives.
    std::vector<int> seen(4, 0);
    // With even picks, the chance that 200 draws miss a given one of three elements is (2/3)^200,
    // so a zero counter means that the element cannot be reached.
    for (int i = 0; i < 200; ++i) {
        ++seen[static_cast<size_t>(Utils::randomItem(items, false))];
    }
    EXPECT_EQ(items, original);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
    EXPECT_GT(seen[3], 0);
}

// ------------------------------------------------------------------------------ message address

TEST_F(UtilsTest, EveryValidHostGivesHostAndTheMessagePath) {
    // The stored host is compared separately from the given one because the two may differ, as
    // they do for the trailing slash.
    struct Case {
        std::string host;
        std::string expectedHost;
    };
    const Case cases[] = {
        {"https://example.org", "https://example.org"},
        {"http://example.org", "http://example.org"},
        {"https://media.toys-workshop.example", "https://media.toys-workshop.example"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://[::1]:8443", "https://[::1]:8443"},
        // A trailing slash would give "//web": it is dropped.
        {"https://example.org/", "https://example.org"},
    };
    // The host is not cleared between the cases, so each accepted host also has to replace the one
    // before it.
    for (const Case& c : cases) {
        EXPECT_TRUE(Utils::setMessageHost(c.host)) << c.host;
        EXPECT_EQ(Utils::getMessageHost(), c.expectedHost);
        EXPECT_EQ(Utils::messageURL(1), c.expectedHost + "/web/msg/kelvo/and/msg1s.png") << c.host;
        EXPECT_EQ(Utils::messageURL(2), c.expectedHost + "/web/msg/kelvo/and/msg2s.png") << c.host;
    }
}

TEST_F(UtilsTest, MessageNumbersAreWrittenInFull) {
    ASSERT_TRUE(Utils::setMessageHost("https://example.org"));
    // The number is not checked for range: zero and negative numbers go into the file name as they
    // are, sign included.
    EXPECT_EQ(Utils::messageURL(0), "https://example.org/web/msg/kelvo/and/msg0s.png");
    EXPECT_EQ(Utils::messageURL(-3), "https://example.org/web/msg/kelvo/and/msg-3s.png");
    EXPECT_EQ(Utils::messageURL(INT_MAX), "https://example.org/web/msg/kelvo/and/msg2147483647s.png");
    // INT_MIN is the longest case, 11 characters with its sign, and it has no positive counterpart
    // in an int, so code that negates the number before writing it would overflow.
    EXPECT_EQ(Utils::messageURL(INT_MIN), "https://example.org/web/msg/kelvo/and/msg-2147483648s.png");
}

TEST_F(UtilsTest, ABadHostIsRefusedWithALogLineAndGivesNoAddress) {
    const std::string bad[] = {
        "example.org",                   // no scheme
        "ftp://example.org",             // another scheme
        "https://",                      // no host
        "https://example.org/web",       // a path
        "https://example.org?x=1",       // a query
        "https://example.org#top",       // a fragment
        "https://exa mple.org",          // a space
        "https://user@example.org",      // credentials
        "https://example.org%2F..",      // an escape
        "https://%s%n%s%n.example.org",  // conversions
        "https://example.org\n",         // a line break
    };
    for (const std::string& host : bad) {
        // A good host is set again before each bad one. Without it, the checks for an empty host
        // after a refusal would pass merely because nothing had been set.
        ASSERT_TRUE(Utils::setMessageHost("https://good.example"));
        // Cleared for each host, so that the line logged for an earlier refusal cannot satisfy the
        // check for this one.
        logLines.clear();
        EXPECT_FALSE(Utils::setMessageHost(host)) << host;
        EXPECT_TRUE(logged("refused")) << host;
        // A refused host also drops the one set before: no half-trusted address is left.
        EXPECT_EQ(Utils::getMessageHost(), "") << host;
        EXPECT_EQ(Utils::messageURL(1), "") << host;
    }
}

// The host could reach a formatter in two places, when an address is built and when the refusal is
// logged, so the test goes through both.
TEST_F(UtilsTest, AHostWithConversionsIsNeverFormatted) {
    // Were the host ever a format, %n would write through a garbage pointer (the sanitizer build
    // stops there) and %s would read one.
    EXPECT_FALSE(Utils::setMessageHost("http://%s%n"));
    EXPECT_EQ(Utils::messageURL(7), "");
    EXPECT_FALSE(Utils::setMessageHost("https://a%d%x%p%n.org"));
    EXPECT_EQ(Utils::messageURL(7), "");
    // The refusal's log line quotes the host as text.
    EXPECT_TRUE(logged("'https://a%d%x%p%n.org'"));
}

TEST_F(UtilsTest, NoHostMeansNoAddress) {
    EXPECT_EQ(Utils::messageURL(1), "");
    ASSERT_TRUE(Utils::setMessageHost("https://example.org"));
    // Taking the host away counts as success. A refused host also ends with no address, but there
    // the call returns false.
    EXPECT_TRUE(Utils::setMessageHost(""));
    EXPECT_EQ(Utils::messageURL(1), "");
}

TEST_F(UtilsTest, GameInfoPathNamesTheToysFile) {
    EXPECT_EQ(Utils::gameInfoPath("castle"), "game_config/game_castle.plist");
    EXPECT_EQ(Utils::gameInfoPath("boat"), "game_config/game_boat.plist");
}

// ---------------------------------------------------------------------------- dictionary readers

TEST_F(UtilsTest, IntegerReaderReadsAsAtoi) {
    // The fallback is for an absent key only. Text that is present but holds no number gives 0,
    // not the fallback. Reading skips leading blanks and stops at the first character that does
    // not fit: " 3a" gives 3, and "2.9" gives 2, cut off rather than rounded.
    const ValueMap dict = {{"twelve", Value("12")}, {"mixed", Value(" 3a")},  {"letters", Value("abc")},
                           {"neg", Value("-7")},    {"plus", Value("+4")},    {"empty", Value("")},
                           {"real", Value("2.9")},  {"trail", Value("15 px")}};
    struct Case {
        const char* key;
        int expected;
    };
    // The fallback 99 differs from every value expected of a present key, so a result of 99 can
    // only come from the missing one.
    for (const Case& c :
         {Case{"twelve", 12}, Case{"mixed", 3}, Case{"letters", 0}, Case{"neg", -7}, Case{"plus", 4},
          Case{"empty", 0}, Case{"real", 2}, Case{"trail", 15}, Case{"absent", 99}}) {
        EXPECT_EQ(Utils::safelyIntegerForKey(dict, c.key, 99), c.expected) << c.key;
    }
}

TEST_F(UtilsTest, FloatReaderReadsAsStrtod) {
    // The same rules as for integers, with fractions and exponents read as well: "1e2" is 100 and
    // "2.5xyz" is 2.5. Letters alone give 0, while only the absent key gives the fallback.
    const ValueMap dict = {{"quarter", Value("0.25")}, {"exp", Value("1e2")},      {"letters", Value("abc")},
                           {"blank", Value("  -1.5")}, {"trail", Value("2.5xyz")}, {"int", Value("7")}};
    struct Case {
        const char* key;
        float expected;
    };
    for (const Case& c :
         {Case{"quarter", 0.25f}, Case{"exp", 100.f}, Case{"letters", 0.f}, Case{"blank", -1.5f},
          Case{"trail", 2.5f}, Case{"int", 7.f}, Case{"absent", 0.75f}}) {
        EXPECT_FLOAT_EQ(Utils::safelyFloatForKey(dict, c.key, 0.75f), c.expected) << c.key;
    }
}

TEST_F(UtilsTest, ReadersTakeNumbersAsAPropertyListWritesThem) {
    const std::string xml =
        "<plist version=\"1.0\"><dict>"
        "<key>i</key><integer>12</integer><key>s</key><string>12</string>"
        "<key>r</key><real>0.25</real><key>t</key><true/><key>f</key><false/>"
        "<key>name</key><string>sled</string>"
        "</dict></plist>";
    const Value v = PlistReader::readMemory(xml.data(), xml.size(), "inline.plist");
    const ValueMap& dict = v.asValueMap();
    // The same number is written once as an integer and once as a string; callers must get 12 from
    // either. The fallback -1 occurs nowhere in the document, so it would reveal a key that was
    // not read.
    EXPECT_EQ(Utils::safelyIntegerForKey(dict, "i", -1), 12);
    EXPECT_EQ(Utils::safelyIntegerForKey(dict, "s", -1), 12);
    EXPECT_FLOAT_EQ(Utils::safelyFloatForKey(dict, "r", -1.f), 0.25f);
    // Booleans read as 1 and 0. The fallback -1 keeps a stored false distinct from a missing key.
    EXPECT_EQ(Utils::safelyIntegerForKey(dict, "t", -1), 1);
    EXPECT_EQ(Utils::safelyIntegerForKey(dict, "f", -1), 0);
    EXPECT_EQ(Utils::safelyStringForKey(dict, "name", "none"), "sled");
    EXPECT_EQ(Utils::safelyStringForKey(dict, "colour", "none"), "none");
}

// ----------------------------------------------------------------------------------- level names

TEST_F(UtilsTest, LevelIndexFollowsTheLevelNames) {
    for (size_t i = 0; i < kLevelNames.size(); ++i) {
        EXPECT_EQ(Utils::getLevelIndex(kLevelNames[i]), static_cast<int>(i)) << kLevelNames[i];
    }
    // The loop above would still pass if the names were reordered, since it compares the list with
    // itself. These two fixed numbers pin the order that other code relies on, such as the index 7
    // used for the boat in the wrapping task's tests.
    EXPECT_EQ(Utils::getLevelIndex("boat"), 7);
    EXPECT_EQ(Utils::getLevelIndex("balloon"), 0);
    // Names are compared exactly, so case and a trailing blank matter. An unknown name gives 0,
    // which is also the balloon's index: the result alone does not tell the two apart.
    for (const char* unknown : {"sledge", "", "Boat", "boat "}) {
        EXPECT_EQ(Utils::getLevelIndex(unknown), 0) << "'" << unknown << "'";
    }
}

// ----------------------------------------------------------------------------- nodes on screen

TEST_F(UtilsTest, SetAnchorKeepsTheNodeWhereItIs) {
    RefPtr<Node> node = Node::create();
    node->setContentSize(Size(40, 20));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(100, 50);
    // The position moves by the change of anchor times the size: (0, -0.5) of 40 by 20 is (0,
    // -10), so y goes from 50 to 40.
    Utils::setAnchor(node.get(), Vec2(0.5f, 0.f));
    EXPECT_EQ(node->getPosition(), Vec2(100, 40));
    EXPECT_EQ(node->getAnchorPoint(), Vec2(0.5f, 0.f));

    // This starts from the result of the first call: the anchor changes by (0.5, 1), which is (20,
    // 20) in points, and (100, 40) becomes (120, 60).
    Utils::setAnchor(node.get(), Vec2(1.f, 1.f));
    EXPECT_EQ(node->getPosition(), Vec2(120, 60));
}

TEST_F(UtilsTest, SetAnchorUsesTheUnscaledSizeOfAScaledTurnedNode) {
    RefPtr<Node> node = Node::create();
    node->setContentSize(Size(40, 20));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(100, 50);
    node->setScale(2.f);
    node->setRotation(30.f);
    // The shift is again (0, -10), neither doubled by the scale nor turned by the rotation. The
    // node therefore keeps its place on screen only when it is unscaled and unturned at the time
    // of the call.
    Utils::setAnchor(node.get(), Vec2(0.5f, 0.f));
    EXPECT_EQ(node->getPosition(), Vec2(100, 40));
}

TEST_F(UtilsTest, RemoveFromParentToChildKeepsTheScreenPlaceAndStopsActions) {
    RefPtr<Scene> scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    // The two parents differ in place, scale and rotation, so copying the node's position
    // unchanged would put it elsewhere. Its (10, 20), doubled and added to (100, 200), lies at
    // (120, 240) in the scene.
    RefPtr<Node> from = Node::create();
    from->setPosition(100, 200);
    from->setScale(2.f);
    scene->addChild(from);
    RefPtr<Node> to = Node::create();
    to->setPosition(-50, 30);
    to->setRotation(90.f);
    scene->addChild(to);

    // A plain pointer that owns nothing. The owning reference ends with the inner block, which
    // leaves the old parent as the only owner.
    Node* node = nullptr;
    {
        RefPtr<Node> made = Node::create();
        made->setPosition(10, 20);
        node = made.get();
        from->addChild(made);
    }
    // The weak pointer does not keep the node alive and becomes empty if it is destroyed. It has
    // to be checked after the move before the plain pointer is used again.
    WeakPtr<Node> watch(node);
    // An action left running would go on changing the position in the new parent's space; the
    // ticks at the end would show it.
    node->runAction(MoveBy::create(1.f, Vec2(100, 0)));
    const Vec2 world = from->convertToWorldSpace(node->getPosition());

    // Only the parent holds the node: the move must not drop it on the way.
    Utils::removeFromParentToChild(node, to.get(), 7);
    ASSERT_TRUE(watch);
    EXPECT_EQ(node->getParent(), to.get());
    EXPECT_EQ(node->getLocalZOrder(), 7);
    EXPECT_EQ(from->getChildrenCount(), 0u);
    const Vec2 after = to->convertToWorldSpace(node->getPosition());
    // A tolerance is needed because the position passes through a rotation and its inverse, which
    // round.
    EXPECT_NEAR(after.x, world.x, 1e-3f);
    EXPECT_NEAR(after.y, world.y, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    const Vec2 placed = node->getPosition();
    ticks(10);
    EXPECT_EQ(node->getPosition(), placed);
}

// -------------------------------------------------------------------------------- idle animation

TEST_F(UtilsTest, AlternateSpriteShowsItsOwnFrameThenBothFramesForever) {
    RefPtr<Scene> scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName("back1.png");
    ASSERT_TRUE(sprite);
    scene->addChild(sprite);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // Three different pictures, so that each phase of the cycle can be told from the other two.
    const RefPtr<SpriteFrame> own = cache->getSpriteFrameByName("back1.png");
    const RefPtr<SpriteFrame> first = cache->getSpriteFrameByName("back2.png");
    const RefPtr<SpriteFrame> second = cache->getSpriteFrameByName("hand.png");

    // Pause 0.5 s (30 frames), each frame 0.1 s (6 frames): a cycle of 42 frames. Checked a frame
    // away from each change.
    Utils::alternateSprite(sprite.get(), "back2.png", "hand.png", 0.5f, 0.1f);
    int frame = 0;
    // Takes a frame number counted from the start and runs only the ticks still missing, so the
    // targets have to be given in rising order.
    auto tickTo = [&frame](int n) {
        ticks(n - frame);
        frame = n;
    };
    // Two rounds, starting at frames 0 and 42, show that the cycle repeats. In each the sprite's
    // own picture lasts until frame 30, the first one until 36 and the second until 42; the check
    // at 43 already belongs to the next cycle.
    for (int base = 0; base <= 42; base += 42) {
        tickTo(base + 29);
        EXPECT_TRUE(sprite->isFrameDisplayed(own.get())) << "frame " << frame;
        tickTo(base + 31);
        EXPECT_TRUE(sprite->isFrameDisplayed(first.get())) << "frame " << frame;
        tickTo(base + 35);
        EXPECT_TRUE(sprite->isFrameDisplayed(first.get())) << "frame " << frame;
        tickTo(base + 37);
        EXPECT_TRUE(sprite->isFrameDisplayed(second.get())) << "frame " << frame;
        tickTo(base + 41);
        EXPECT_TRUE(sprite->isFrameDisplayed(second.get())) << "frame " << frame;
        tickTo(base + 43);
        EXPECT_TRUE(sprite->isFrameDisplayed(own.get())) << "frame " << frame;
    }
    // The whole cycle is one repeating action, still running after the 85 frames ticked here.
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
}

// ------------------------------------------------------------------------------ analytics values

TEST_F(UtilsTest, ToStringIsPlainDecimal) {
    EXPECT_EQ(Utils::to_string(0), "0");
    EXPECT_EQ(Utils::to_string(-5), "-5");
    EXPECT_EQ(Utils::to_string(1234567), "1234567");
    EXPECT_EQ(Utils::to_string(INT_MIN), "-2147483648");
}

TEST_F(UtilsTest, LogParamsAreOnePair) {
    // The value is sent as text, and the number goes in as given: index 3 is reported as "3", not
    // counted from one.
    EXPECT_EQ(Utils::logParamsWithLevelNumber(3), (AnalyticsParams{{"Level", "3"}}));
    EXPECT_EQ(Utils::logParamsWithNumberValue("Step", -2), (AnalyticsParams{{"Step", "-2"}}));
}
