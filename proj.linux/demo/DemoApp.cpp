// The engine demo, the program's game side until the game exists: a short tour of the game's art
// (the workshop and the home screen), or the demo drawn in code when the art was not built.
#include <memory>
#include <string>
#include <vector>

#include "DemoAssets.h"
#include "PlatformWindow.h"
#include "Scenes.h"
#include "SketchScene.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SoundPlayer.h"

namespace demo {

namespace {

using namespace eng;

class DemoApp : public ApplicationDelegate {
public:
    bool applicationDidFinishLaunching() override {
        Director* d = Director::getInstance();
        d->setAnimationInterval(1.0 / 60.0);
        RefPtr<Scene> scene;
        std::vector<std::string> missing = missingArt();
        if (missing.empty()) {
            loadArt();
            setMusicOn(true);
            scene = createWorkshopScene();
        } else {
            std::string names;
            for (const std::string& name : missing) {
                names += (names.empty() ? "" : ", ") + name;
            }
            log("demo: the game's art is not built (missing %s), showing the drawn demo", names.c_str());
            scene = createSketchScene();
        }
        if (!scene) {
            return false;
        }
        d->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        Director::getInstance()->stopAnimation();
        SoundPlayer::getInstance()->pauseAll();
    }
    void applicationWillEnterForeground() override {
        Director::getInstance()->startAnimation();
        SoundPlayer::getInstance()->resumeAll();
    }
};

}  // namespace

}  // namespace demo

std::unique_ptr<eng::ApplicationDelegate> eng::createApplicationDelegate() { return std::make_unique<demo::DemoApp>(); }
