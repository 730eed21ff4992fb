// The sound menu: each button shows the audio switch's state, a tap flips the switch at once (effects
// off silences what sounds, music off stops the song and tells the home screen), every tap is
// reported, and the home screen's row stands music left, effects right, inside the visible width.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "HomeScreenTest.h"
#include "engine/InputQueue.h"
#include "engine/NotificationCenter.h"

using namespace eng;

// Each test gets its own running scene. Menus are hung in it by addMenu, taps go through the
// director's input queue as a finger's would, and events() turns what the analytics recorder
// caught into strings that can be compared whole.
class SoundMenuTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    // Returns a raw pointer that stays valid only while the scene holds the menu, since the local
    // reference ends with this call. A failed creation is recorded and gives nullptr, as ASSERT
    // macros cannot be used in a function that returns a value. Callers therefore assert on the
    // result before using it.
    SoundMenu* addMenu(const std::vector<SoundMenu::SoundMenuButton>& buttons) {
        RefPtr<SoundMenu> menu = SoundMenu::create(buttons);
        EXPECT_TRUE(menu);
        if (!menu) {
            return nullptr;
        }
        menu->setPosition(480.f, 300.f);
        SoundMenu* raw = menu.get();
        scene->addChild(menu);
        return raw;
    }
    // The item's position is in its parent's space, so the parent converts it, and the item must
    // already have one. Down and up are both queued before the single tick, which makes the whole
    // tap fall in one frame.
    static void tap(const Node* item) {
        const Vec2 p = item->getParent()->convertToWorldSpace(item->getPosition());
        Director::getInstance()->getInputQueue()->pushDown(p);
        Director::getInstance()->getInputQueue()->pushUp(p);
        ticks(1);
    }
    // The analytics events as "name key=value".
    std::vector<std::string> events() const {
        // One string per parameter, in call order: a call with two parameters gives two entries
        // and a call with none gives nothing. Calls are not filtered by kind, so another call with
        // parameters would upset the exact comparisons.
        std::vector<std::string> out;
        for (const RecordingAnalytics::Call& c : analytics->calls) {
            for (const auto& [key, value] : c.params) {
                out.push_back(c.name + " " + key + "=" + value);
            }
        }
        return out;
    }

    RefPtr<Scene> scene;
};

TEST_F(SoundMenuTest, ButtonsShowTheSwitchesAsTheyAre) {
    struct Case {
        bool effects, music;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.effects) + std::to_string(c.music));
        AudioEngine::getInstance()->setEffectsOn(c.effects);
        AudioEngine::getInstance()->setMusicOn(c.music);
        // Built after both switches are set, so the indexes below show what the menu read at
        // creation and not the result of a tap.
        SoundMenu* menu = addMenu({SoundMenu::kMusic, SoundMenu::kEffects});
        ASSERT_NE(menu, nullptr);
        // Index 0 is the "on" picture and index 1 the "off" one, for both buttons.
        EXPECT_EQ(menu->getButton(SoundMenu::kEffects)->getSelectedIndex(), c.effects ? 0u : 1u);
        EXPECT_EQ(menu->getButton(SoundMenu::kMusic)->getSelectedIndex(), c.music ? 0u : 1u);
        EXPECT_EQ(SoundMenu::stateForButton(SoundMenu::kVoice), false);
        // Takes this pass's menu out of the scene before the next is added at the same position.
        // The pointer must not be used after this.
        menu->removeFromParent();
    }
}

TEST_F(SoundMenuTest, MusicLeftEffectsRightOverlappingByTen) {
    SoundMenu* menu = addMenu({SoundMenu::kMusic, SoundMenu::kEffects});
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getItems().size(), 2u);
    const Rect music = menu->getButton(SoundMenu::kMusic)->getBoundingBox();
    const Rect effects = menu->getButton(SoundMenu::kEffects)->getBoundingBox();
    EXPECT_EQ(menu->getItems().front(), menu->getButton(SoundMenu::kMusic));
    // Both boxes are in the menu's own space. With buttons 100 wide, music would span -95 to 5 and
    // effects -5 to 95: the overlap is 5 - (-5) = 10, and the outer edges sum to 0.
    EXPECT_FLOAT_EQ(music.getMaxX() - effects.getMinX(), 10.f);
    EXPECT_FLOAT_EQ(music.getMinX() + effects.getMaxX(), 0.f);  // centred on the menu's position
    EXPECT_FLOAT_EQ(menu->getContentSize().height, std::max(music.size.height, effects.size.height));
}

