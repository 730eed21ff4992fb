/*
 * Builds a scene as large as the visible area, placed by its middle, with create() returning null
 * if init() fails.
 */
#include "engine/Scene.h"

#include "engine/Director.h"

namespace eng {

RefPtr<Scene> Scene::create() {
    RefPtr<Scene> scene(new Scene());
    return scene->init() ? scene : nullptr;
}

bool Scene::init() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getVisibleSize());
    setPosition(getContentSize().width / 2, getContentSize().height / 2);
    return true;
}

}  // namespace eng
