/*
 * Checks how property list XML becomes a tree of Value objects, and how a Value converts, compares
 * and copies. Most tests wrap a body with plist(), parse it from memory through read(), then walk
 * the resulting tree. Tests of refused input also create a LogCatcher before parsing, because the
 * logged reason matters as much as the null result. The file lookup test writes real files and
 * must set the resource root and search order before it asks for them by relative name.
 */
#include <gtest/gtest.h>

#include <string>

#include "../fixtures/assets/AssetFixtures.h"
#include "engine/FileUtils.h"
#include "engine/PlistReader.h"

using namespace eng;

namespace {

// The body goes in unescaped, so a test can pass broken markup on purpose. An empty body leaves a
// root element with nothing inside.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

// The name given here is the one the failure tests expect to find in the log.
Value read(const std::string& text) {
    return PlistReader::readMemory(text.data(), text.size(), "test.plist");
}

}  // namespace

TEST(PlistReader, EveryLeafIsText) {
    Value v = read(plist(R"(<dict>
        <key>name</key><string>castle</string>
        <key>count</key><integer>12</integer>
        <key>scale</key><real>0.75</real>
        <key>on</key><true/>
        <key>off</key><false/>
        <key>empty</key><string></string>
        <key>spaces</key><string>  </string>
        <key>list</key><array><integer>1</integer><string>two</string><dict/></array>
        <key>nested</key><dict><key>x</key><real>-1.5e2</real></dict>
    </dict>)"));
    // Stops the test on failure, since the at() calls below throw when a key is missing.
    ASSERT_TRUE(v.isMap());
    const ValueMap& m = v.asValueMap();
    EXPECT_EQ(m.at("name"), Value("castle"));
    // The element's text is kept as written; asInt() does the conversion when asked.
    EXPECT_EQ(m.at("count").asString(), "12");
    EXPECT_EQ(m.at("count").asInt(), 12);
    EXPECT_EQ(m.at("scale").asString(), "0.75");
    EXPECT_FLOAT_EQ(m.at("scale").asFloat(), 0.75f);
    // These tags carry no text of their own, so they are stored as "1" and "0".
    EXPECT_EQ(m.at("on").asString(), "1");
    EXPECT_EQ(m.at("off").asString(), "0");
    EXPECT_TRUE(m.at("on").asBool());
    EXPECT_FALSE(m.at("off").asBool());
    EXPECT_EQ(m.at("empty"), Value(""));
    EXPECT_EQ(m.at("spaces").asString(), "  ");
    const ValueVector& list = m.at("list").asValueVector();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], Value("1"));
    EXPECT_EQ(list[1], Value("two"));
    EXPECT_TRUE(list[2].isMap());
    EXPECT_FLOAT_EQ(m.at("nested").asValueMap().at("x").asFloat(), -150.f);
}

