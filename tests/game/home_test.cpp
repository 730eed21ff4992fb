// The home screen: the prepared selector, the entrance pan and its timing, the factory at once when
// coming back, touches reaching the decorations in their order (none while the screen is locked), the
// play button leading to the selector after 0.33 s through the cross-fade, and the song following
// the music switch for as long as the screen exists.
#include <string>
#include <vector>

#include "HomeScreenTest.h"
#include "Scenes/Selector.h"
#include "engine/ParticleSystem.h"
#include "engine/Transition.h"

using namespace eng;

namespace {

// Counts only the direct children of the node, so an emitter nested deeper is not seen. Each
// successful cast adds one, and a node without emitters gives 0.
int particleSystemsOn(const Node* node) {
    int n = 0;
    for (const auto& child : node->getChildren()) {
        n += dynamic_cast<const ParticleSystem*>(child.get()) != nullptr;
    }
    return n;
}

}  // namespace

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class HomeTest : public HomeScreenTest {};

// Checks the screen as createScene leaves it: the scene is never run and no frame passes, so all
// of this must be ready after construction alone. Both the home scene and the prepared selector
// scene carry their screen under tag 100.
TEST_F(HomeTest, BuildsTheSelectorInAdvanceWithItsEntranceOn) {
    RefPtr<Scene> made = Home::createScene();
    ASSERT_TRUE(made);
    auto* screen = dynamic_cast<Home*>(made->getChildByTag(100));
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->shouldRunEntranceAnimation());
    // Play is locked from construction on, not from the first frame, so a press cannot get in
    // before the entrance.
    EXPECT_TRUE(screen->isPlayLocked());
    EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("HomeScreen0.plist"));
    EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("HomeScreenBg0.plist"));
    ASSERT_NE(screen->getPreparedSelector(), nullptr);
    auto* selector = dynamic_cast<Selector*>(screen->getPreparedSelector()->getChildByTag(100));
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->shouldRunEntranceAnimation());
}

