/*
 * Gives one touch at a time to the menu items among a node's children, and lays the children out
 * in a row or a column. A claimed touch sets _tracking; _selectedItem is the item now shown
 * pressed, and is null while the finger is off every item. Began picks an item, moved picks again,
 * and ended picks a last time before activating. Cancelling, which leaving the stage also does,
 * releases the item without activating it.
 */
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"

namespace eng {

RefPtr<Menu> Menu::create(std::vector<RefPtr<MenuItem>> items) {
    RefPtr<Menu> menu(new Menu());
    if (!menu->init()) {
        return nullptr;
    }
    for (auto& item : items) {
        if (item) {
            menu->addChild(std::move(item));
        }
    }
    return menu;
}

Menu::~Menu() {
    if (_listener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(_listener.get());
    }
}

bool Menu::init() {
    if (!Node::init()) {
        return false;
    }
    // Anchor at the bottom-left so the origin is the position whatever content size a subclass sets.
    Size visible = Director::getInstance()->getVisibleSize();
    setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    setContentSize(visible);
    // The origin sits in the middle of the visible area, so items aligned around (0, 0) come out
    // centred in it.
    setPosition(visible.width / 2, visible.height / 2);
    setCascadeOpacityEnabled(true);

    _listener = EventListenerTouchOneByOne::create();
    _listener->setSwallowTouches(true);
    // The listener lives no longer than this menu: the destructor unregisters it.
    _listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    _listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    _listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    _listener->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener, this);
    return true;
}

void Menu::onExit() {
    Node::onExit();
    // Without this an item pressed as the menu leaves the stage would stay pressed and tracked.
    // The handler ignores its argument, so null will do.
    onTouchCancelled(nullptr);
}

void Menu::setEnabled(bool enabled) {
    _enabled = enabled;
    if (!enabled && _selectedItem) {
        _selectedItem->unselected();
        // _tracking stays set: the touch is still claimed, but moves find no item while the menu
        // is disabled.
        _selectedItem = nullptr;
    }
}

bool Menu::isShown() const {
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    const auto& children = getChildren();
    // The item drawn last is on top: it gets the touch.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) {
            continue;
        }
        Vec2 local = item->convertToNodeSpace(touch->getLocation());
        const Size& s = item->getContentSize();
        if (Rect(0.f, 0.f, s.width, s.height).containsPoint(local)) {
            return item;
        }
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    if (!_enabled || !isShown()) {
        return false;
    }
    MenuItem* item = itemForTouch(touch);
    if (!item) {
        return false;
    }
    _tracking = true;
    _selectedItem = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!_tracking) {
        return;
    }
    MenuItem* item = _enabled ? itemForTouch(touch) : nullptr;
    // Also true when both are null, so selected() and unselected() run on a change of item, not on
    // every move.
    if (item == _selectedItem.get()) {
        return;
    }
    if (_selectedItem) {
        _selectedItem->unselected();
    }
    _selectedItem = item;
    if (item) {
        item->selected();
    }
}

void Menu::onTouchEnded(Touch* touch) {
    if (!_tracking) {
        return;
    }
    onTouchMoved(touch);  // the lift may come without a move onto (or off) an item first
    _tracking = false;
    RefPtr<Menu> keep(this);  // the item's callback may remove the menu
    // Out of the field before any callback runs, so one that disables or cancels the menu finds no
    // press to undo. The local reference holds the item through activate().
    RefPtr<MenuItem> item = std::move(_selectedItem);
    if (item) {
        item->unselected();
        if (_enabled) {
            item->activate();
        }
    }
}

void Menu::onTouchCancelled(Touch* /*touch*/) {
    _tracking = false;
    if (RefPtr<MenuItem> item = std::move(_selectedItem)) {
        item->unselected();
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Starts at minus one padding because the loop adds one per child, one more than there are
    // gaps. Two items 100 wide with padding 10 give 210: the row runs from -105 to 105, with
    // positions -55 and 55.
    float width = -padding;
    for (const auto& child : getChildren()) {
        width += child->getContentSize().width * child->getScaleX() + padding;
    }
    float x = -width / 2.f;
    for (const auto& child : getChildren()) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w / 2.f, 0.f);
        x += w + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    float height = -padding;
    for (const auto& child : getChildren()) {
        height += child->getContentSize().height * child->getScaleY() + padding;
    }
    // The first child goes on top and y runs downwards. Heights 40 and 20 with padding 10 give 70,
    // so y starts at 35 and the positions are 15 and -25.
    float y = height / 2.f;
    for (const auto& child : getChildren()) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(0.f, y - h / 2.f);
        y -= h + padding;
    }
}

}  // namespace eng
