#include "engine/BackButton.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"

namespace eng {

namespace {

// Depth first in drawing order (children stay sorted by z), so the last match is the one drawn on top. Hidden
// branches are skipped whole: a hidden parent hides its button.
void findBackButton(Node* node, MenuItem*& found) {
    if (!node->isVisible()) {
        return;
    }
    if (auto* item = dynamic_cast<MenuItem*>(node); item && item->getName() == kBackButtonName) {
        auto* menu = dynamic_cast<Menu*>(item->getParent());
        if (item->isEnabled() && menu && menu->isEnabled()) {
            found = item;
        }
    }
    for (const RefPtr<Node>& child : node->getChildren()) {
        findBackButton(child.get(), found);
    }
}

}  // namespace

bool pressShownBackButton() {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    if (!scene || director->isInTransition()) {
        return false;
    }
    MenuItem* found = nullptr;
    findBackButton(scene, found);
    if (!found) {
        return false;
    }
    log("back: the system's back presses the screen's back button");
    RefPtr<MenuItem> keep(found);  // the callback may replace the scene
    keep->activate();
    return true;
}

}  // namespace eng