// Leading spaces are skipped and parsing ends at the first character that doesn't fit. So "1e3" is
// 1000 as a float, but 1 as an int, which stops at the "e".
TEST(PlistReader, NumbersConvertLikeTheCLibrary) {
    struct Case {
        const char* text;
        float asFloat;
        int asInt;
    };
    const Case cases[] = {
        {"  42abc", 42.f, 42}, {"3.9", 3.9f, 3}, {"-7", -7.f, -7},
        {"abc", 0.f, 0},       {"", 0.f, 0},     {"1e3", 1000.f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(Value(c.text).asFloat(), c.asFloat);
        EXPECT_EQ(Value(c.text).asInt(), c.asInt);
    }
    // Containers and null read as zero, not as a crash.
    EXPECT_EQ(Value(ValueMap{}).asInt(), 0);
    EXPECT_EQ(Value().asString(), "");
    EXPECT_TRUE(Value("x").asValueMap().empty());
}

TEST(PlistReader, BadFilesGiveNullAndOneLineNamingFileAndReason) {
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Each reason is a fragment of the expected message. In the two-values case, the second string
    // stands where the next key should be, so it gives the same reason as a value without a key.
    const Case cases[] = {
        {"empty file", "", "empty"},
        {"not XML", "this is not a property list", "not well-formed"},
        {"unclosed dict", plist("<dict><key>a</key><string>b</string>"), "not well-formed"},
        {"empty plist", plist(""), "empty"},
        {"unknown tag", plist("<dict><key>a</key><banana>1</banana></dict>"), "unknown tag <banana>"},
        {"unknown tag in array", plist("<array><string>a</string><float>1</float></array>"),
         "unknown tag <float>"},
        {"key without value", plist("<dict><key>a</key></dict>"), "has no value"},
        {"value without key", plist("<dict><string>a</string></dict>"), "where a <key> belongs"},
        {"element inside a leaf", plist("<dict><key>a</key><string><dict/></string></dict>"),
         "holds an element"},
        {"two values for a key", plist("<dict><key>a</key><string>1</string><string>2</string></dict>"),
         "where a <key> belongs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new catcher for each case, so an earlier case's line can't satisfy this one.
        fixtures::LogCatcher logs;
        Value v = read(c.text);
        EXPECT_TRUE(v.isNull());
        EXPECT_TRUE(logs.has({"test.plist", c.reason})) << logs.all();
    }
}

TEST(PlistReader, NestingDeeperThanTheLimitIsRefusedWithoutCrashing) {
    // Depth counts the arrays alone, not the plist element around them.
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) {
            s += "<array>";
        }
        for (int i = 0; i < depth; ++i) {
            s += "</array>";
        }
        return plist(s);
    };
    // The limit is inclusive: exactly kMaxDepth arrays still parse.
    EXPECT_TRUE(read(nested(PlistReader::kMaxDepth)).isVector());
    fixtures::LogCatcher logs;
    EXPECT_TRUE(read(nested(100000)).isNull());
    EXPECT_TRUE(logs.has({"test.plist", "nested deeper"}));
}

TEST(PlistReader, HugeFileReadsWhole) {
    std::string body = "<dict>";
    const int kEntries = 200000;
    for (int i = 0; i < kEntries; ++i) {
        body += "<key>k" + std::to_string(i) + "</key><integer>" + std::to_string(i) + "</integer>";
    }
    body += "</dict>";
    Value v = read(plist(body));
    // The keys are all distinct, so a lost entry would show up as a smaller map.
    ASSERT_EQ(v.asValueMap().size(), size_t(kEntries));
    EXPECT_EQ(v.asValueMap().at("k199999").asInt(), 199999);
}

TEST(PlistReader, ReadsFilesThroughTheResourceLookup) {
    fixtures::ScratchDir dir("plist");
    fixtures::writeText(dir.path() / "sd" / "game_config" / "game_castle.plist",
                        plist("<dict><key>task1</key><array/></dict>"));
    FileUtils::getInstance()->setResourceRoot(dir.path().string());
    FileUtils::getInstance()->setSearchResolutionsOrder({"sd"});

    // The name leaves out "sd"; the search order set above supplies it.
    ValueMap m = FileUtils::getInstance()->getValueMapFromFile("game_config/game_castle.plist");
    EXPECT_TRUE(m.at("task1").isVector());

    fixtures::LogCatcher logs;
    EXPECT_TRUE(PlistReader::readFile("game_config/game_missing.plist").isNull());
    EXPECT_TRUE(logs.has({"game_config/game_missing.plist", "not found"}));
    // This one sits directly under the root, outside "sd", and is still found: the complaint is
    // about its type, not its absence.
    fixtures::writeText(dir.path() / "list.plist", plist("<array/>"));
    EXPECT_TRUE(PlistReader::readValueMapFromFile("list.plist").empty());
    EXPECT_TRUE(logs.has({"list.plist", "not a dictionary"}));
}

TEST(Value, CopiesAreDeepAndCompareByContent) {
    Value a(ValueMap{{"list", Value(ValueVector{Value("1"), Value(ValueMap{{"x", Value("2")}})})}});
    Value b = a;
    EXPECT_EQ(a, b);
    // Changes the copy at its innermost map, where storage shared at any level would also alter
    // the original.
    b.mutableValueMap()["list"].mutableValueVector()[1].mutableValueMap()["x"] = Value("3");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.asValueMap().at("list").asValueVector()[1].asValueMap().at("x").asString(), "2");
}
