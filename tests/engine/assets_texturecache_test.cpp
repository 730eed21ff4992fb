#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../fixtures/assets/AssetFixtures.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

using namespace eng;

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        cache->removeAllTextures();
        FileUtils::getInstance()->setResourceRoot(dir.path().string());
        FileUtils::getInstance()->setSearchResolutionsOrder({"sd"});
        px = fixtures::patternRGBA(8, 4);
        // What the cache keeps of a straight PNG of px: premultiplied once, rounded.
        Image straight;
        straight.initWithRGBA(px, 8, 4, false);
        straight.premultiplyAlpha();
        pngPx = straight.getData().toVector();
        fixtures::writeFile(dir.path() / "sd" / "a.png", Image::encodePNG(px.data(), 8, 4));
        fixtures::writeFile(dir.path() / "sd" / "b.pvr.ccz",
                            fixtures::ccz(fixtures::pvr3(8, 4, "rgba", {8, 8, 8, 8}, px, true)));
        fixtures::writeFile(dir.path() / "sd" / "bad.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    }
    void TearDown() override { cache->removeAllTextures(); }

    // Ticks the director until `done` or a bound on frames. The worker runs in real time, so each
    // frame also lets other threads go first; the bound only stops a hang.
    template <typename F>
    bool tickUntil(F done, int maxFrames = 1000000) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            Director::getInstance()->tick(1.f / 60);
            std::this_thread::yield();
        }
        return done();
    }

    TextureCache* cache = TextureCache::getInstance();
    fixtures::ScratchDir dir{"texcache"};
    std::vector<uint8_t> px;
    std::vector<uint8_t> pngPx;
};

TEST_F(TextureCacheTest, SynchronousLoadsAreSharedByKey) {
    RefPtr<Texture2D> a = cache->addImage("a.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getPixels(), pngPx);
    EXPECT_TRUE(a->hasPremultipliedAlpha());  // straight pictures are premultiplied as they come in
    EXPECT_EQ(cache->addImage("a.png"), a);
    EXPECT_EQ(cache->getTextureForKey("a.png"), a);
    EXPECT_EQ(cache->getTextureForKey(a->getPath()), a);
    EXPECT_EQ(a->getPath(), (dir.path() / "sd" / "a.png").string());
    RefPtr<Texture2D> b = cache->addImage("b.pvr.ccz");
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->hasPremultipliedAlpha());

    fixtures::LogCatcher logs;
    EXPECT_FALSE(cache->addImage("bad.png"));
    EXPECT_FALSE(cache->addImage("none.png"));
    EXPECT_TRUE(logs.has({"bad.png"}));
    EXPECT_TRUE(logs.has({"none.png", "not found"}));
    EXPECT_EQ(cache->getTextureCount(), 2u);
}

TEST_F(TextureCacheTest, UnusedTexturesAreDroppedHeldOnesKept) {
    RefPtr<Texture2D> held = cache->addImage("a.png");
    WeakPtr<Texture2D> dropped = cache->addImage("b.pvr.ccz").get();
    ASSERT_TRUE(dropped);
    cache->removeUnusedTextures();
    EXPECT_FALSE(dropped);  // nothing else held it: gone
    EXPECT_EQ(cache->getTextureForKey("a.png"), held);
    EXPECT_EQ(cache->getTextureCount(), 1u);

    // One kept when unused stays through the drops, but not through removeAllTextures.
    WeakPtr<Texture2D> kept = cache->addImage("b.pvr.ccz").get();
    kept->setKeptWhenUnused(true);
    cache->removeUnusedTextures();
    cache->removeTexturesIfUnusedNextFrame({kept});
    Director::getInstance()->tick(1.f / 60);
    EXPECT_TRUE(kept);
    EXPECT_EQ(cache->getTextureCount(), 2u);

    cache->removeAllTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
    EXPECT_FALSE(kept);
    EXPECT_EQ(held->getPixelsWide(), 8);  // the holder keeps its own
}