// Follows the entrance on one frame clock at 60 frames a second. The pan runs from frame 108 to
// 288, which is 3 s, and the candy cane sinks from frame 138 to 318, also 3 s, so it is still
// moving when the pan has ended.
TEST_F(HomeTest, EntranceShowsTheVillageThenPansUpToTheFactory) {
    startHome(true);
    const float h = home->getContentSize().height;
    Sprite* body = home->getSantaBody();
    Sprite* cane = home->getCandyCane1();
    // The resting heights are read before any frame has run; the later checks measure Santa's rise
    // and the cane's sinking against them.
    const float bodyY = body->getPositionY();
    const float caneY = cane->getPositionY();
    const float caneDrop = cane->getContentSize().height / 2;
    // Santa is five separate sprites. Reading their opacities as one list makes a single part that
    // was left out of the hiding or showing fail the comparison.
    const auto santaOpacity = [&] {
        std::vector<int> o;
        for (Sprite* s : {body, home->getSantaHead(), home->getSantaEyebrows(), home->getSantaEyes(),
                          home->getSantaHat()}) {
            o.push_back(s->getOpacity());
        }
        return o;
    };
    const std::vector<int> shown(5, 255), hidden(5, 0);
    EXPECT_EQ(particleSystemsOn(home.get()), 6);  // the village's snow, one emitter per picture

    int frame = 0;
    // Takes an absolute frame number and runs only the difference, so the numbers below must never
    // go down. From 107 to 108 it runs one frame.
    const auto until = [&frame](int f) {
        ticks(f - frame);
        frame = f;
    };
    until(107);
    EXPECT_EQ(home->getPositionY(), 0.f);
    EXPECT_EQ(santaOpacity(), shown);
    until(108);  // 1.8 s: Santa hides, the pan begins
    EXPECT_EQ(santaOpacity(), hidden);
    until(138);  // 2.3 s: the first candy cane starts sinking
    EXPECT_FLOAT_EQ(cane->getPositionY(), caneY);
    // The pan's 180 frames start at 108, so its middle is 108 + 90 = 198, where the layer should
    // have moved by half its height.
    until(198);  // half way through the pan
    EXPECT_NEAR(home->getPositionY(), -h / 2, 1.f);
    // One frame before the end nothing of the factory's entrance may have begun: no menu, no
    // whoosh, and play still locked. Together with the checks one frame later this pins the moment
    // exactly.
    until(kEntranceFrames - 1);
    EXPECT_TRUE(home->isPlayLocked());
    EXPECT_EQ(home->getPlayMenu(), nullptr);
    EXPECT_EQ(effectsPlayed("sounds/organic_whoosh.ogg"), 0);

    until(kEntranceFrames);  // 4.8 s: the factory's own entrance
    EXPECT_FLOAT_EQ(home->getPositionY(), -h);
    EXPECT_FALSE(home->isPlayLocked());
    ASSERT_NE(home->getPlayMenu(), nullptr);
    ASSERT_NE(home->getSoundMenu(), nullptr);
    // The village's six emitters are still there, and the factory adds six more.
    EXPECT_EQ(particleSystemsOn(home.get()), 12);
    EXPECT_EQ(home->getHeadline()->getOpacity(), 0);
    EXPECT_EQ(effectsPlayed("sounds/organic_whoosh.ogg"), 1);
    EXPECT_EQ(santaOpacity(), shown);
    // Santa is opaque again but starts one full body height below his place, from where the bounce
    // lifts him.
    EXPECT_FLOAT_EQ(body->getPositionY(), bodyY - body->getContentSize().height);

    until(kEntranceFrames + 30);  // the fade-ins take 0.5 s
    EXPECT_EQ(home->getHeadline()->getOpacity(), 255);
    EXPECT_EQ(home->getPlayMenu()->getOpacity(), 255);
    for (MenuItemToggle* item : home->getSoundMenu()->getItems()) {
        EXPECT_EQ(item->getOpacity(), 255);
    }
    // This is the same frame as kEntranceFrames + 30, since 288 + 30 = 318, so no further frame
    // runs here. The cane started at 138 and has had its full 180 frames.
    until(318);  // 5.3 s: the candy cane has sunk by half its height
    EXPECT_FLOAT_EQ(cane->getPositionY(), caneY - caneDrop);
    until(kEntranceFrames + 42);  // the 0.7 s bounce is over: Santa is back, and bobbing
    EXPECT_NEAR(body->getPositionY(), bodyY, 0.01f);
    ticks(60);
    // Bobbing takes him below his resting height, so a second later he must be more than a point
    // lower; a Santa standing still would fail.
    EXPECT_LT(body->getPositionY(), bodyY - 1.f);
}

// Four decorations are touched every 12 frames. The last round starts at frame 264 and ends at
// 276, so all 23 rounds fall before the unlocking at 288.
TEST_F(HomeTest, TouchesDuringTheEntranceDoNothing) {
    startHome(true);
    for (int frame = 0; frame + 12 < kEntranceFrames; frame += 12) {
        const std::vector<const Node*> targets = {home->getSantaBody(), home->getFactoryCog1(),
                                                  home->getFactoryWheel(), home->getChimneys()};
        for (const Node* n : targets) {
            // The centre is worked out anew in each round because the pan moves the decorations
            // across the screen. All four touches are queued first and handled when the frames
            // run.
            input()->pushDown(centre(n));
            input()->pushUp(centre(n));
        }
        ticks(12);
    }
    // Counts effects of every kind, so a decoration answering with an unexpected sound would fail
    // too.
    EXPECT_EQ(sound()->callsOf("playEffect").size(), 0u);
    EXPECT_EQ(home->getPlayMenu(), nullptr);
    EXPECT_EQ(home->getHeadPictureNumber(), 1);
}

TEST_F(HomeTest, ComingBackFromTheSelectorShowsTheFactoryAtOnce) {
    startHome(false);
    ticks(1);
    const float h = home->getContentSize().height;
    EXPECT_FLOAT_EQ(home->getPositionY(), -h);
    EXPECT_FALSE(home->isPlayLocked());
    ASSERT_NE(home->getPlayMenu(), nullptr);
    EXPECT_EQ(particleSystemsOn(home.get()), 12);
    Sprite* cane = home->getCandyCane1();
    // With no entrance to sink it, the cane has to stand at its low place from the start, a tenth
    // of its own height up.
    EXPECT_FLOAT_EQ(cane->getPositionY(), 0.1f * cane->getContentSize().height);
    EXPECT_EQ(effectsPlayed("sounds/organic_whoosh.ogg"), 0);
    EXPECT_EQ(home->getSantaBody()->getOpacity(), 255);
    EXPECT_EQ(home->getSantaBody()->getNumberOfRunningActions(), 1u);  // bobbing already
}

