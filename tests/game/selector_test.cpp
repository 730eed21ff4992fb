// The level selector on a phone's width: what it builds and where, its sheets (asked for early,
// loaded at once when still missing), the entrance, the celebration of a finished toy, the return
// from a task, the sign, the back button to the home screen, and the choosing sequence into task 1.
#include <thread>

#include "GameTest.h"
#include "Scenes/GameAScene.h"
#include "Scenes/Home.h"
#include "Scenes/Selector.h"
#include "engine/InputQueue.h"
#include "engine/TextureCache.h"
#include "engine/Transition.h"

using namespace eng;

namespace {

class SelectorTest : public GameTest {
protected:
    float frameWidth() const override { return 720.f; }
    void SetUp() override {
        GameTest::SetUp();
        for (int i = 0; i < Selector::kSheetCount; ++i) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(Selector::sheetName(i));
        }
        resetRun();
    }
    void TearDown() override {
        waitForSheets();  // no delivery may land in the next test
        resetRun();
        GameTest::TearDown();
    }
    // What a fresh launch has: no finished toys, the row on the first toy.
    static void resetRun() {
        Selector::_doneLevels = {};
        Selector::_lastCompletedLevel = -1;
        LevelButtonsMenu::_stepPosition = 0;
    }
    // Steps frames until the texture worker has delivered every sheet it was asked for.
    static void waitForSheets() {
        for (int i = 0; i < 200000 && TextureCache::getInstance()->getPendingAsyncCount() > 0; ++i) {
            ticks(1);
            std::this_thread::yield();
        }
    }
    // A selector made and shown the way the task screens' back buttons do (replacing the running
    // scene, if any, at the end of one frame).
    Selector* show(bool entrance = false) {
        RefPtr<Scene> scene = Selector::createScene();
        EXPECT_TRUE(scene);
        selector = static_cast<Selector*>(scene->getChildByTag(Selector::kLayerTag));
        if (entrance) {
            selector->setShouldRunEntranceAnimation(true);
        }
        if (Director::getInstance()->getRunningScene()) {
            Director::getInstance()->replaceScene(scene);
            ticks(1);
        } else {
            Director::getInstance()->runWithScene(scene);
        }
        return selector;
    }
    static InputQueue* input() { return Director::getInstance()->getInputQueue(); }
    static void tap(const Vec2& p) {
        input()->pushDown(p);
        ticks(1);
        input()->pushUp(p);
        ticks(1);
    }
    static Rect worldBox(const Node* n) {
        const Vec2 a = n->convertToWorldSpace(Vec2::ZERO);
        const Vec2 b = n->convertToWorldSpace(n->getContentSize().asVec2());
        return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    }
    static bool shows(const Sprite* s, const std::string& frame) {
        return s->isFrameDisplayed(SpriteFrameCache::getInstance()->findSpriteFrame(frame).get());
    }
    LevelButtonsMenu* menu() const { return selector->getLevelMenu(); }
    Vec2 centredSign() const { return Vec2(360.f, 640.f); }
    bool hasSticker(int level) const {
        return menu()->getButtons()[static_cast<size_t>(level)]->getDoneSticker();
    }
    int stickerCount(int level) const {
        int n = 0;
        for (const RefPtr<Node>& c : menu()->getButtons()[static_cast<size_t>(level)]->getChildren()) {
            auto* s = dynamic_cast<const Sprite*>(c.get());
            n += s && shows(s, "done-sticker.png") ? 1 : 0;
        }
        return n;
    }
    std::string runningSceneName() const {
        Scene* s = Director::getInstance()->getRunningScene();
        return s ? s->getName() : "";
    }

    Selector* selector = nullptr;
};