// Bytes follow the textures through loading, dropping and a holder outliving the cache's hold; the
// high-water mark stays at the most there were until it is reset.
TEST_F(TextureCacheTest, BytesAndTheirHighWaterMarkFollowTheTextures) {
    constexpr size_t kPixels = 8 * 4 * 4;  // each fixture picture: 8 x 4 RGBA8
    const size_t before = cache->getResidentBytes();
    cache->resetPeakResidentBytes();
    EXPECT_EQ(cache->getPeakResidentBytes(), before);

    RefPtr<Texture2D> held = cache->addImage("a.png");
    ASSERT_TRUE(held);
    const size_t a = held->getPixelBytes();
    RefPtr<Texture2D> pvr = cache->addImage("b.pvr.ccz");
    ASSERT_TRUE(pvr);
    // The unpacked file is taken over as the pixels, its header's room included.
    const size_t b = pvr->getPixelBytes();
    pvr = nullptr;
    EXPECT_EQ(a, kPixels);
    EXPECT_GE(b, kPixels);
    EXPECT_LE(b, kPixels + 64);
    cache->addImage("a.png");  // already kept: nothing new
    EXPECT_EQ(cache->getCachedBytes(), a + b);
    EXPECT_EQ(cache->getResidentBytes(), before + a + b);

    cache->removeUnusedTextures();  // b goes; a is held
    EXPECT_EQ(cache->getCachedBytes(), a);
    EXPECT_EQ(cache->getResidentBytes(), before + a);
    EXPECT_EQ(cache->getPeakResidentBytes(), before + a + b);

    cache->removeAllTextures();  // out of the cache, still alive in its holder
    EXPECT_EQ(cache->getCachedBytes(), 0u);
    EXPECT_EQ(cache->getResidentBytes(), before + a);
    cache->resetPeakResidentBytes();
    EXPECT_EQ(cache->getPeakResidentBytes(), before + a);
    held = nullptr;
    EXPECT_EQ(cache->getResidentBytes(), before);

    // A texture that arrives from the worker counts once it is made.
    bool arrived = false;
    cache->addImageAsync("b.pvr.ccz", [&](Texture2D*) { arrived = true; });
    ASSERT_TRUE(tickUntil([&] { return arrived; }));
    EXPECT_EQ(cache->getCachedBytes(), b);
    EXPECT_EQ(cache->getPeakResidentBytes(), before + std::max(a, b));
}

