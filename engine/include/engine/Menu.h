// A node that dispatches taps to its MenuItem children (other children are drawn but never tapped). It claims
// a touch that begins on an enabled, visible item (the one drawn on top), shows that item selected while the
// finger is on it (moving onto another item selects that one instead), and activates the item under the
// finger when it lifts. A disabled or hidden menu claims nothing. The menu's origin is its position, so items
// placed at (0, 0) sit there; it cascades its opacity to its items. Its listener swallows what it claims and
// follows scene-graph order.
#pragma once

#include <vector>

#include "engine/EventListenerTouch.h"
#include "engine/MenuItem.h"
#include "engine/Node.h"

namespace eng {

class Menu : public Node {
public:
    // A menu holding `items` (added in order), placed at the centre of the visible area.
    static RefPtr<Menu> create(std::vector<RefPtr<MenuItem>> items = {});
    static RefPtr<Menu> createWithItem(RefPtr<MenuItem> item) { return create({std::move(item)}); }
    ~Menu() override;
    bool init() override;
    // Leaving the stage drops the touch under way (its lift will not reach the menu).
    void onExit() override;

    // A disabled menu ignores touches (the item under a finger is unselected).
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // Lines the items up left to right, centred on the menu's origin, `padding` apart.
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5.f); }
    // Lines the items up top to bottom, centred on the menu's origin, `padding` apart.
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5.f); }
    // The item the finger is on now, or nullptr.
    MenuItem* getSelectedItem() const { return _selectedItem.get(); }

protected:
    Menu() = default;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);
    MenuItem* itemForTouch(const Touch* touch) const;
    bool isShown() const;

    RefPtr<EventListenerTouchOneByOne> _listener;
    RefPtr<MenuItem> _selectedItem;
    bool _tracking = false;
    bool _enabled = true;
};

}  // namespace eng