// Everything a child needs lies within the 720 points a phone shows; the conveyor and the lever wait
// below the bottom edge, the row is centred on the first toy and the board names it.
TEST_F(SelectorTest, BuildsTheScreenWithinAPhonesView) {
    show();
    const Rect screen(0.f, 0.f, 720.f, 1280.f);
    Sprite* bg = selector->getBackground();
    EXPECT_EQ(bg->getParent(), selector);
    EXPECT_NEAR(worldBox(bg).getMinX(), -120.f, 1e-3);
    const Rect board = worldBox(selector->getSignBoard());
    EXPECT_TRUE(screen.containsPoint(board.origin) &&
                screen.containsPoint(Vec2(board.getMaxX(), board.getMaxY())));
    // The back button's picture has an empty margin at its top, which may reach past the edge.
    const Rect back = worldBox(selector->getBackButton());
    EXPECT_GE(back.getMinX(), 0.f);
    EXPECT_TRUE(screen.containsPoint(Vec2(back.getMaxX(), back.getMidY())));
    EXPECT_GT(selector->getBackButton()->getParent()->getLocalZOrder(),
              selector->getSignBoard()->getLocalZOrder())
        << "the back button is drawn over the board's chains";
    // On a phone's width the board hangs a little lower, clear of the back button.
    EXPECT_LT(worldBox(selector->getSignBoard()).getMaxY(), 1280.f);
    EXPECT_LE(worldBox(selector->getConveyor()).getMaxY(), 0.f);
    EXPECT_LE(worldBox(selector->getHandle()).getMaxY(), 0.01f);
    EXPECT_EQ(selector->getHandle()->getAnchorPoint(), Vec2(0.5f, 0.f));
    EXPECT_TRUE(worldBox(menu()->getButtons()[0].get()).containsPoint(centredSign()));
    EXPECT_TRUE(worldBox(selector->getRope())
                    .containsPoint(worldBox(menu()->getButtons()[0].get()).origin + Vec2(220.f, 640.f)))
        << "the signs hang from the rope";
    EXPECT_TRUE(shows(selector->getSignText(), "balloon-sign.png"));
    EXPECT_EQ(selector->getSignFlicker()->getOpacity(), 0);
    EXPECT_EQ(selector->getSanta(), nullptr);
    EXPECT_TRUE(menu()->isTouchEnabled());
    for (int i = 0; i < Selector::kSheetCount; ++i) {
        EXPECT_TRUE(logged("Loading texture async: " + Selector::textureName(i)));
    }
    EXPECT_FALSE(logged("has not arrived"));
}

// A window resized while the selector shows (here from a phone's 9:16 to 400 x 900, narrower than
// 9:16): the screen is laid out again at once for the new view, the row on the same toy, the name
// board and the centred sign whole on screen and the back button in the new corner.
TEST_F(SelectorTest, AResizedWindowLaysTheSelectorOutAgain) {
    LevelButtonsMenu::_stepPosition = 2;
    show();
    ticks(120);
    Director::getInstance()->setFrameSize(Size(400.f, 900.f));
    ticks(2);
    auto* again = dynamic_cast<Selector*>(
        Director::getInstance()->getRunningScene()->getChildByTag(Selector::kLayerTag));
    ASSERT_TRUE(again);
    EXPECT_NE(again, selector) << "the old layout stays";
    selector = again;
    const Size view = Director::getInstance()->getVisibleSize();
    EXPECT_EQ(view, Size(720.f, 1620.f));
    EXPECT_EQ(selector->getContentSize(), view);
    ticks(180);
    const Rect screen(Vec2::ZERO, view);
    for (const Node* n : {static_cast<const Node*>(selector->getSignBoard()),
                          static_cast<const Node*>(menu()->getButtons()[2].get())}) {
        const Rect box = worldBox(n);
        EXPECT_TRUE(screen.containsPoint(box.origin) &&
                    screen.containsPoint(Vec2(box.getMaxX(), box.getMaxY())))
            << box.getMinX() << ", " << box.getMinY() << " to " << box.getMaxX() << ", " << box.getMaxY();
    }
    EXPECT_EQ(LevelButtonsMenu::_stepPosition, 2);
    EXPECT_GT(worldBox(selector->getBackButton()).getMaxY(), view.height - 140.f);
}