TEST_F(TextureCacheTest, AsyncLoadArrivesOnTheMainThreadThroughTheScheduler) {
    std::vector<Texture2D*> got;
    cache->addImageAsync("b.pvr.ccz", [&](Texture2D* t) { got.push_back(t); });
    cache->addImageAsync("b.pvr.ccz", [&](Texture2D* t) { got.push_back(t); });  // shares the decode
    EXPECT_TRUE(got.empty());                                                    // never inside the call
    ASSERT_TRUE(tickUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(cache->getTextureForKey("b.pvr.ccz").get(), got[0]);
    EXPECT_TRUE(got[0]->hasPremultipliedAlpha());
    EXPECT_EQ(got[0]->getPixels(), px);
    EXPECT_EQ(cache->getPendingAsyncCount(), 0u);

    // Already cached: still delivered on a later frame, the same texture.
    Texture2D* again = nullptr;
    cache->addImageAsync("b.pvr.ccz", [&](Texture2D* t) { again = t; });
    EXPECT_EQ(again, nullptr);
    Director::getInstance()->tick(1.f / 60);
    EXPECT_EQ(again, got[0]);
}

// A synchronous load of files already on their way to the worker (whether it has started on them
// or not) gives the texture the waiting callbacks then get: one decode, one texture each.
TEST_F(TextureCacheTest, SynchronousLoadOfAFileOnItsWaySharesTheWorkersDecode) {
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        names.push_back("s" + std::to_string(i) + ".png");
        fixtures::writeFile(dir.path() / "sd" / names.back(), Image::encodePNG(px.data(), 8, 4));
    }
    std::vector<Texture2D*> got(names.size(), nullptr);
    for (size_t i = 0; i < names.size(); ++i) {
        cache->addImageAsync(names[i], [&got, i](Texture2D* t) { got[i] = t; });
    }
    fixtures::LogCatcher logs;
    const size_t before = cache->getResidentBytes();
    std::vector<RefPtr<Texture2D>> now;
    for (size_t i : {names.size() - 1, size_t(0), size_t(2)}) {
        now.push_back(cache->addImage(names[i]));
        ASSERT_TRUE(now.back()) << names[i];
        EXPECT_EQ(now.back()->getPixels(), pngPx);
    }
    EXPECT_EQ(cache->getResidentBytes(), before + 3 * now[0]->getPixelBytes());
    ASSERT_TRUE(tickUntil([&] { return cache->getPendingAsyncCount() == 0; }));
    EXPECT_EQ(got[names.size() - 1], now[0].get());
    EXPECT_EQ(got[0], now[1].get());
    EXPECT_EQ(got[2], now[2].get());
    for (Texture2D* t : got) {
        EXPECT_NE(t, nullptr);
    }
    EXPECT_EQ(cache->getTextureCount(), names.size());
    EXPECT_FALSE(logs.has({"failed"}));
}

// The screen that loaded it synchronously may let the texture go before the worker's delivery
// comes round (a busy machine can hold the worker back for many frames): the waiters still get it.
TEST_F(TextureCacheTest, WaitersGetTheTextureASynchronousLoadMadeAndLetGo) {
    std::vector<uint8_t> seen;
    int calls = 0;
    cache->addImageAsync("b.pvr.ccz", [&](Texture2D* t) {
        ++calls;
        seen = t->getPixels().toVector();
    });
    fixtures::LogCatcher logs;
    {
        RefPtr<Texture2D> now = cache->addImage("b.pvr.ccz");
        ASSERT_TRUE(now);
    }
    cache->removeUnusedTextures();
    ASSERT_TRUE(tickUntil([&] { return cache->getPendingAsyncCount() == 0; }));
    cache->waitForQuit();  // the worker's own late result reaches no later test
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, px);
    EXPECT_FALSE(logs.has({"failed"}));
}