TEST_F(SoundMenuTest, EffectsSwitchSilencesAtOnceAndReportsEachTap) {
    SoundMenu* menu = addMenu({SoundMenu::kMusic, SoundMenu::kEffects});
    ASSERT_NE(menu, nullptr);
    const uint32_t sounding =
        AudioEngine::getInstance()->playEffect("sounds/windc_1.ogg", true, 1.f, 0.f, 1.f);
    // Zero is what playEffect returns when it refuses to play, as the call after the first tap
    // shows, so a real id is needed for the silence check to mean anything.
    ASSERT_NE(sounding, 0u);
    MenuItemToggle* effects = menu->getButton(SoundMenu::kEffects);

    tap(effects);
    EXPECT_FALSE(AudioEngine::getInstance()->isEffectsOn());
    EXPECT_EQ(effects->getSelectedIndex(), 1u);
    EXPECT_FALSE(sound()->isEffectPlaying(sounding));
    EXPECT_EQ(AudioEngine::getInstance()->playEffect("sounds/click.ogg", false, 1.f, 0.f, 1.f), 0u);

    tap(effects);
    EXPECT_TRUE(AudioEngine::getInstance()->isEffectsOn());
    EXPECT_EQ(effects->getSelectedIndex(), 0u);
    // The reported value is the state after the tap: on to off gives 0, then off to on gives 1.
    EXPECT_EQ(events(), (std::vector<std::string>{"OPENING_MUTE_EFFECTS_PRESSED EffectsOn=0",
                                                  "OPENING_MUTE_EFFECTS_PRESSED EffectsOn=1"}));
    EXPECT_EQ(AudioEngine::getInstance()->isMusicOn(), true);
}

TEST_F(SoundMenuTest, MusicSwitchStopsTheSongAndTellsTheScreen) {
    SoundMenu* menu = addMenu({SoundMenu::kMusic, SoundMenu::kEffects});
    ASSERT_NE(menu, nullptr);
    std::vector<bool> heard;
    // The callback writes to a local vector, so the observer has to be removed before the test
    // returns. Keep ASSERT macros out of the lines between, because an early return would leave it
    // registered with a dead reference.
    NotificationCenter::getInstance()->addObserver(
        nullptr, AudioEngine::kMusicStateToggledNotification,
        [&heard](Ref* o) { heard.push_back(static_cast<BoolBox*>(o)->getValue()); });
    AudioEngine::getInstance()->playBackgroundMusic(kBackgroundMusicFilename.c_str(), true, false);
    MenuItemToggle* music = menu->getButton(SoundMenu::kMusic);

    tap(music);
    EXPECT_FALSE(AudioEngine::getInstance()->isMusicOn());
    EXPECT_FALSE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
    // Forgets the playMusic call made by the test itself, so that the check below sees only what
    // the second tap causes.
    sound()->clearCalls();
    tap(music);
    EXPECT_TRUE(AudioEngine::getInstance()->isMusicOn());
    // Starting the song again is the screen's part: the menu only sets the switch.
    EXPECT_TRUE(sound()->callsOf("playMusic").empty());
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    EXPECT_EQ(events(), (std::vector<std::string>{"OPENING_MUTE_MUSIC_PRESSED MusicOn=0",
                                                  "OPENING_MUTE_MUSIC_PRESSED MusicOn=1"}));
    EXPECT_TRUE(AudioEngine::getInstance()->isEffectsOn());
    NotificationCenter::getInstance()->removeObserver(nullptr, AudioEngine::kMusicStateToggledNotification);
}

