// The title screen, two screens tall: a snowy village below, Santa's factory on a cloud above with
// the headline, the play button, two hanging ornaments and the sound switches. Opened from the
// loading screen it shows the village first and pans up to the factory; opened from the selector's
// back button it shows the factory at once. Santa, the cogs, the ornaments and the chimneys answer a
// touch; stars shoot out of the chimneys and snow falls over both halves. The play button opens the
// level selector the screen has built in advance. The screen keeps the song playing and follows the
// sound menu's music switch.
#pragma once

#include <string>
#include <vector>

#include "Scenes/BaseScene.h"
#include "engine/Menu.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class SoundMenu;

class Home : public BaseScene {
public:
    // The tag under which createScene() puts the home screen into its scene.
    static constexpr int kLayerTag = 100;
    // The tag of an ornament's jump, so that a running jump can be told.
    static constexpr int kOrnamentJumpTag = 222;
    // Seconds between a press of the play button and the cross-fade to the selector.
    static constexpr float kPlayDelay = 0.33f;
    // The snow flakes' image files, one snow emitter each.
    static const std::vector<std::string> kSnowPictures;
    // How opaque a flake is when it starts to fall.
    static constexpr float kSnowOpacity = 0.8f;

    // A new scene holding a home screen under the tag 100; empty when the screen cannot be made.
    static eng::RefPtr<eng::Scene> createScene();
    // A new home screen; empty when it cannot be made.
    static eng::RefPtr<Home> create();
    // Drops unused textures and stops following the music switch.
    ~Home() override;

    // Whether the screen pans up from the village when it arrives (true unless set otherwise).
    void setShouldRunEntranceAnimation(bool run) { _shouldRunEntranceAnimation = run; }
    bool shouldRunEntranceAnimation() const { return _shouldRunEntranceAnimation; }

    // Loads the home sheets, builds the selector in advance and starts following the music switch.
    bool handleInit() override;
    // Starts the song if needed, builds the scenery and the snow over the village; without the
    // entrance, shows the factory at once.
    void onEnter() override;
    // With the entrance: 1.8 s on the village, then the 3 s pan up and the factory's own entrance.
    void onEnterTransitionDidFinish() override;
    // Releases the stars and the home sheets' frames.
    void onExit() override;
    // Claims every touch; a touch that begins on a decoration sets it moving (none while locked).
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;

    // The play button's handler: 0.33 s later, a click and the cross-fade to the prepared selector.
    // Ignored while the screen is locked (its entrance, or after an earlier press).
    void playButtonPressed();
    // Starts the song (unless it plays already or music is off) at its volume.
    void playBackgroundMusic();
    // The music switch changed: the object is its BoolBox; the song starts or stops.
    void musicStateToggled(eng::Ref* object);

    // --- decorations -----------------------------------------------------------------------------
    // Santa bobs behind the cloud, forever.
    void startSantaIdleAnimation();
    // The next of Santa's four faces (only the first wears the hat), one of four voices, bubbles.
    void handleTouchOnSanta();
    // A puff from each chimney mouth and one of three sounds.
    void chimneyTouched();
    // Hangs ornament n from above the top edge; it drops in 1.6 s later, its string's top ending at
    // the height H x relative.y.
    void addOrnament(int n, const eng::Vec2& relative);
    // Yanks an ornament up out of view and brings it back; nothing while it is jumping already.
    void jumpOrnament(eng::Sprite* ornament);
    // One fast turn of the headline's cogs, then their slow turn again.
    void spinHeadlineCogs();
    // One fast turn of the factory's wheel and cogs, then their slow turn again.
    void spinFactoryCogs();
    // Makes the six stars, behind the chimneys.
    void initStarsAnimation();
    // Starts the stars one after another, 1.5 s apart.
    void runStarsAnimation();
    // Star `index` shoots up from its chimney and falls back, forever, with a pause between shots.
    void runStarAnimation(int index);
    // One snow emitter per picture, on `parent` at the fraction `relative` of its size, advanced by
    // int(warmUp x 10) seconds so that the snow is already spread.
    void generateSnow(float rate, const std::vector<std::string>& names, eng::Node* parent,
                      const eng::Vec2& relative, float warmUp);
    void addSnowFlake(const std::string& name, float rate, eng::Node* parent, const eng::Vec2& relative,
                      float warmUp);

