#include "Scenes/Selector.h"

using namespace eng;

std::array<bool, Selector::kLevelCount> Selector::_doneLevels = {};
int Selector::_lastCompletedLevel = -1;

RefPtr<Scene> Selector::createScene() {
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Selector> selector = create();
    if (selector) {
        scene->addChild(selector, 0, kLayerTag);
    }
    return scene;
}

RefPtr<Selector> Selector::create() {
    RefPtr<Selector> selector(new Selector());
    return selector->init() ? selector : nullptr;
}

Selector::~Selector() = default;

void Selector::levelDone(int level) {
    if (level < 0 || level >= kLevelCount) {
        return;
    }
    _doneLevels[static_cast<size_t>(level)] = true;
    _lastCompletedLevel = level;
}

void Selector::setShouldRunEntranceAnimation(bool run) {
    _shouldRunEntranceAnimation = run;
}