// On a 9:16 phone the name board's top-left corner reached under the back button; at rest it now
// hangs clear of it (and stays where it was on a tablet, which has room beside it).
TEST_F(SelectorTest, TheNameBoardHangsClearOfTheBackButton) {
    for (float width : {720.f, 960.f}) {
        SCOPED_TRACE(width);
        Director::getInstance()->setFrameSize(Size(width, 1280.f));
        Director::getInstance()->reset();
        Director::getInstance()->setFrameSize(Size(width, 1280.f));
        show();
        ticks(180);
        const Rect box = worldBox(selector->getSignBoard());
        const Rect body(box.getMinX() + Selector::kBoardBodyLeft * box.size.width, box.getMinY(),
                        box.size.width * (1 - 2 * Selector::kBoardBodyLeft),
                        box.size.height * (1 - Selector::kBoardBodyTop));
        EXPECT_FALSE(body.intersectsRect(worldBox(selector->getBackButton())));
        if (width == 960.f) {
            EXPECT_FLOAT_EQ(box.getMaxY(), 1280.f);
        }
        EXPECT_GT(body.getMinY(), 900.f) << "the board sinks onto the signs";
    }
}

TEST_F(SelectorTest, SheetsArriveFromTheWorkerOrAreLoadedAtOnceWhenMissing) {
    auto unload = [] {
        for (int i = 0; i < Selector::kSheetCount; ++i) {
            SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(Selector::sheetName(i));
        }
    };
    // Shown at once, before the worker could deliver: the screen loads what is missing itself.
    unload();
    show();
    for (int i = 0; i < Selector::kSheetCount; ++i) {
        EXPECT_TRUE(logged("Selector: " + Selector::sheetName(i) + " has not arrived yet; loading it now"));
    }
    EXPECT_TRUE(shows(selector->getSignText(), "balloon-sign.png"));
    EXPECT_EQ(menu()->getButtons().size(), 8u);
    waitForSheets();

    // Made ahead, as the home screen does: the sheets arrive while it waits.
    unload();
    logLines.clear();
    RefPtr<Scene> scene = Selector::createScene();
    waitForSheets();
    for (int i = 0; i < Selector::kSheetCount; ++i) {
        EXPECT_TRUE(logged("Loaded texture: " + Selector::textureName(i)));
        EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(Selector::sheetName(i)));
    }
    Director::getInstance()->runWithScene(scene);
    EXPECT_FALSE(logged("has not arrived"));
}

// After the 0.3 s cross-fade the row swings in from the right (0.15 s, then 1.5 s), then touches come
// on and the board drops into place over 0.5 s. The entrance always opens on the first toy.
TEST_F(SelectorTest, EntranceSwingsTheRowInAfterTheCrossFade) {
    Director::getInstance()->runWithScene(Scene::create());
    LevelButtonsMenu::_stepPosition = 5;
    RefPtr<Scene> scene = Selector::createScene();
    selector = static_cast<Selector*>(scene->getChildByTag(Selector::kLayerTag));
    selector->setShouldRunEntranceAnimation(true);
    EXPECT_EQ(LevelButtonsMenu::_stepPosition, 0);
    BaseScene::replaceScene(scene, true);
    ticks(1);
    const Vec2 centre = menu()->getBasePosition();
    const float start = menu()->getPositionX();
    EXPECT_FLOAT_EQ(start, centre.x + 2.f * menu()->getButtons()[0]->getContentSize().width);
    EXPECT_GT(worldBox(selector->getSignBoard()).getMinY(), 1279.f);
    ticks(18);  // the fade's 0.3 s
    EXPECT_FLOAT_EQ(menu()->getPositionX(), start);
    EXPECT_FALSE(menu()->isTouchEnabled());
    ticks(98);  // 0.15 + 1.5 s, less a frame
    EXPECT_FALSE(menu()->isTouchEnabled());
    ticks(1);
    EXPECT_TRUE(menu()->isTouchEnabled());
    EXPECT_NEAR(menu()->getPositionX(), centre.x, 0.01f);
    tickSeconds(0.5f);
    EXPECT_NEAR(selector->getSignBoard()->getPositionY(), selector->signRestingPosition().y, 0.01f);
    EXPECT_EQ(selector->getSignIndex(), 0);
}

