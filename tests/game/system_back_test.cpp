// The system's back (the Android back key or gesture) on every screen: where a back button shows it
// is pressed, as a tap on it would; where none shows, nothing happens and the game stays.
#include "HomeScreenTest.h"
#include "Scenes/GameAScene.h"
#include "Scenes/GameBScene.h"
#include "Scenes/GameDScene.h"
#include "Scenes/Selector.h"
#include "engine/BackButton.h"

using namespace eng;

class SystemBackTest : public HomeScreenTest {};

TEST_F(SystemBackTest, PressesTheShownBackButtonOfEachTask) {
    const struct {
        const char* what;
        std::function<RefPtr<Scene>()> make;
        const char* event;
    } cases[] = {
        {"task 1", [] { return GameAScene::createScene("robot"); }, "GAME_TASK1_BACK_PRESSED"},
        {"task 2", [] { return GameBScene::createScene("robot"); }, "GAME_TASK2_BACK_PRESSED"},
        {"task 4", [] { return GameDScene::createScene("robot"); }, "GAME_TASK4_BACK_PRESSED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        loadToy("robot");
        Director* d = Director::getInstance();
        d->replaceScene(c.make());
        ticks(1);
        ASSERT_FALSE(selectorRunning());
        // Task 4 lets its back button work once the first choice is offered.
        ASSERT_TRUE(waitFor([&] { return pressShownBackButton(); }, 10.f));
        EXPECT_TRUE(waitFor([&] { return selectorRunning(); }, 2.f));
        EXPECT_EQ(analytics->count("event", c.event), 1);
        analytics->calls.clear();
    }
}

TEST_F(SystemBackTest, OnTheSelectorGoesHomeAndOnTheHomeScreenDoesNothing) {
    Director* d = Director::getInstance();
    d->runWithScene(Selector::createScene());
    ticks(1);
    ASSERT_TRUE(selectorRunning());
    Selector* selector = dynamic_cast<Selector*>(d->getRunningScene()->getChildByTag(Selector::kLayerTag));
    ASSERT_NE(selector, nullptr);
    // While its back button is disabled (leaving for a toy, say) the back does nothing.
    selector->getBackButton()->setEnabled(false);
    EXPECT_FALSE(pressShownBackButton());
    selector->getBackButton()->setEnabled(true);
    EXPECT_TRUE(pressShownBackButton());
    ASSERT_TRUE(waitFor(
        [&] { return dynamic_cast<Home*>(d->getRunningScene()->getChildByTag(Home::kLayerTag)) != nullptr; },
        3.f));

    startInteractiveHome();
    ASSERT_FALSE(HasFatalFailure());
    Scene* before = d->getRunningScene();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(pressShownBackButton());
        ticks(10);
    }
    EXPECT_EQ(d->getRunningScene(), before);
    EXPECT_FALSE(d->isInTransition());
}