// At 60 frames a second the wait of 0.33 s ends on the 20th frame: 19 frames make 0.317 s and 20
// make 0.333 s. The tap runs the first, the 18 below reach 19, and one more fires the click and
// the transition together.
TEST_F(HomeTest, PlayButtonOpensThePreparedSelectorThroughACrossFade) {
    startInteractiveHome();
    Scene* selector = home->getPreparedSelector();
    ASSERT_NE(selector, nullptr);
    tap(world(home->getPlayButton()));  // the frame of the tap counts as the wait's first
    EXPECT_TRUE(home->isPlayLocked());
    ticks(18);
    EXPECT_EQ(effectsPlayed("sounds/click.ogg"), 0);
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    ticks(1);  // 0.33 s
    EXPECT_EQ(effectsPlayed("sounds/click.ogg"), 1);
    ASSERT_TRUE(Director::getInstance()->isInTransition());
    auto* fade = dynamic_cast<TransitionCrossFade*>(Director::getInstance()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.3f);
    EXPECT_EQ(fade->getInScene(), selector);
    // The screen gives up its selector when the fade starts, as the transition now holds that
    // scene.
    EXPECT_EQ(home->getPreparedSelector(), nullptr);
    // The fade of 0.3 s is 18 frames long. After it the selector runs by itself and the home
    // screen has been destroyed, which is why home tests false.
    ticks(18);
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    EXPECT_EQ(Director::getInstance()->getRunningScene(), selector);
    EXPECT_FALSE(home);
}

// The second tap comes well inside the 20-frame wait. The 60 frames after it cover the rest of the
// wait and the 18-frame fade, so a second click or a second transition would have shown by then.
TEST_F(HomeTest, ASecondPressDuringTheWaitIsIgnored) {
    startInteractiveHome();
    Scene* selector = home->getPreparedSelector();
    const Vec2 play = world(home->getPlayButton());
    tap(play);
    ticks(5);
    tap(play);
    ticks(60);
    EXPECT_EQ(effectsPlayed("sounds/click.ogg"), 1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), selector);
}

TEST_F(HomeTest, APlayTouchThatDoesNotLiftOnTheButtonOpensNothing) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers; each gets the
        // button's position in the world and only queues its touch.
        void (*touch)(const Vec2& play);
    };
    const Case cases[] = {
        {"lifted off the button",
         [](const Vec2& p) {
             input()->pushDown(p);
             input()->pushMove(p + Vec2(0.f, 300.f));
             input()->pushUp(p + Vec2(0.f, 300.f));
         }},
        {"cancelled",
         [](const Vec2& p) {
             input()->pushDown(p);
             input()->pushCancel(p);
         }},
        {"a second finger",
         [](const Vec2& p) {
             // Finger 0 rests on empty sky and stays down, so the press on the button comes from
             // finger 1 and must be ignored even though it lifts on the button.
             input()->pushDown(Vec2(20.f, 1200.f), 0);
             input()->pushDown(p, 1);
             input()->pushUp(p, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new home screen, so a lock or a pending wait from one case cannot hide
        // a failure in the next.
        startInteractiveHome();
        c.touch(world(home->getPlayButton()));
        // A full second is three times the wait, long enough for a wrongly accepted press to open
        // the selector.
        ticks(60);
        EXPECT_EQ(effectsPlayed("sounds/click.ogg"), 0);
        EXPECT_EQ(Director::getInstance()->getRunningScene(), scene.get());
        EXPECT_FALSE(home->isPlayLocked());
        // Lifts the finger that the last case leaves down, so no touch outlives the case.
        input()->pushUp(Vec2(20.f, 1200.f), 0);
        ticks(1);
    }
}

// The scene is replaced one frame into the wait. The pending opening has to go with the screen; if
// it survived, the 60 frames would let it play the click and replace the other scene.
TEST_F(HomeTest, LeavingDuringTheWaitOpensNoSelectorAndPlaysNoClick) {
    startInteractiveHome();
    tap(world(home->getPlayButton()));
    RefPtr<Scene> other = otherScene();
    Director::getInstance()->replaceScene(other);
    ticks(60);
    EXPECT_FALSE(home);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), other.get());
    EXPECT_EQ(effectsPlayed("sounds/click.ogg"), 0);
}