    // --- what tests and benchmarks read ----------------------------------------------------------
    bool isPlayLocked() const { return _playLock; }
    eng::Scene* getPreparedSelector() const { return _preparedSelector.get(); }
    eng::Menu* getPlayMenu() const { return _playMenu; }
    eng::MenuItem* getPlayButton() const { return _playButton; }
    SoundMenu* getSoundMenu() const { return _soundMenu; }
    eng::Sprite* getCloud() const { return _cloud; }
    eng::Sprite* getVillage() const { return _village; }
    eng::Sprite* getFactoryBuilding() const { return _factoryBuilding; }
    eng::Sprite* getFactoryPart() const { return _factoryPart; }
    eng::Sprite* getFactoryWheel() const { return _factoryWheel; }
    eng::Sprite* getCandyCane1() const { return _candyCane1; }
    eng::Sprite* getFactoryCog1() const { return _factoryCog1; }
    eng::Sprite* getFactoryCog2() const { return _factoryCog2; }
    eng::Sprite* getChimneys() const { return _chimneys; }
    eng::Sprite* getSantaBody() const { return _santaBody; }
    eng::Sprite* getSantaHead() const { return _santaHead; }
    eng::Sprite* getSantaHat() const { return _santaHat; }
    eng::Sprite* getSantaEyes() const { return _santaEyes; }
    eng::Sprite* getSantaEyebrows() const { return _santaEyebrows; }
    eng::Sprite* getHeadline() const { return _headline; }
    eng::Sprite* getHeadlineCog1() const { return _headlineCog1; }
    eng::Sprite* getHeadlineCog2() const { return _headlineCog2; }
    const std::vector<eng::Sprite*>& getOrnaments() const { return _ornaments; }
    const std::vector<eng::RefPtr<eng::Sprite>>& getStars() const { return _stars; }
    const std::vector<eng::Vec2>& getChimneyPoints() const { return _chimneyPoints; }
    int getHeadPictureNumber() const { return _headPictureNumber; }
    // Santa's tap area in the cloud's space: his body's box, taller by 0.7 head heights.
    eng::Rect santaArea() const;
    // An ornament's tap area in the screen layer's space: a box of its ball's size.
    static eng::Rect ornamentArea(const eng::Sprite* ornament);

protected:
    Home() = default;
    // On screen, the home screen is built again for the new view, as it stands after its entrance.
    void layOutForView(const eng::Size& oldView) override;

private:
    void loadAssets();
    void addBackgrounds();
    void runTopPartEntranceAnimation();
    void addHeadline();
    void addPlayButton();
    void addSoundMenu();
    void popUpSanta();
    void clear();
    // Santa's body and the four pieces of his face.
    std::vector<eng::Sprite*> santaPieces() const;

    bool _playLock = true;
    std::vector<eng::Vec2> _chimneyPoints;
    // Children: the screen graph owns them.
    eng::Menu* _playMenu = nullptr;
    eng::MenuItem* _playButton = nullptr;
    SoundMenu* _soundMenu = nullptr;
    eng::Sprite* _lowerBackground = nullptr;
    eng::Sprite* _upperBackground = nullptr;
    std::vector<eng::RefPtr<eng::Sprite>> _stars;
    eng::Sprite* _cloud = nullptr;
    eng::Sprite* _village = nullptr;
    eng::Sprite* _factoryBuilding = nullptr;
    eng::Sprite* _factoryPart = nullptr;
    eng::Sprite* _factoryWheel = nullptr;
    eng::Sprite* _candyCane1 = nullptr;
    eng::Sprite* _candyCane2 = nullptr;
    eng::Sprite* _factoryCog2 = nullptr;
    eng::Sprite* _chimneys = nullptr;
    eng::Sprite* _factoryCog1 = nullptr;
    eng::Sprite* _santaBody = nullptr;
    eng::Sprite* _santaHead = nullptr;
    eng::Sprite* _santaHat = nullptr;
    eng::Sprite* _santaEyes = nullptr;
    eng::Sprite* _santaEyebrows = nullptr;
    eng::Sprite* _headline = nullptr;
    eng::Sprite* _headlineCog1 = nullptr;
    eng::Sprite* _headlineCog2 = nullptr;
    int _headPictureNumber = 1;
    std::vector<eng::Sprite*> _ornaments;
    bool _shouldRunEntranceAnimation = true;
    eng::RefPtr<eng::Scene> _preparedSelector;
    bool _built = false;
    bool _entranceStarted = false;
    bool _topPartShown = false;
};
