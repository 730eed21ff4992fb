/*
 * Sprite sheets are loaded from fixture lists, from files written on the spot or from dictionaries
 * built in memory, and the frames, vertices and log lines that come out are checked. Data runs
 * from a list to frames in the frame cache and their texture in the texture cache, then to a
 * sprite, and from there to a quad of four vertices: bottom left, bottom right, top left, top
 * right. Both caches, the director and the file lookup are process-wide, so tests that use them
 * clear or set up what they rely on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../fixtures/assets/AssetFixtures.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

using namespace eng;

namespace {

// Stands in for a renderer. The vertices are copied, four for each quad, so they can be checked
// after the submitting call has returned.
struct RecordingQueue : RenderQueue {
    struct Call {
        const Texture2D* texture;
        BlendMode blend;
        std::vector<Vertex> vertices;
    };
    void submitQuads(const Texture2D* texture, BlendMode blend, const Vertex* v, int quads) override {
        calls.push_back({texture, blend, std::vector<Vertex>(v, v + quads * 4)});
    }
    std::vector<Call> calls;
};

class SheetTest : public ::testing::Test {
protected:
    // The singletons outlive a test, so whatever the one before left behind is wiped here. The
    // search order is empty, so names such as sheet/toys2.plist are looked up directly below the
    // assets directory.
    void SetUp() override {
        Director::getInstance()->reset();
        FileUtils::getInstance()->setResourceRoot(std::string(GAME_FIXTURES_DIR) + "/assets");
        FileUtils::getInstance()->setSearchResolutionsOrder({});
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
    }
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
};

void expectCorner(const Vertex& v, float x, float y, float u, float vv) {
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.u, u, 1e-6f);
    EXPECT_NEAR(v.v, vv, 1e-6f);
}

}  // namespace

TEST_F(SheetTest, BothListFormatsPlaceTrimmedAndRotatedFramesAlike) {
    for (const char* list : {"sheet/toys2.plist", "sheet/toys3.plist"}) {
        SCOPED_TRACE(list);
        // Both lists use the same frame names; without this the second pass could find frames left
        // by the first.
        frames->removeSpriteFrames();
        fixtures::LogCatcher logs;
        frames->addSpriteFramesWithFile(list);
        ASSERT_TRUE(frames->isSpriteFramesWithFileLoaded(list));

        RefPtr<SpriteFrame> trimmed = frames->getSpriteFrameByName("trimmed.png");
        ASSERT_TRUE(trimmed);
        EXPECT_EQ(trimmed->getRect(), Rect(4, 0, 2, 2));
        EXPECT_EQ(trimmed->getOffset(), Vec2(1, -1));
        EXPECT_EQ(trimmed->getOriginalSize(), Size(6, 6));
        EXPECT_FALSE(trimmed->isRotated());
        EXPECT_EQ(trimmed->getTexture()->getPixelsWide(), 16);

        // Content size is the untrimmed size; the picture sits at the offset inside it (16 x 8 texture).
        RefPtr<Sprite> s = Sprite::createWithSpriteFrameName("trimmed.png");
        ASSERT_TRUE(s);
        EXPECT_EQ(s->getContentSize(), Size(6, 6));
        auto q = s->computeQuad(AffineTransform::IDENTITY, 255, Color3B::WHITE);
        // The 2 x 2 picture is centred in 6 x 6 and then moved by the offset (1, -1), y up: left
        // is (6 - 2) / 2 + 1 = 3 and bottom is (6 - 2) / 2 - 1 = 1. Its texels run from 4 to 6
        // across and 0 to 2 down, so u goes from 4/16 to 6/16, while v is 2/8 at the bottom edge
        // and 0 at the top, because v grows downwards.
        expectCorner(q[0], 3, 1, 0.25f, 0.25f);
        expectCorner(q[1], 5, 1, 0.375f, 0.25f);
        expectCorner(q[2], 3, 3, 0.25f, 0.f);
        expectCorner(q[3], 5, 3, 0.375f, 0.f);

        // Stored turned clockwise: 3 x 5 shown, 5 x 3 in the texture.
        RefPtr<Sprite> r = Sprite::createWithSpriteFrameName("turned.png");
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->isTextureRectRotated());
        EXPECT_EQ(r->getContentSize(), Size(4, 5));
        q = r->computeQuad(AffineTransform::IDENTITY, 255, Color3B::WHITE);
        // Along the picture's bottom edge u stays put and v runs, the mark of a turned frame:
        // bottom left to bottom right goes from v 0 to 3/8, and bottom to top goes from u 8/16 to
        // 13/16, the five stored columns.
        expectCorner(q[0], 1, 0, 0.5f, 0.f);
        expectCorner(q[1], 4, 0, 0.5f, 0.375f);
        expectCorner(q[2], 1, 5, 0.8125f, 0.f);
        expectCorner(q[3], 4, 5, 0.8125f, 0.375f);

        EXPECT_EQ(frames->findSpriteFrame("plain.png")->getRect(), Rect(0, 0, 4, 3));
        EXPECT_FALSE(frames->findSpriteFrame("broken.png"));  // format 2 list only: logged, skipped
        if (std::string(list) == "sheet/toys2.plist") {
            EXPECT_TRUE(logs.has({list, "broken.png", "geometry"})) << logs.all();
        } else {
            EXPECT_EQ(frames->findSpriteFrame("trimmed_alias.png"), trimmed);
        }
    }
}

// Builds a texture in which a picture is stored turned 90 degrees clockwise, and checks that every
// pixel of the quad, read back through its uv, is the upright picture (flipped when asked).
TEST(SpriteQuad, RotatedFramesReadBackUprightWithFlips) {
    const int w = 3, h = 5;                     // the picture as shown
    const int tw = 12, th = 7, ox = 4, oy = 2;  // texture and where the turned picture sits in it
    // The values are all distinct and none is 0, the filler around the picture: x adds tens and y
    // adds 0 to 4, giving 1 to 25. A wrong or outside texel therefore cannot pass for the right
    // one.
    auto colour = [](int x, int y) { return uint8_t(1 + x * 10 + y); };  // picture pixel, y from the top
    std::vector<uint8_t> tex(size_t(tw) * th, 0);
    // The top left pixel (0, 0) lands in texel (8, 2) and the bottom left (0, 4) in (4, 2), so the
    // turned picture fills columns 4 to 8 and rows 2 to 4.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Turning clockwise sends picture (x, y) to stored column (h - 1 - y), row x.
            tex[size_t(oy + x) * tw + size_t(ox + h - 1 - y)] = colour(x, y);
        }
    }
    for (bool rotated : {true, false}) {
        for (int flips = 0; flips < 4; ++flips) {
            bool fx = flips & 1, fy = flips & 2;
            SCOPED_TRACE(testing::Message() << "rotated " << rotated << " flipX " << fx << " flipY " << fy);
            std::vector<uint8_t> upright(size_t(tw) * th, 0);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    upright[size_t(oy + y) * tw + size_t(ox + x)] = colour(x, y);
                }
            }
            const std::vector<uint8_t>& texels = rotated ? tex : upright;
            SpriteQuadParams p;
            // Width and height are those of the picture as shown, even when it is stored turned;
            // only the origin is a texture position. A turned 3 x 5 frame therefore covers 5 x 3
            // texels, and swapping the sides here would read the wrong area.
            p.rect = Rect(float(ox), float(oy), float(w), float(h));
            p.rotated = rotated;
            p.originalSize = Size(float(w), float(h));
            p.textureSize = Size(float(tw), float(th));
            p.flippedX = fx;
            p.flippedY = fy;
            auto q = computeSpriteQuad(p, AffineTransform::IDENTITY);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // Pixel centre as fractions of the quad, s to the right, t upwards.
                    float s = (x + 0.5f) / w, t = 1.f - (y + 0.5f) / h;
                    // Corner 0 plus steps along the two edges that leave it. The fourth corner is
                    // not needed, because the uv mapping is affine over the quad.
                    float u = q[0].u + s * (q[1].u - q[0].u) + t * (q[2].u - q[0].u);
                    float v = q[0].v + s * (q[1].v - q[0].v) + t * (q[2].v - q[0].v);
                    // Sampling at a centre keeps the value half a texel away from the borders, so
                    // small rounding errors cannot push floor to a neighbour: the leftmost pixel,
                    // unturned and unflipped, gives 4.5 and so texel 4.
                    int tx = int(std::floor(u * tw)), ty = int(std::floor(v * th));
                    int sx = fx ? w - 1 - x : x, sy = fy ? h - 1 - y : y;
                    ASSERT_EQ(texels[size_t(ty) * tw + size_t(tx)], colour(sx, sy))
                        << "pixel " << x << "," << y;
                }
            }
        }
    }
}

TEST(SpriteQuad, FlipsMirrorTheOffsetAndTransformsApply) {
    SpriteQuadParams p;
    p.rect = Rect(0, 0, 2, 2);
    p.offset = Vec2(1, -1);
    p.originalSize = Size(6, 6);
    p.textureSize = Size(8, 8);
    p.flippedX = true;
    AffineTransform move{2.f, 0.f, 0.f, 2.f, 100.f, 50.f};  // scale 2, then move
    auto q = computeSpriteQuad(p, move);
    // Unflipped the picture spans x 3..5; mirrored about the centre (3) it spans 1..3.
    EXPECT_FLOAT_EQ(q[0].x, 100.f + 2.f * 1.f);
    EXPECT_FLOAT_EQ(q[1].x, 100.f + 2.f * 3.f);
    // Only x is flipped, so y keeps its unflipped span of 1 to 3, which the scale and move turn
    // into 52 to 56.
    EXPECT_FLOAT_EQ(q[0].y, 50.f + 2.f * 1.f);
    EXPECT_FLOAT_EQ(q[2].y, 50.f + 2.f * 3.f);
}

TEST_F(SheetTest, DrawSubmitsOneQuadWithColourOpacityAndBlend) {
    frames->addSpriteFramesWithFile("sheet/toys2.plist");
    RefPtr<Sprite> s = Sprite::createWithSpriteFrameName("plain.png");
    ASSERT_TRUE(s);
    s->setPosition(100, 200);  // anchor in the middle: the 4 x 3 picture spans 98..102, 198.5..201.5
    s->setColor(Color3B(10, 20, 30));
    s->setOpacity(128);
    s->setBlendMode(BlendMode::Additive);
    RefPtr<Node> parent = Node::create();
    parent->addChild(s);
    RecordingQueue queue;
    // Full opacity and white come from above and leave the sprite's own values as they are: 128
    // and (10, 20, 30) must reach the vertices unchanged.
    parent->visit(queue, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    ASSERT_EQ(queue.calls.size(), 1u);
    const auto& call = queue.calls[0];
    EXPECT_EQ(call.texture, s->getTexture());
    EXPECT_EQ(call.blend, BlendMode::Additive);
    ASSERT_EQ(call.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(call.vertices[0].x, 98.f);
    EXPECT_FLOAT_EQ(call.vertices[0].y, 198.5f);
    EXPECT_FLOAT_EQ(call.vertices[3].x, 102.f);
    EXPECT_FLOAT_EQ(call.vertices[3].y, 201.5f);
    for (const Vertex& v : call.vertices) {
        EXPECT_EQ(v.r, 10);
        EXPECT_EQ(v.g, 20);
        EXPECT_EQ(v.b, 30);
        EXPECT_EQ(v.a, 128);
    }
    // An empty sprite draws nothing.
    RecordingQueue none;
    Sprite::create()->visit(none, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    EXPECT_TRUE(none.calls.empty());
}

TEST_F(SheetTest, SwitchingFramesAndAskingWhichIsShown) {
    frames->addSpriteFramesWithFile("sheet/toys3.plist");
    RefPtr<Sprite> s = Sprite::createWithSpriteFrameName("plain.png");
    ASSERT_TRUE(s);
    RefPtr<SpriteFrame> plain = frames->findSpriteFrame("plain.png");
    RefPtr<SpriteFrame> turned = frames->findSpriteFrame("turned.png");
    EXPECT_TRUE(s->isFrameDisplayed(plain.get()));
    s->setSpriteFrame("turned.png");
    EXPECT_TRUE(s->isFrameDisplayed(turned.get()));
    EXPECT_FALSE(s->isFrameDisplayed(plain.get()));
    EXPECT_EQ(s->getSpriteFrame(), turned);
    EXPECT_EQ(s->getContentSize(), Size(4, 5));

    fixtures::LogCatcher logs;
    s->setSpriteFrame("nosuch.png");  // logged, picture kept
    EXPECT_TRUE(s->isFrameDisplayed(turned.get()));
    EXPECT_TRUE(logs.has({"nosuch.png", "not loaded"}));
    EXPECT_FALSE(Sprite::createWithSpriteFrameName("nosuch2.png"));
    EXPECT_TRUE(logs.has({"nosuch2.png", "not loaded"}));

    // A sprite made from a texture reports an equivalent frame.
    RefPtr<Sprite> t = Sprite::createWithTexture(plain->getTexture(), Rect(1, 1, 2, 2));
    RefPtr<SpriteFrame> f = t->getSpriteFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getRect(), Rect(1, 1, 2, 2));
    EXPECT_TRUE(t->isFrameDisplayed(f.get()));
}

TEST_F(SheetTest, AddingAndRemovingLists) {
    frames->addSpriteFramesWithFile("sheet/toys2.plist");
    EXPECT_TRUE(frames->findSpriteFrame("plain.png"));
    // Another list replaces "plain.png"; removing the first must not take the newer frame away.
    RefPtr<Texture2D> own = TextureCache::getInstance()->addImage("sheet/toys.png");
    frames->addSpriteFramesWithFile("sheet/toys3.plist", own.get());
    RefPtr<SpriteFrame> newer = frames->findSpriteFrame("plain.png");
    frames->removeSpriteFramesFromFile("sheet/toys2.plist");
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("sheet/toys2.plist"));
    EXPECT_EQ(frames->findSpriteFrame("plain.png"), newer);
    // Removing the second list takes its alias names too. The count of 0 also shows that replacing
    // plain.png left no stray entry of the first list.
    frames->removeSpriteFramesFromFile("sheet/toys3.plist");
    EXPECT_FALSE(frames->findSpriteFrame("plain.png"));
    EXPECT_FALSE(frames->findSpriteFrame("trimmed_alias.png"));
    EXPECT_EQ(frames->getSpriteFrameCount(), 0u);

    // Texture given by file name.
    frames->addSpriteFramesWithFile("sheet/toys3.plist", std::string("sheet/toys.png"));
    EXPECT_TRUE(frames->findSpriteFrame("turned.png"));
}

// A removed list's texture leaves the cache on the next frame once nothing holds it, however the
// last holder went; one a sprite still shows, or another list took up meanwhile, stays.
TEST_F(SheetTest, ARemovedListsTextureGoesOnTheNextFrameWhenNothingHoldsIt) {
    TextureCache* cache = TextureCache::getInstance();
    // Hands out a temporary reference that dies with the checking expression. A copy kept in a
    // variable would itself hold the texture and keep it cached through the tick.
    auto texture = [&] { return cache->getTextureForKey("sheet/toys.png"); };
    struct Case {
        const char* name;
        bool spriteKept;
        bool listAddedAgain;
        bool cached;  // after the next frame
    };
    for (const Case& c :
         {Case{"nothing holds it", false, false, false}, Case{"a sprite still shows it", true, false, true},
          Case{"the list came back", false, true, true}}) {
        SCOPED_TRACE(c.name);
        frames->addSpriteFramesWithFile("sheet/toys2.plist");
        RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName("plain.png");
        ASSERT_TRUE(sprite && texture());
        // Removing the list drops its frames, but the texture stays cached until the tick below,
        // which leaves time for the list to return or the last sprite to go. The order matters:
        // the sprite is released after the removal, so a decision made once at removal time would
        // wrongly keep the texture.
        frames->removeSpriteFramesFromFile("sheet/toys2.plist");
        if (c.listAddedAgain) {
            frames->addSpriteFramesWithFile("sheet/toys2.plist");
        }
        if (!c.spriteKept) {
            sprite = nullptr;  // the last sprite goes in the same frame, after the list
        }
        EXPECT_TRUE(texture());
        Director::getInstance()->tick(1.f / 60);
        EXPECT_EQ(bool(texture()), c.cached);
        sprite = nullptr;
        frames->removeSpriteFrames();
        cache->removeAllTextures();
    }
}

TEST_F(SheetTest, TextureIsFoundBesideTheListOrRefused) {
    fixtures::ScratchDir dir("sheets");
    FileUtils::getInstance()->setResourceRoot(dir.path().string());
    FileUtils::getInstance()->setSearchResolutionsOrder({"sd"});
    std::vector<uint8_t> px = fixtures::patternRGBA(16, 8);
    std::vector<uint8_t> png = Image::encodePNG(px.data(), 16, 8);
    fixtures::writeFile(dir.path() / "sd" / "packs" / "toys.png", png);
    fixtures::writeFile(dir.path() / "sd" / "packs" / "Pack.png", png);
    // Lies at the root, two levels above sd/packs, so ../../secret.png and the absolute path both
    // name a file that exists. A refusal then comes from where the path leads and not from a
    // failed search.
    fixtures::writeFile(dir.path() / "secret.png", png);
    std::string list = FileUtils::getInstance()->getStringFromFile(std::string(GAME_FIXTURES_DIR) +
                                                                   "/assets/sheet/toys2.plist");
    // Swaps in another texture element; 25 is the length of the one searched for (8 + 8 + 9). If
    // the fixture list lost that text, find would return npos and replace would throw, failing the
    // test.
    auto withTexture = [&](const std::string& textureLine) {
        std::string s = list;
        size_t at = s.find("<string>toys.png</string>");
        return s.replace(at, 25, textureLine);
    };
    fixtures::writeText(dir.path() / "sd" / "packs" / "Toys.plist", list);
    fixtures::writeText(dir.path() / "sd" / "packs" / "Pack.plist", withTexture("<string></string>"));
    fixtures::writeText(dir.path() / "sd" / "packs" / "Escape.plist",
                        withTexture("<string>../../secret.png</string>"));
    fixtures::writeText(dir.path() / "sd" / "packs" / "Abs.plist",
                        withTexture("<string>" + (dir.path() / "secret.png").string() + "</string>"));
    fixtures::writeText(dir.path() / "sd" / "packs" / "Lost.plist", withTexture("<string>gone.png</string>"));

    frames->addSpriteFramesWithFile("packs/Toys.plist");
    EXPECT_TRUE(frames->findSpriteFrame("plain.png"));
    frames->removeSpriteFrames();
    frames->addSpriteFramesWithFile("packs/Pack.plist");  // empty name: the list's own name with .png
    EXPECT_TRUE(frames->findSpriteFrame("plain.png"));
    frames->removeSpriteFrames();

    fixtures::LogCatcher logs;
    // None.plist is never written, so it is a missing list; Lost.plist exists but names a texture
    // that does not. In each case neither the list nor a single frame may remain registered. One
    // catcher serves the whole loop, as each check looks for its own list name.
    for (const char* bad :
         {"packs/Escape.plist", "packs/Abs.plist", "packs/Lost.plist", "packs/None.plist"}) {
        SCOPED_TRACE(bad);
        frames->addSpriteFramesWithFile(bad);
        EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(bad));
        EXPECT_EQ(frames->getSpriteFrameCount(), 0u);
        EXPECT_TRUE(logs.has({bad})) << logs.all();
    }
    EXPECT_TRUE(logs.has({"Escape.plist", "refused"}));
    EXPECT_TRUE(logs.has({"Abs.plist", "refused"}));
}

TEST(SpriteFrameListFormat, UnsupportedOrMissingPartsAddNothing) {
    RefPtr<Texture2D> tex = Texture2D::createWithRGBA(std::vector<uint8_t>(16, 0), 2, 2, false);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->removeSpriteFrames();
    auto framesWith = [](const char* format) {
        ValueMap frame{
            {"frame", Value("{{0,0},{1,1}}")}, {"offset", Value("{0,0}")}, {"sourceSize", Value("{1,1}")}};
        return ValueMap{{"frames", Value(ValueMap{{"a.png", Value(frame)}})},
                        {"metadata", Value(ValueMap{{"format", Value(format)}})}};
    };
    fixtures::LogCatcher logs;
    // Loading under format 2 comes first as a control: the dictionary is sound, so the 0 that
    // follows is due to the format number alone. The result is the number of frames added.
    EXPECT_EQ(cache->addSpriteFramesWithDictionary(framesWith("2"), tex.get(), "two.plist"), 1u);
    EXPECT_EQ(cache->addSpriteFramesWithDictionary(framesWith("1"), tex.get(), "one.plist"), 0u);
    EXPECT_TRUE(logs.has({"one.plist", "format 1"}));
    EXPECT_EQ(cache->addSpriteFramesWithDictionary(ValueMap{}, tex.get(), "none.plist"), 0u);
    EXPECT_TRUE(logs.has({"none.plist", "frames"}));
    EXPECT_EQ(cache->addSpriteFramesWithDictionary(framesWith("2"), nullptr, "notex.plist"), 0u);
    EXPECT_TRUE(logs.has({"notex.plist", "no texture"}));
    ValueMap negative = framesWith("2");
    negative["frames"].mutableValueMap()["a.png"].mutableValueMap()["frame"] = Value("{{0,0},{-5,1}}");
    EXPECT_EQ(cache->addSpriteFramesWithDictionary(negative, tex.get(), "neg.plist"), 0u);
    cache->removeSpriteFrames();
}

// A number no real sheet holds skips its frame with a line naming the list, the frame and why; the
// good frame beside it still loads, in either list format.
TEST(SpriteFrameListFormat, InsaneNumbersSkipTheFrameOnly) {
    struct Case {
        const char* key;  // format 2 name; format 3 names it differently
        const char* value;
        const char* reason;
    };
    // Each row spoils one value. 1e50 is finite as a double but beyond the range of float, so it
    // must be reported as out of range, not as infinite, while 100000 is an ordinary number that
    // is merely too large for a size. In the last row the negative number is in the rectangle's
    // origin, its size being good.
    const Case cases[] = {
        {"offset", "{-1e50,0}", "out of range"},      {"offset", "{0,inf}", "not finite"},
        {"offset", "{nan,0}", "not finite"},          {"offset", "{1,two}", "not a number"},
        {"sourceSize", "{100000,3}", "out of range"}, {"sourceSize", "{4,-3}", "negative"},
        {"frame", "{{-1,0},{4,3}}", "negative"},
    };
    // The table names its keys the format 2 way; this finds the matching key for format 3, so one
    // table drives both.
    const std::map<std::string, std::string> format3Key = {
        {"offset", "spriteOffset"}, {"sourceSize", "spriteSourceSize"}, {"frame", "textureRect"}};
    auto frame = [](int format) {
        if (format == 2) {
            return ValueMap{{"frame", Value("{{0,0},{4,3}}")},
                            {"offset", Value("{1,-1}")},
                            {"sourceSize", Value("{6,5}")}};
        }
        return ValueMap{{"textureRect", Value("{{0,0},{4,3}}")},
                        {"spriteOffset", Value("{1,-1}")},
                        {"spriteSize", Value("{4,3}")},
                        {"spriteSourceSize", Value("{6,5}")}};
    };
    RefPtr<Texture2D> tex = Texture2D::createWithRGBA(std::vector<uint8_t>(8 * 8 * 4, 0), 8, 8, false);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (int format : {2, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "format " << format << " " << c.key << " " << c.value);
            // The good frame from the case before would otherwise still be in the cache and could
            // hide a failure to load.
            cache->removeSpriteFrames();
            ValueMap bad = frame(format);
            bad[format == 2 ? c.key : format3Key.at(c.key)] = Value(c.value);
            // Both frames travel in one list, so a result of 1 together with the lookups below
            // shows that the bad one was skipped without ending the load.
            ValueMap list{
                {"frames", Value(ValueMap{{"bad.png", Value(bad)}, {"good.png", Value(frame(format))}})},
                {"metadata", Value(ValueMap{{"format", Value(std::to_string(format))}})}};
            fixtures::LogCatcher logs;
            EXPECT_EQ(cache->addSpriteFramesWithDictionary(list, tex.get(), "odd.plist"), 1u);
            EXPECT_FALSE(cache->findSpriteFrame("bad.png"));
            EXPECT_TRUE(logs.has({"odd.plist", "\"bad.png\"", c.reason})) << logs.all();
            RefPtr<SpriteFrame> good = cache->findSpriteFrame("good.png");
            ASSERT_TRUE(good);
            EXPECT_EQ(good->getRect(), Rect(0, 0, 4, 3));
            EXPECT_EQ(good->getOffset(), Vec2(1, -1));
            EXPECT_EQ(good->getOriginalSize(), Size(6, 5));
        }
    }
    cache->removeSpriteFrames();
}