// The toy just finished gets its sticker with the burst, and 1.33 s later the row steps on to the
// next toy (from the last one, to the first); touches come back 0.7 s after that step began.
TEST_F(SelectorTest, CelebratesTheFinishedToyThenStepsToTheNext) {
    struct Case {
        int finished;
        int next;
    };
    for (const Case c : {Case{3, 4}, Case{7, 0}}) {
        SCOPED_TRACE(c.finished);
        Director::getInstance()->reset();
        SoundPlayer::getInstance()->reset();
        resetRun();
        Selector::levelDone(1);
        Selector::levelDone(c.finished);
        LevelButtonsMenu::_stepPosition = c.finished;  // the row was on the toy when it was chosen
        show();
        EXPECT_EQ(Selector::_lastCompletedLevel, -1);
        EXPECT_EQ(stickerCount(1), 1);
        EXPECT_FLOAT_EQ(menu()->getButtons()[1]->getDoneSticker()->getScale(), 0.83f);
        ASSERT_TRUE(hasSticker(c.finished));
        EXPECT_EQ(menu()->getButtons()[static_cast<size_t>(c.finished)]->getDoneSticker()->getScale(), 0.f);
        EXPECT_FALSE(menu()->isTouchEnabled());
        ticks(30);
        EXPECT_EQ(effectsPlayed("sounds/home_particles.ogg"), 1);
        ticks(49);  // 1.316 s
        EXPECT_EQ(effectsPlayed("sounds/click2.ogg"), 0);
        EXPECT_EQ(LevelButtonsMenu::_stepPosition, c.finished);
        ticks(1);  // 1.333 s
        EXPECT_EQ(effectsPlayed("sounds/click2.ogg"), 1);
        EXPECT_EQ(LevelButtonsMenu::_stepPosition, c.next);
        ticks(41);
        EXPECT_FALSE(menu()->isTouchEnabled());
        ticks(1);
        EXPECT_TRUE(menu()->isTouchEnabled());
        tickSeconds(1.5f);
        EXPECT_NEAR(menu()->getPositionX(), menu()->slotX(c.next), 0.01f);
        EXPECT_EQ(selector->getSignIndex(), c.next);
        EXPECT_TRUE(shows(selector->getSignText(), kLevelNames[static_cast<size_t>(c.next)] + "-sign.png"));
        EXPECT_EQ(selector->getSignText()->getOpacity(), 255);
    }
}

// Finished again in the same run: the toy is celebrated again and still wears one sticker; a later
// selector shows it plain, and a new run (the class-wide state starts empty) shows none.
TEST_F(SelectorTest, ToyFinishedTwiceWearsOneSticker) {
    Selector::levelDone(2);
    LevelButtonsMenu::_stepPosition = 2;
    show();
    tickSeconds(4.f);
    Selector::levelDone(2);
    LevelButtonsMenu::_stepPosition = 2;
    show();
    EXPECT_EQ(stickerCount(2), 1);
    EXPECT_EQ(menu()->getButtons()[2]->getDoneSticker()->getScale(), 0.f) << "animated again";
    show();
    EXPECT_EQ(stickerCount(2), 1);
    EXPECT_FLOAT_EQ(menu()->getButtons()[2]->getDoneSticker()->getScale(), 0.83f);
    resetRun();
    show();
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(hasSticker(i)) << i;
    }
}

// Back from a task (nothing finished, no entrance): the row opens at once on the toy that was being
// played, the board names it after its short fade, and nothing moves or sounds.
TEST_F(SelectorTest, BackFromATaskOpensOnTheRememberedToyWithoutAnimation) {
    LevelButtonsMenu::_stepPosition = 5;
    show();
    EXPECT_EQ(LevelButtonsMenu::_stepPosition, 5);
    EXPECT_NEAR(menu()->getPositionX(), menu()->slotX(5), 1e-3);
    EXPECT_EQ(menu()->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(menu()->isTouchEnabled());
    EXPECT_EQ(selector->getSignIndex(), 5);
    EXPECT_TRUE(shows(selector->getSignText(), "robot-sign.png"));
    EXPECT_EQ(selector->getSignText()->getOpacity(), 0);
    EXPECT_EQ(selector->getSignFlicker()->getNumberOfRunningActions(), 0u) << "no flicker without a scroll";
    ticks(27);  // 0.45 s
    EXPECT_EQ(selector->getSignText()->getOpacity(), 255);
    tickSeconds(3.f);
    EXPECT_TRUE(sound()->callsOf("playEffect").empty());
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(hasSticker(i));
    }
}

