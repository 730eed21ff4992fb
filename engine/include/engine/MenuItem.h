// Items of a Menu. An item shows itself selected while a finger is on it and runs its callback
// (with itself as the sender) when activated; a disabled item does neither.
#pragma once

#include <functional>
#include <vector>

#include "engine/Node.h"

namespace eng {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    // Runs the callback if the item is enabled.
    virtual void activate();
    // A finger is now on the item.
    virtual void selected() { _selected = true; }
    // The finger left the item or lifted.
    virtual void unselected() { _selected = false; }
    bool isSelected() const { return _selected; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // Replaces the callback (an empty one makes the item silent).
    void setCallback(Callback callback) { _callback = std::move(callback); }
    // The item's area in its parent's space (its bounding box).
    Rect rect() const { return getBoundingBox(); }

protected:
    MenuItem() = default;
    bool initWithCallback(Callback callback);

    Callback _callback;
    bool _selected = false;
    bool _enabled = true;
};

// An item made of image nodes: the normal one, and optionally one shown while selected and one shown
// while disabled (the normal one stands in for a missing one). The item's size is the normal image's.
class MenuItemSprite : public MenuItem {
public:
    // An item of the given images; empty without a normal image.
    static RefPtr<MenuItemSprite> create(RefPtr<Node> normal, RefPtr<Node> selected,
                                         RefPtr<Node> disabled = nullptr, Callback callback = nullptr);
    static RefPtr<MenuItemSprite> create(RefPtr<Node> normal, RefPtr<Node> selected, Callback callback) {
        return create(std::move(normal), std::move(selected), nullptr, std::move(callback));
    }

    Node* getNormalImage() const { return _normal.get(); }
    Node* getSelectedImage() const { return _selectedImage.get(); }
    Node* getDisabledImage() const { return _disabled.get(); }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;

private:
    void showImages();

    RefPtr<Node> _normal;
    RefPtr<Node> _selectedImage;
    RefPtr<Node> _disabled;
};

// An item that cycles through sub-items: activating it advances the selected index (wrapping), then
// runs its callback. Only the selected sub-item is shown; the toggle's size is that sub-item's.
class MenuItemToggle : public MenuItem {
public:
    // A toggle of the sub-items (index 0 selected); empty without sub-items.
    static RefPtr<MenuItemToggle> createWithCallback(Callback callback, std::vector<RefPtr<MenuItem>> items);

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    // Shows sub-item `index` (an index out of range is refused); runs no callback.
    void setSelectedIndex(unsigned index);
    unsigned getSelectedIndex() const { return _selectedIndex; }
    MenuItem* getSelectedItem() const;
    const std::vector<RefPtr<MenuItem>>& getSubItems() const { return _subItems; }

protected:
    MenuItemToggle() = default;

private:
    std::vector<RefPtr<MenuItem>> _subItems;
    unsigned _selectedIndex = 0;
};

}  // namespace eng
