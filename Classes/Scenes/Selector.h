// The level selector: a row of eight toy signs hangs on a rope in the workshop, a sign board names
// the centred toy, and a tap on that toy starts its task 1: the conveyor rises, Santa pulls the
// lever, the row flies up. Toys finished during this run of the program wear a "done" sticker; the
// one just finished is celebrated and the row steps on to the next toy.
#pragma once

#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "Nodes/Conveyor.h"
#include "Nodes/LevelButtonsMenu.h"
#include "Scenes/BaseScene.h"
#include "ToyList.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

class Selector : public BaseScene, public LevelButtonsMenuDelegate {
public:
    // The tag under which createScene() puts the selector into its scene.
    static constexpr int kLayerTag = 100;
    static constexpr int kLevelCount = static_cast<int>(std::size(kToyList));
    static constexpr int kSheetCount = 3;
    static constexpr float kSignScale = 0.7f;
    // The board's body within its picture (chains and star above it): from the left and from the top,
    // as shares of the picture; and the points kept between it and the back button.
    static constexpr float kBoardBodyLeft = 20.f / 900.f;
    static constexpr float kBoardBodyTop = 118.f / 420.f;
    static constexpr float kBoardClearance = 4.f;
    // Used when the level button picture is missing, so that the row still has a width per toy.
    static constexpr float kFallbackSpacing = 436.f;

    // A new scene holding a selector under the tag 100; empty when the selector cannot be made.
    static eng::RefPtr<eng::Scene> createScene();
    // A new selector; empty when it cannot be made.
    static eng::RefPtr<Selector> create();
    ~Selector() override;

    // Marks the toy finished (kept in the settings store) and to be celebrated by the next selector.
    static void levelDone(int level);
    // Takes the finished toys the settings store kept; none is waiting for its celebration.
    static void restoreDoneLevels();
    // Asks for the entrance animation (the row swings in) and opens the row on the first toy.
    void setShouldRunEntranceAnimation(bool run);
    bool shouldRunEntranceAnimation() const { return _shouldRunEntranceAnimation; }

    // "Selector" + i + ".plist" / ".pvr.ccz".
    static std::string sheetName(int i);
    static std::string textureName(int i);

    // Finished toys, by level index (restored at launch from the settings store).
    static std::array<bool, kLevelCount> _doneLevels;
    // The toy finished most recently and not yet celebrated, or -1.
    static int _lastCompletedLevel;

    // Asks for the three sheets on the texture cache's worker.
    bool handleInit() override;
    // Builds the screen (loading any sheet still missing first) and restores the remembered toy.
    void onEnter() override;
    // The entrance animation, or the celebration of the toy just finished.
    void onEnterTransitionDidFinish() override;

    // LevelButtonsMenuDelegate
    void levelPressed(int index) override;
    void didScrollToIndex(int index, bool animated) override;
    // The board names the toy the row is on its way to at once, not when the row comes to rest.
    void willScrollToIndex(int index) override;

    // How long the row rests on a toy before its sheets start decoding ahead, in seconds.
    static constexpr float kPreloadAfterRest = 0.5f;

    // The back button's handler: the home screen at once, without its entrance.
    void backButtonPressed();

    // What tests read.
    LevelButtonsMenu* getLevelMenu() const { return _levelMenu; }
    eng::MenuItem* getBackButton() const { return _backButton; }
    Conveyor* getConveyor() const { return _conveyor; }
    eng::Sprite* getBackground() const { return _background; }
    eng::Sprite* getHandle() const { return _handle; }
    eng::Sprite* getSanta() const { return _santa; }
    eng::Sprite* getSantaArm() const { return _santaArm; }
    eng::Sprite* getSignBoard() const { return _sign; }
    eng::Sprite* getSignText() const { return _signText; }
    eng::Sprite* getRope() const { return _rope; }
    eng::Sprite* getSignFlicker() const { return _signFlicker; }
    bool isBusy() const { return _busy; }
    int getSignIndex() const { return _signIndex; }
    int getChosenLevel() const { return _chosenLevel; }
    // The sign board's place once it has dropped in.
    eng::Vec2 signRestingPosition() const;

protected:
    Selector() = default;
    // On screen and at rest, the selector is built again for the new view (the chosen toy and the
    // done toys are kept apart from it); otherwise its pictures keep their places from the centre.
    void layOutForView(const eng::Size& oldView) override;

private:
    static void loadMissingSheets();
    void addBackgrounds();
    void addBackButton();
    void addLevelMenu();
    void animateSign();
    // The board turns to the toy `index` (flickering first when asked); nothing for the name it shows.
    void showSign(int index, bool flicker);
    void showConveyor();
    void showSanta();
    void runSantaHandleAnimation();
    void removeContentAndLoadGame();
    void loadGame();
    // Starts decoding the toy's two sheets off the main thread, so that choosing it finds them ready;
    // for a toy already done only once it is `chosen`.
    void preloadToy(int index, bool chosen = false);

    // Children: the screen graph owns them.
    LevelButtonsMenu* _levelMenu = nullptr;
    eng::Menu* _backMenu = nullptr;
    eng::MenuItem* _backButton = nullptr;
    Conveyor* _conveyor = nullptr;
    eng::Sprite* _background = nullptr;
    eng::Sprite* _handle = nullptr;
    eng::Sprite* _santa = nullptr;
    eng::Sprite* _santaArm = nullptr;
    eng::Sprite* _sign = nullptr;
    eng::Sprite* _signText = nullptr;
    eng::Sprite* _rope = nullptr;
    eng::Sprite* _signFlicker = nullptr;
    bool _shouldRunEntranceAnimation = false;
    bool _busy = false;
    bool _built = false;
    int _signIndex = 0;
    int _chosenLevel = 0;
    int _preloadedLevel = -1;
    std::vector<eng::RefPtr<eng::Texture2D>>
        _toyTextures;  // the preloaded toy's, held until task 1 takes them
};