// The flicker plays only when the row scrolled to a new name; the name fades in 0.4 s after it.
TEST_F(SelectorTest, SignFlickersOnlyForANewNameAfterAScroll) {
    show();
    Sprite* flicker = selector->getSignFlicker();
    selector->didScrollToIndex(0, true);  // the name already shown
    EXPECT_EQ(flicker->getNumberOfRunningActions(), 0u);
    selector->didScrollToIndex(2, false);
    EXPECT_EQ(flicker->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(shows(selector->getSignText(), "airplane-sign.png"));
    selector->didScrollToIndex(3, true);
    ticks(3);
    EXPECT_EQ(flicker->getOpacity(), 255);
    ticks(6);  // 0.15 s: the animation's second frame
    EXPECT_TRUE(shows(flicker, "sign_animation2.png"));
    tickSeconds(0.5f);
    EXPECT_EQ(flicker->getOpacity(), 0);
    EXPECT_TRUE(shows(flicker, "sign_animation1.png"));
    EXPECT_TRUE(shows(selector->getSignText(), "space-sign.png"));
    EXPECT_EQ(selector->getSignText()->getOpacity(), 255);
}

// The back button opens a new home screen at once, showing its factory without the pan up; the
// home screen's prepared selector will open on the first toy again.
TEST_F(SelectorTest, BackButtonOpensTheHomeScreenWithoutItsEntrance) {
    LevelButtonsMenu::_stepPosition = 4;
    show();
    const Rect box = worldBox(selector->getBackButton());
    tap(Vec2(box.getMidX(), box.getMidY()));
    Scene* running = Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    auto* home = dynamic_cast<Home*>(running->getChildByTag(Home::kLayerTag));
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    EXPECT_FALSE(home->shouldRunEntranceAnimation());
    EXPECT_EQ(LevelButtonsMenu::_stepPosition, 0);
}

// Tapping the centred toy: click, music fading, the conveyor and lever rise over 1 s, Santa slides in
// and pulls (2.33 s), the content leaves (2.88 s), and task 1 of that toy runs 3.58 s after the tap.
// A second tap meanwhile changes nothing.
TEST_F(SelectorTest, ChoosingTheCentredToyStartsItsTask1After358Seconds) {
    LevelButtonsMenu::_stepPosition = 2;
    show();
    const float conveyorY = selector->getConveyor()->getPositionY();
    const float handleY = selector->getHandle()->getPositionY();
    input()->pushDown(centredSign());
    ticks(1);
    input()->pushUp(centredSign());
    const double tapped = Director::getInstance()->getTotalTime();
    auto at = [tapped](double seconds) {
        while (Director::getInstance()->getTotalTime() < tapped + seconds - 1e-6) {
            ticks(1);
        }
    };
    ticks(1);
    EXPECT_TRUE(selector->isBusy());
    EXPECT_EQ(selector->getChosenLevel(), 2);
    EXPECT_EQ(effectsPlayed("sounds/click.ogg"), 1);
    EXPECT_TRUE(AudioEngine::getInstance()->isFading());
    EXPECT_FALSE(menu()->isTouchEnabled());
    EXPECT_FALSE(selector->getBackButton()->isEnabled());

    selector->levelPressed(5);  // busy: nothing
    tap(centredSign());
    EXPECT_EQ(selector->getChosenLevel(), 2);
    EXPECT_EQ(effectsPlayed("sounds/click.ogg"), 1);

    at(0.98);
    EXPECT_EQ(selector->getSanta(), nullptr);
    at(1.01);
    ASSERT_NE(selector->getSanta(), nullptr);
    EXPECT_NEAR(selector->getConveyor()->getPositionY(),
                conveyorY + selector->getConveyor()->getContentSize().height, 0.01f);
    EXPECT_NEAR(selector->getHandle()->getPositionY(),
                handleY + selector->getHandle()->getContentSize().height, 0.01f);
    EXPECT_EQ(effectsPlayed("sounds/santa_pull_handle.ogg"), 1);
    EXPECT_EQ(selector->getSantaArm()->getParent(), selector->getSanta());
    EXPECT_EQ(selector->getSantaArm()->getLocalZOrder(), -1);
    at(2.32);
    EXPECT_FLOAT_EQ(selector->getHandle()->getRotation(), 0.f);
    at(2.36);
    EXPECT_LT(selector->getHandle()->getRotation(), 0.f);
    at(2.86);
    EXPECT_EQ(selector->getRope()->getParent(), selector->getBackground());
    at(2.9);
    EXPECT_EQ(selector->getRope()->getParent(), menu());
    at(3.56);
    EXPECT_EQ(runningSceneName(), "");
    at(3.6);
    ASSERT_EQ(runningSceneName(), "GameAScene");
    auto* task =
        dynamic_cast<GameAScene*>(Director::getInstance()->getRunningScene()->getChildren().front().get());
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->getLevelName(), "airplane");
}

}  // namespace