TEST_F(SoundMenuTest, AVoiceButtonHasNoPicturesButItsHandlerSetsTheSwitch) {
    SoundMenu* menu = addMenu({SoundMenu::kMusic, SoundMenu::kVoice, SoundMenu::kEffects});
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getItems().size(), 2u);
    EXPECT_TRUE(logged("SoundMenu: button 2 has no pictures"));
    // The menu made no voice item to tap, so a toggle with two blank pictures stands in for it and
    // is handed straight to the handler. Two items are needed for index 1 to exist.
    RefPtr<MenuItemToggle> off =
        MenuItemToggle::createWithCallback(nullptr, {MenuItemSprite::create(Sprite::create(), nullptr),
                                                     MenuItemSprite::create(Sprite::create(), nullptr)});
    // The handler takes the new state from the toggle's index, so "off" must be selected before
    // the call.
    off->setSelectedIndex(1);
    menu->voiceButtonToggled(off.get());
    EXPECT_FALSE(AudioEngine::getInstance()->isVoiceOn());
    EXPECT_EQ(events(), (std::vector<std::string>{"OPENING_MUTE_VOICE_PRESSED VoiceOn=0"}));
}

TEST_F(SoundMenuTest, FadeInBringsEachButtonFromNothingToFull) {
    SoundMenu* menu = addMenu({SoundMenu::kMusic, SoundMenu::kEffects});
    ASSERT_NE(menu, nullptr);
    menu->fadeIn(0.5f);
    // No tick has run yet: fadeIn itself must hide the buttons, or they would flash at full
    // opacity for a frame.
    for (MenuItemToggle* item : menu->getItems()) {
        EXPECT_EQ(item->getOpacity(), 0);
    }
    // Thirty ticks at 60 a second are exactly the half second asked for.
    ticks(30);
    for (MenuItemToggle* item : menu->getItems()) {
        EXPECT_EQ(item->getOpacity(), 255);
    }
}

// The home screen's row on a phone-shaped frame (720 points wide) and on a tablet (960).
class HomeSoundMenuTest : public HomeScreenTest,
                          public ::testing::WithParamInterface<std::tuple<float, bool>> {
protected:
    // The first value of the parameter is the frame width; the second, the small-screen flag, is
    // set in the test body.
    float frameWidth() const override { return std::get<0>(GetParam()); }
};

TEST_P(HomeSoundMenuTest, StandsOnTheFactorysLowerEdgeInsideTheScreen) {
    // A global that decides the row's x, so it is set before the home screen starts.
    Utils::isSmallScreen = std::get<1>(GetParam());
    startInteractiveHome();
    SoundMenu* menu = home->getSoundMenu();
    ASSERT_NE(menu, nullptr);
    const float w = home->getContentSize().width;
    const float h = home->getContentSize().height;
    // For a home 720 wide this is 633.6, or 597.6 on a small screen; for 960 it is 844.8.
    const float wanted = (Utils::isSmallScreen ? 0.83f : 0.88f) * w;
    EXPECT_FLOAT_EQ(menu->getPositionY(), h + 0.66f * menu->getContentSize().height);
    // The exact x is checked only when half the menu fits to the right of it. At 633.6 of 720
    // there are 86.4 points left, so a menu wider than 172.8 is held only to the edge checks
    // below.
    if (w - wanted >= menu->getContentSize().width / 2) {
        EXPECT_FLOAT_EQ(menu->getPositionX(), wanted);
    }
    for (MenuItemToggle* item : menu->getItems()) {
        const Rect box = menu->getNodeToWorldTransform().applyRect(item->getBoundingBox());
        EXPECT_GE(box.getMinX(), 0.f);
        EXPECT_LE(box.getMaxX(), w);
        EXPECT_GE(box.getMinY(), 0.f);
    }
    // Tapping it on the home screen reaches it, not the decorations behind.
    tap(world(menu->getButton(SoundMenu::kEffects)));
    EXPECT_FALSE(AudioEngine::getInstance()->isEffectsOn());
}

INSTANTIATE_TEST_SUITE_P(Widths, HomeSoundMenuTest,
                         ::testing::Values(std::make_tuple(720.f, false), std::make_tuple(720.f, true),
                                           std::make_tuple(960.f, false)));
