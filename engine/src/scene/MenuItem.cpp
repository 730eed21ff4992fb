/*
 * Implements the items a menu can highlight and activate: a base with a callback, an item that
 * shows a different image for each state, and a toggle that cycles through sub-items. Menu drives
 * them through selected, unselected and activate. The image item works out its visible image again
 * after each state change; the toggle passes the state down and moves to its next sub-item before
 * its callback fires, so the callback sees the new index.
 */
#include "engine/MenuItem.h"

#include "engine/Log.h"

namespace eng {

bool MenuItem::initWithCallback(Callback callback) {
    if (!Node::init()) {
        return false;
    }
    // Menu's align methods place children by their centres, which relies on this anchor.
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    _callback = std::move(callback);
    return true;
}

void MenuItem::activate() {
    if (_enabled && _callback) {
        RefPtr<MenuItem> keep(this);  // the callback may remove the item
        // Calling a copy means that a callback which replaces the item's _callback does not
        // destroy the function being run.
        Callback callback = _callback;
        callback(this);
    }
}

// --- MenuItemSprite -------------------------------------------------------------------------------

RefPtr<MenuItemSprite> MenuItemSprite::create(RefPtr<Node> normal, RefPtr<Node> selected,
                                              RefPtr<Node> disabled, Callback callback) {
    if (!normal) {
        log("MenuItemSprite: no normal image");
        return nullptr;
    }
    RefPtr<MenuItemSprite> item(new MenuItemSprite());
    if (!item->initWithCallback(std::move(callback))) {
        return nullptr;
    }
    // The touch area follows the normal image, even while another one is shown.
    item->setContentSize(normal->getContentSize());
    for (RefPtr<Node>* image : {&normal, &selected, &disabled}) {
        if (*image) {
            (*image)->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
            (*image)->setPosition(Vec2::ZERO);
            item->addChild(*image);
        }
    }
    item->_normal = std::move(normal);
    item->_selectedImage = std::move(selected);
    item->_disabled = std::move(disabled);
    item->showImages();
    return item;
}

// Disabled takes precedence over selected, and a missing image falls back to the normal one: a
// disabled item without a disabled image looks normal even if it is selected.
void MenuItemSprite::showImages() {
    Node* shown = _normal.get();
    if (!_enabled && _disabled) {
        shown = _disabled.get();
    } else if (_enabled && _selected && _selectedImage) {
        shown = _selectedImage.get();
    }
    for (Node* image : {_normal.get(), _selectedImage.get(), _disabled.get()}) {
        if (image) {
            image->setVisible(image == shown);
        }
    }
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    showImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    showImages();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    showImages();
}

// --- MenuItemToggle -------------------------------------------------------------------------------

RefPtr<MenuItemToggle> MenuItemToggle::createWithCallback(Callback callback,
                                                          std::vector<RefPtr<MenuItem>> items) {
    // Other methods dereference sub-items unchecked and take the index modulo their count, so null
    // entries and an empty list are ruled out here.
    std::erase_if(items, [](const RefPtr<MenuItem>& i) { return !i; });
    if (items.empty()) {
        log("MenuItemToggle: no sub-items");
        return nullptr;
    }
    RefPtr<MenuItemToggle> toggle(new MenuItemToggle());
    if (!toggle->initWithCallback(std::move(callback))) {
        return nullptr;
    }
    toggle->_subItems = std::move(items);
    toggle->_selectedIndex = static_cast<unsigned>(toggle->_subItems.size());  // forces the first show
    toggle->setSelectedIndex(0);
    return toggle;
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return _selectedIndex < _subItems.size() ? _subItems[_selectedIndex].get() : nullptr;
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= _subItems.size()) {
        log("MenuItemToggle: index %u out of range (%zu sub-items)", index, _subItems.size());
        return;
    }
    if (index == _selectedIndex) {
        return;
    }
    if (MenuItem* old = getSelectedItem()) {
        // _subItems keeps its own reference, so the sub-item outlives its removal and can be shown
        // again.
        removeChild(old, false);
    }
    _selectedIndex = index;
    MenuItem* item = _subItems[index].get();
    const Size& s = item->getContentSize();
    // The toggle takes the size of the sub-item on show, so its touch area can change with each
    // step.
    setContentSize(s);
    item->setPosition(s.width / 2, s.height / 2);
    addChild(RefPtr<Node>(item));
}

void MenuItemToggle::activate() {
    if (!_enabled) {
        return;
    }
    // Wraps at the end: with two sub-items, index 1 goes to (1 + 1) % 2 = 0. Only the toggle's own
    // callback follows, not the sub-item's.
    setSelectedIndex((_selectedIndex + 1) % static_cast<unsigned>(_subItems.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) {
        item->selected();
    }
}

// Menu calls this before activate, so the highlight comes off the sub-item that was pressed, not
// the one that replaces it.
void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) {
        item->unselected();
    }
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Hidden sub-items are updated too, so that a later switch brings up one in the right state.
    for (auto& item : _subItems) {
        item->setEnabled(enabled);
    }
}

}  // namespace eng