// A toy the row rests on has its two sheets decoded on the worker, so that choosing it finds them in
// the texture cache, later too; a toy only passed by costs nothing.
TEST_F(SelectorTest, TheToyTheRowRestsOnHasItsSheetsDecodedAhead) {
    show();
    waitForSheets();
    auto cached = [](const std::string& level) {
        size_t n = 0;
        for (const char* part : {"0.pvr.ccz", "1.pvr.ccz"}) {
            n += TextureCache::getInstance()->getTextureForKey(level + part) ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(cached("balloon"), 2u);  // the toy centred on arrival

    selector->didScrollToIndex(1, true);  // passed by
    tickSeconds(0.25f);
    selector->didScrollToIndex(2, true);  // rests
    tickSeconds(Selector::kPreloadAfterRest);
    waitForSheets();
    TextureCache::getInstance()->removeUnusedTextures();  // as the next screen does
    EXPECT_EQ(cached("castle"), 0u);
    EXPECT_EQ(cached("airplane"), 2u);
    EXPECT_EQ(cached("balloon"), 2u);  // kept while there is room: the child may come back to it

    // A toy already built is decoded when it is chosen again, not at every rest on it.
    Selector::_doneLevels[3] = true;
    selector->didScrollToIndex(3, true);
    tickSeconds(Selector::kPreloadAfterRest);
    waitForSheets();
    EXPECT_EQ(cached("space"), 0u);
    selector->levelPressed(3);
    waitForSheets();
    EXPECT_EQ(cached("space"), 2u);
}

// A tap on the neighbour's sign: the board turns to the neighbour's name at once, flickering while
// the row is still on its way there, never keeping the old name until the row rests.
TEST_F(SelectorTest, TheBoardFollowsATapOnANeighbourAtOnce) {
    show();
    tickSeconds(1.f);
    ASSERT_EQ(selector->getSignIndex(), 0);
    menu()->levelPressed(1);
    ticks(1);
    EXPECT_EQ(selector->getSignIndex(), 1);
    EXPECT_TRUE(shows(selector->getSignText(), "castle-sign.png"));
    EXPECT_EQ(selector->getSignText()->getOpacity(), 0) << "the old name is still shown";
    EXPECT_GT(selector->getSignFlicker()->getNumberOfRunningActions(), 0u);
    tickSeconds(0.5f);
    EXPECT_EQ(selector->getSignText()->getOpacity(), 255);
    EXPECT_GT(menu()->getNumberOfRunningActions(), 0u) << "the row had already rested: nothing tested";
    // When the row rests on the same toy the board does not flicker again.
    tickSeconds(LevelButtonsMenu::kStepDuration);
    EXPECT_EQ(selector->getSignFlicker()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(selector->getSignText()->getOpacity(), 255);
}