TEST_F(HomeTest, TouchesReachTheDecorationsInTheirOrder) {
    startInteractiveHome();
    tickSeconds(3.f);  // the ornaments have dropped in
    Sprite* body = home->getSantaBody();
    const float headHeight = home->getSantaHead()->getContentSize().height;
    const auto aboveSanta = [&](float heads) {
        // The bounding box is in the coordinates of the body's parent, so the cloud converts the
        // point to the world. The offset is counted in head heights above the box's top edge,
        // which keeps it independent of the picture's size.
        const Rect box = body->getBoundingBox();
        return home->getCloud()->convertToWorldSpace(Vec2(box.getMidX(), box.getMaxY() + heads * headHeight));
    };
    const Sprite* ornament = home->getOrnaments().front();
    // The wheel's middle is behind Santa, who comes first; its right side shows beside him.
    const Rect wheel = home->getFactoryWheel()->getBoundingBox();
    // The point lies 15 points inside the wheel's right edge at mid height, and the factory part,
    // the wheel's parent, converts it to the world.
    const Vec2 wheelBesideSanta =
        home->getFactoryPart()->convertToWorldSpace(Vec2(wheel.getMaxX() - 15.f, wheel.getMidY()));
    struct Case {
        const char* name;
        Vec2 point;
        const char* effect;  // nullptr: nothing answers
    };
    // The effect is a fragment to be found in the played path, not the whole name. The two points
    // above Santa bracket the top of his touch area: 0.65 heads up still reaches him, 0.75 does
    // not. All points are worked out here, before the first tap.
    const Case cases[] = {
        {"ornament's ball", centre(ornament->getChildren().front().get()), "ornament.ogg"},
        {"headline", centre(home->getHeadline()), "logo_cogs.ogg"},
        {"Santa's body", centre(body), "home_santa_touch_"},
        {"0.65 heads above Santa's body", aboveSanta(0.65f), "home_santa_touch_"},
        {"0.75 heads above Santa's body", aboveSanta(0.75f), nullptr},
        {"factory wheel beside Santa", wheelBesideSanta, "sounds/cogs.ogg"},
        {"factory cog 1", centre(home->getFactoryCog1()), "sounds/cogs.ogg"},
        {"factory cog 2", centre(home->getFactoryCog2()), "sounds/cogs.ogg"},
        {"chimneys' top", world(home->getChimneys(), Vec2(40.f, 330.f)), "sounds/chimney"},
        {"empty sky", Vec2(40.f, 1200.f), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the effects of the earlier cases, so the count below belongs to this tap alone.
        sound()->clearCalls();
        tap(c.point);
        const auto played = sound()->callsOf("playEffect");
        if (!c.effect) {
            EXPECT_TRUE(played.empty());
            continue;
        }
        // Exactly one effect means that one decoration took the touch and none behind it answered
        // as well.
        ASSERT_EQ(played.size(), 1u);
        EXPECT_NE(played.front().path.find(c.effect), std::string::npos) << played.front().path;
        ticks(90);  // the spins and the sparkles are over before the next touch
    }
}

// The three taps take only a few frames, so both decorations are touched while the wait is still
// running and the home screen is still the one on show.
TEST_F(HomeTest, AfterThePlayButtonTheDecorationsRest) {
    startInteractiveHome();
    tap(world(home->getPlayButton()));
    tap(centre(home->getSantaBody()));
    tap(centre(home->getHeadline()));
    EXPECT_EQ(effectsLike("home_santa_touch_"), 0);
    EXPECT_EQ(effectsLike("logo_cogs"), 0);
    EXPECT_EQ(home->getHeadPictureNumber(), 1);
}

TEST_F(HomeTest, TheSongFollowsTheMusicSwitch) {
    startInteractiveHome();
    ASSERT_EQ(sound()->callsOf("playMusic").size(), 1u);
    EXPECT_NE(sound()->callsOf("playMusic").front().path.find("sounds/christmas_song.mp3"),
              std::string::npos);
    EXPECT_TRUE(sound()->callsOf("playMusic").front().loop);
    // The last volume call counts, as the volume may be set more than once before the song settles
    // at 0.33.
    EXPECT_FLOAT_EQ(sound()->callsOf("setMusicVolume").back().value, 0.33f);

    MenuItemToggle* music = home->getSoundMenu()->getButton(SoundMenu::kMusic);
    ASSERT_NE(music, nullptr);
    tap(world(music));
    EXPECT_FALSE(AudioEngine::getInstance()->isMusicOn());
    EXPECT_FALSE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
    // Counting starts afresh here, so the single playMusic below can only come from switching the
    // music on again. The volume is checked again because a restarted song must not come back at
    // another level.
    sound()->clearCalls();
    tap(world(music));
    EXPECT_TRUE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
    ASSERT_EQ(sound()->callsOf("playMusic").size(), 1u);
    ASSERT_FALSE(sound()->callsOf("setMusicVolume").empty());
    EXPECT_FLOAT_EQ(sound()->callsOf("setMusicVolume").back().value, 0.33f);

    // A switch set on again while the song plays leaves it alone.
    AudioEngine::getInstance()->setMusicOn(true);
    EXPECT_EQ(sound()->callsOf("playMusic").size(), 1u);
}

// The song is started before the screen exists and the record is cleared afterwards, so a
// playMusic found at the end could only be the screen's own.
TEST_F(HomeTest, ASongThatPlaysAlreadyIsNotStartedAgain) {
    AudioEngine::getInstance()->playBackgroundMusic(kBackgroundMusicFilename.c_str(), true, false);
    sound()->clearCalls();
    startHome(false);
    ticks(1);
    EXPECT_TRUE(sound()->callsOf("playMusic").empty());
}

TEST_F(HomeTest, WithMusicOffNoSongStartsAndTheButtonShowsIt) {
    AudioEngine::getInstance()->setMusicOn(false);
    startHome(false);
    ticks(1);
    EXPECT_TRUE(sound()->callsOf("playMusic").empty());
    ASSERT_NE(home->getSoundMenu(), nullptr);
    // In these toggles index 1 is the off picture and index 0 the on picture. The effects button
    // staying at 0 shows that the two switches are read separately.
    EXPECT_EQ(home->getSoundMenu()->getButton(SoundMenu::kMusic)->getSelectedIndex(), 1u);
    EXPECT_EQ(home->getSoundMenu()->getButton(SoundMenu::kEffects)->getSelectedIndex(), 0u);
}

TEST_F(HomeTest, AGoneHomeScreenNoLongerFollowsTheSwitchNorKeepsItsSheets) {
    startInteractiveHome();
    // Kept only as an address to ask the notification centre about. After the screen is destroyed
    // it must not be dereferenced, and the checks below merely compare it.
    const Home* raw = home.get();
    // Confirms that the screen was registered at all; without this the check after its destruction
    // would pass even if it had never observed the switch.
    EXPECT_TRUE(NotificationCenter::getInstance()->isObserving(const_cast<Home*>(raw),
                                                               AudioEngine::kMusicStateToggledNotification));
    Director::getInstance()->replaceScene(otherScene());
    ticks(2);
    ASSERT_FALSE(home);
    EXPECT_FALSE(NotificationCenter::getInstance()->isObserving(const_cast<Home*>(raw),
                                                                AudioEngine::kMusicStateToggledNotification));
    EXPECT_FALSE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("HomeScreen0.plist"));
    EXPECT_FALSE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("HomeScreenBg0.plist"));
    // With the song silenced, a leftover observer would have a reason to start it when the switch
    // goes on. The record is cleared after this stop, so the stop itself does not count against
    // the last check.
    AudioEngine::getInstance()->stopBackgroundMusic();
    sound()->clearCalls();
    AudioEngine::getInstance()->setMusicOn(false);
    AudioEngine::getInstance()->setMusicOn(true);
    EXPECT_TRUE(sound()->callsOf("playMusic").empty());
    EXPECT_TRUE(sound()->callsOf("stopMusic").empty());
}