TEST_F(TextureCacheTest, FailedAsyncLoadsCallNothingAndLog) {
    fixtures::LogCatcher logs;
    int calls = 0;
    cache->addImageAsync("bad.png", [&](Texture2D*) { ++calls; });
    cache->addImageAsync("none.png", [&](Texture2D*) { ++calls; });
    ASSERT_TRUE(tickUntil([&] { return cache->getPendingAsyncCount() == 0; }));
    for (int i = 0; i < 3; ++i) {
        Director::getInstance()->tick(1.f / 60);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(logs.has({"bad.png"}));
    EXPECT_TRUE(logs.has({"none.png", "not found"}));
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

// A damaged picture asked for again and again (a sparkle's, each time one starts) is read and
// logged once, until its file changes; a missing one is named once, until it is there.
TEST_F(TextureCacheTest, APictureThatFailedIsNotReadAgainUntilItsFileChanges) {
    fixtures::writeFile(dir.path() / "sd" / "late.png", {0x89, 'P', 'N', 'G', 9, 9});
    fixtures::LogCatcher logs;
    int calls = 0;
    cache->addImageAsync("late.png", [&](Texture2D*) { ++calls; });  // fails on the worker first
    ASSERT_TRUE(tickUntil([&] { return cache->getPendingAsyncCount() == 0; }));
    for (int i = 0; i < 375; ++i) {
        EXPECT_FALSE(cache->addImage("bad.png"));
        EXPECT_FALSE(cache->addImage("late.png"));
        cache->addImageAsync("bad.png", [&](Texture2D*) { ++calls; });
        cache->addImageAsync("late.png", [&](Texture2D*) { ++calls; });
    }
    EXPECT_EQ(cache->getPendingAsyncCount(), 0u);
    for (int i = 0; i < 3; ++i) {
        Director::getInstance()->tick(1.f / 60);
    }
    EXPECT_EQ(calls, 0);
    const auto naming = [&](const char* name) {
        return std::count_if(logs.lines.begin(), logs.lines.end(),
                             [&](const std::string& l) { return l.find(name) != std::string::npos; });
    };
    EXPECT_EQ(naming("bad.png"), 1) << logs.all();
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(cache->addImage("gone.png"));
        cache->addImageAsync("gone.png", nullptr);
    }
    EXPECT_EQ(naming("gone.png"), 1) << logs.all();
    EXPECT_LE(naming("late.png"), 2) << logs.all();  // the decoder's reason and the cache's line

    // Mended (another size): loaded at the next request.
    fixtures::writeFile(dir.path() / "sd" / "bad.png", Image::encodePNG(px.data(), 8, 4));
    RefPtr<Texture2D> mended = cache->addImage("bad.png");
    ASSERT_TRUE(mended);
    EXPECT_EQ(mended->getPixels(), pngPx);
    fixtures::writeFile(dir.path() / "sd" / "gone.png", Image::encodePNG(px.data(), 8, 4));
    EXPECT_TRUE(cache->addImage("gone.png"));
}

TEST_F(TextureCacheTest, StoppingTheWorkerDropsPendingLoadsAndItRestarts) {
    int calls = 0;
    cache->addImageAsync("a.png", [&](Texture2D*) { ++calls; });
    cache->waitForQuit();
    for (int i = 0; i < 30; ++i) {
        Director::getInstance()->tick(1.f / 60);
    }
    EXPECT_EQ(calls, 0);
    cache->addImageAsync("a.png", [&](Texture2D*) { ++calls; });
    ASSERT_TRUE(tickUntil([&] { return calls == 1; }));
}

// A backend that took its own copy of a texture's pixels.
struct CopyingBackend : Texture2D::BackendHandle {};

TEST_F(TextureCacheTest, PixelsGoOnceABackendHoldsThemAndComeBackFromTheFile) {
    const size_t before = cache->getResidentBytes();
    RefPtr<Texture2D> png = cache->addImage("a.png");
    RefPtr<Texture2D> cczLoaded;
    cache->addImageAsync("b.pvr.ccz", [&](Texture2D* t) { cczLoaded = t; });
    ASSERT_TRUE(tickUntil([&] { return cczLoaded != nullptr; }));
    std::vector<uint8_t> premultiplied = cczLoaded->getPixels().toVector();
    RefPtr<Texture2D> memory = Texture2D::createWithRGBA(px, 8, 4, false);
    for (Texture2D* t : {png.get(), cczLoaded.get(), memory.get()}) {
        t->setBackendHandle(std::make_unique<CopyingBackend>());
    }
    EXPECT_TRUE(png->getPixels().empty());
    EXPECT_TRUE(cczLoaded->getPixels().empty());
    EXPECT_EQ(memory->getPixels(), px);  // nothing to read it back from
    // The picture still counts as resident: the backend holds it.
    EXPECT_EQ(cache->getResidentBytes(),
              before + png->getPixelBytes() + cczLoaded->getPixelBytes() + memory->getPixelBytes());

    ASSERT_TRUE(png->ensurePixels());
    EXPECT_EQ(png->getPixels(), pngPx);  // read back premultiplied, as first kept
    ASSERT_TRUE(cczLoaded->ensurePixels());
    EXPECT_EQ(cczLoaded->getPixels(), premultiplied);
    EXPECT_TRUE(memory->ensurePixels());
}

TEST_F(TextureCacheTest, AFileThatCannotGiveThePictureBackIsLoggedAndNotDrawn) {
    fixtures::writeFile(dir.path() / "sd" / "c.png", Image::encodePNG(px.data(), 8, 4));
    fixtures::writeFile(dir.path() / "sd" / "d.png", Image::encodePNG(px.data(), 8, 4));
    RefPtr<Texture2D> gone = cache->addImage("c.png");
    RefPtr<Texture2D> changed = cache->addImage("d.png");
    ASSERT_TRUE(gone && changed);
    gone->setBackendHandle(std::make_unique<CopyingBackend>());
    changed->setBackendHandle(std::make_unique<CopyingBackend>());
    std::filesystem::remove(dir.path() / "sd" / "c.png");
    const std::vector<uint8_t> other = fixtures::patternRGBA(4, 8);
    fixtures::writeFile(dir.path() / "sd" / "d.png", Image::encodePNG(other.data(), 4, 8));
    struct Case {
        Texture2D* texture;
        const char* file;
        const char* reason;
    };
    for (const Case& c : {Case{gone.get(), "c.png", "cannot be read back"},
                          Case{changed.get(), "d.png", "another picture"}}) {
        SCOPED_TRACE(c.file);
        fixtures::LogCatcher logs;
        EXPECT_FALSE(c.texture->ensurePixels());
        EXPECT_TRUE(logs.has({c.file, c.reason})) << logs.all();
        fixtures::LogCatcher again;
        EXPECT_FALSE(c.texture->ensurePixels());
        EXPECT_EQ(again.all(), "") << "tried and logged once, not every frame";
        EXPECT_TRUE(c.texture->getPixels().empty());
    }
}

TEST_F(TextureCacheTest, TheBudgetEvictsWhatOnlyFramesHoldCheapestAndOldestFirst) {
    for (const char* name : {"p1.png", "p2.png", "p3.png"}) {
        fixtures::writeFile(dir.path() / "sd" / name, Image::encodePNG(px.data(), 8, 4));
    }
    struct BudgetGuard {
        ~BudgetGuard() {
            TextureCache::getInstance()->setResidentBudget(TextureCache::kDefaultResidentBudget);
        }
    } guard;
    const size_t one = 8 * 4 * 4;
    const size_t base = cache->getResidentBytes();
    cache->setResidentBudget(base + 3 * one);
    RefPtr<Texture2D> p1 = cache->addImage("p1.png");
    RefPtr<Texture2D> pvr = cache->addImage("b.pvr.ccz");
    RefPtr<Texture2D> p2 = cache->addImage("p2.png");
    // Only frames hold the three now; a sprite uses p1.
    RefPtr<SpriteFrame> f1 = SpriteFrame::create(p1, Rect(0, 0, 8, 4));
    RefPtr<SpriteFrame> fPvr = SpriteFrame::create(pvr, Rect(0, 0, 8, 4));
    RefPtr<SpriteFrame> f2 = SpriteFrame::create(p2, Rect(0, 0, 8, 4));
    const std::vector<uint8_t> pvrPixels = pvr->getPixels().toVector();
    RefPtr<Sprite> user = Sprite::createWithSpriteFrame(f1);
    p1 = pvr = p2 = nullptr;

    RefPtr<Texture2D> p3 = cache->addImage("p3.png");  // one over: the PVR goes first
    EXPECT_FALSE(fPvr->getTexture()->isResident());
    EXPECT_TRUE(f2->getTexture()->isResident());
    EXPECT_LE(cache->getResidentBytes(), base + 3 * one + 52);  // the CCZ's pixels hold its header too

    // A sprite taking the evicted texture brings it back, evicting the oldest PNG only frames hold.
    RefPtr<Sprite> second = Sprite::createWithSpriteFrame(fPvr);
    EXPECT_TRUE(fPvr->getTexture()->isResident());
    EXPECT_EQ(fPvr->getTexture()->getPixels(), pvrPixels);
    EXPECT_FALSE(f2->getTexture()->isResident());
    EXPECT_TRUE(f1->getTexture()->isResident()) << "in use, never evicted";
    EXPECT_EQ(cache->getEvictionCount(), 2u);

    // With everything in use the budget is passed rather than a picture taken from under a sprite.
    RefPtr<Sprite> third = Sprite::createWithSpriteFrame(f2);
    EXPECT_TRUE(f2->getTexture()->isResident());
    EXPECT_EQ(f2->getTexture()->getPixels(), pngPx);
    EXPECT_GT(cache->getResidentBytes(), base + 3 * one);
}

// A picture decoded ahead of need stays through the screens' drops until it is first taken, so it is
// decoded once; after that it goes like any other. Short of room, such pictures go after the ones
// nothing holds and before a sheet's frames lose theirs, the one decoded longest ago first.
TEST_F(TextureCacheTest, APictureDecodedAheadIsKeptUntilTakenAndGivenUpOnlyForRoom) {
    struct BudgetGuard {
        ~BudgetGuard() {
            TextureCache::getInstance()->setResidentBudget(TextureCache::kDefaultResidentBudget);
        }
    } guard;
    for (const char* name : {"ahead1.png", "ahead2.png", "framed.png", "loose.png"}) {
        fixtures::writeFile(dir.path() / "sd" / name, Image::encodePNG(px.data(), 8, 4));
    }
    auto decodes = [&](const char* name) {
        return cache->getDecodeCounts()[(dir.path() / "sd" / name).string()];
    };
    auto cached = [&](const char* name) { return cache->getTextureForKey(name) != nullptr; };
    for (const char* name : {"ahead1.png", "ahead2.png"}) {
        cache->addImageAsync(name, nullptr);
        ASSERT_TRUE(tickUntil([&] { return cache->getPendingAsyncCount() == 0; }));
    }
    cache->removeUnusedTextures();
    cache->removeTexturesIfUnusedNextFrame({WeakPtr<Texture2D>(cache->getTextureForKey("ahead1.png").get())});
    Director::getInstance()->tick(1.f / 60);
    EXPECT_TRUE(cached("ahead1.png"));
    EXPECT_TRUE(cached("ahead2.png"));

    // Taken once, it is an ordinary picture again.
    EXPECT_TRUE(cache->addImage("ahead2.png"));
    EXPECT_EQ(decodes("ahead2.png"), 1u);
    cache->removeUnusedTextures();
    EXPECT_FALSE(cached("ahead2.png"));

    // Short of room: the loose picture goes first, then the one decoded ahead, and only then a
    // sheet's frames lose their picture.
    cache->addImageAsync("ahead2.png", nullptr);
    ASSERT_TRUE(tickUntil([&] { return cache->getPendingAsyncCount() == 0; }));
    RefPtr<SpriteFrame> frame = SpriteFrame::create(cache->addImage("framed.png"), Rect(0, 0, 8, 4));
    cache->addImage("loose.png");
    const size_t one = 8 * 4 * 4;
    cache->setResidentBudget(cache->getResidentBytes());
    cache->makeRoom(one);  // each call asks room for one picture more
    EXPECT_FALSE(cached("loose.png"));
    EXPECT_TRUE(cached("ahead1.png"));
    cache->makeRoom(2 * one);
    EXPECT_FALSE(cached("ahead1.png")) << "the older of the two decoded ahead";
    EXPECT_TRUE(cached("ahead2.png"));
    cache->makeRoom(3 * one);
    EXPECT_FALSE(cached("ahead2.png"));
    EXPECT_TRUE(frame->getTexture()->isResident());
    cache->makeRoom(4 * one);
    EXPECT_FALSE(frame->getTexture()->isResident());
}
