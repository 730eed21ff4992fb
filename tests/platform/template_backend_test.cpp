// The template backend must stay a working starting point: every seam answers, nothing crashes,
// and what it cannot do comes back neutral.
#include <gtest/gtest.h>

#include <atomic>

#include "TemplateBackend.h"
#include "engine/Director.h"
#include "engine/SoundPlayer.h"

using namespace eng;

TEST(TemplateBackend, EverySeamAnswersWithANeutralValue) {
    // The director is a singleton shared by the tests in the process, so each test resets it
    // first.
    Director::getInstance()->reset();

    auto sound = createTemplateSound();
    EXPECT_FALSE(sound->playMusic("sounds/song.mp3", true));
    EXPECT_FALSE(sound->isMusicPlaying());
    EXPECT_FALSE(sound->playEffect(1, "sounds/click.ogg", false, 1.f, 0.f, 1.f));
    EXPECT_FALSE(sound->isEffectPlaying(1));

    auto http = createTemplateHttp();
    std::atomic<bool> abort{false};
    HttpResult result = http->get("https://example.invalid/x.png", HttpLimits{}, abort);
    // A failed request shows as status 0 and an empty body together with a filled error text.
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.body.empty());
    EXPECT_FALSE(result.error.empty());

    auto window = createTemplateWindow(1200, 1200);
    EXPECT_FALSE(window->processEvents());
    // 1200 pixels at 1200 / 1280 = 0.9375 pixels per point would show 1280 points across; the
    // width is capped at 960.
    EXPECT_FLOAT_EQ(window->getLayout().visibleSize.width, 960.f);
}

TEST(TemplateBackend, ThePlayerStillHandsOutIdsOverIt) {
    Director::getInstance()->reset();
    SoundPlayer* player = SoundPlayer::getInstance();
    player->setBackend(createTemplateSound());
    unsigned a = player->playEffect("sounds/click.ogg", false, 1.f, 0.f, 1.f);
    unsigned b = player->playEffect("sounds/click.ogg", false, 1.f, 0.f, 1.f);
    // The ids come out non-zero and distinct even though this backend refuses to play, so an id
    // does not prove that a sound started.
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    player->stopEffect(a);
}
