/*
 * Exercises menus from the finger's side: tests queue touches at screen points, tick the Director
 * by one frame, then check which items look selected and which callbacks ran. The fixture's
 * helpers build items whose callbacks append a name to `pressed`, and place their menu on the
 * stage with its origin at the bottom-left corner. Queued touches have no effect until the next
 * frame, so each check follows a frame() call. Drawing and alignment are checked without touches,
 * by visiting a menu directly with a queue that counts quads.
 */
#include <gtest/gtest.h>

#include "StageTest.h"

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/InputQueue.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"

using namespace eng;

namespace {

// Counts the quads drawn and keeps the opacity of the last one.
class CountingQueue : public RenderQueue {
public:
    void submitQuads(const Texture2D*, BlendMode, const Vertex* v, int count) override {
        quads += count;
        // Samples the first vertex of the newest batch, so each call overwrites what an earlier
        // one left.
        lastAlpha = v[0].a;
    }
    int quads = 0;
    uint8_t lastAlpha = 0;
};

class Menus : public StageTest {
protected:
    InputQueue* input() { return Director::getInstance()->getInputQueue(); }
    // One step delivers everything queued since the last one, in order, so a down and an up pushed
    // together make a complete tap within a single frame.
    void frame() { Director::getInstance()->tick(1.f / 60); }
    // A flat white layer is enough of an image here, because the tests depend on its size and on
    // whether it is visible.
    static RefPtr<Node> image(float w = 100, float h = 50) {
        return LayerColor::create(Color4B(255, 255, 255, 255), w, h);
    }
    // A 100 x 50 item whose callback logs `name`.
    RefPtr<MenuItemSprite> item(const std::string& name) {
        // Each state gets a node of its own, since a node can have just one parent. The callback
        // copies `name`, as it runs long after this call has returned, and it writes into the
        // fixture, which must still exist then.
        return MenuItemSprite::create(image(), image(), image(),
                                      [this, name](Ref*) { pressed.push_back(name); });
    }
    // A menu at the bottom-left corner, so item positions are screen points.
    RefPtr<Menu> menuOf(std::vector<RefPtr<MenuItem>> items) {
        auto m = Menu::create(std::move(items));
        // Menu::create places the menu at the centre of the visible area, (480, 640) here. Without
        // this line the items' positions would be offsets from there and the touch points below
        // would miss them.
        m->setPosition(0, 0);
        scene->addChild(m);
        return m;
    }

    std::vector<std::string> pressed;
};

TEST_F(Menus, ATapActivatesTheItemUnderTheFingerWhenItLifts) {
    auto a = item("a");
    a->setPosition(100, 100);  // covers 50..150 x 75..125
    auto m = menuOf({a});

    input()->pushDown({60, 80});
    frame();
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(a->getSelectedImage()->isVisible());
    EXPECT_FALSE(a->getNormalImage()->isVisible());
    EXPECT_TRUE(pressed.empty());

    input()->pushMove({300, 300});  // off the item: it shows normal again
    frame();
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(a->getNormalImage()->isVisible());
    // Just inside the item's top-right corner at (150, 125). The touch still belongs to the menu
    // after leaving the item, so coming back selects it again without a new down.
    input()->pushMove({149, 124});  // back on
    frame();
    EXPECT_TRUE(a->isSelected());
    input()->pushUp({149, 124});
    frame();
    EXPECT_EQ(pressed, std::vector<std::string>{"a"});
    EXPECT_FALSE(a->isSelected());

    // Lifting off the item activates nothing.
    input()->pushDown({100, 100});
    input()->pushUp({400, 400});
    frame();
    // Still the one press from the first tap. The up carries its own position and no move was
    // queued before it, so the lifting point itself decides.
    EXPECT_EQ(pressed.size(), 1u);
}

TEST_F(Menus, MovingOntoAnotherItemSelectsThatOne) {
    auto a = item("a");
    auto b = item("b");
    a->setPosition(100, 100);
    b->setPosition(300, 100);
    menuOf({a, b});
    input()->pushDown({100, 100});
    // The menu, not the item, holds the touch: sliding from a to b moves the selection, and the
    // lift then activates b although the touch began on a.
    input()->pushMove({300, 100});
    frame();
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    input()->pushUp({300, 100});
    frame();
    EXPECT_EQ(pressed, std::vector<std::string>{"b"});
}

TEST_F(Menus, ClaimsOnlyTouchesThatBeginOnAnEnabledVisibleItem) {
    auto a = item("a");
    a->setPosition(100, 100);
    auto m = menuOf({a});
    int behind = 0;
    auto l = EventListenerTouchOneByOne::create();
    // Counts the touch and then returns false through the comma operator, so this listener
    // observes what gets past the menu without claiming it.
    l->onTouchBegan = [&](Touch*, Event*) { return ++behind, false; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    // Down and up go into the same frame, so no finger is left on the screen when the next case
    // starts.
    auto tapAt = [&](Vec2 p) {
        input()->pushDown(p);
        input()->pushUp(p);
        frame();
    };

    // The item covers 50..150 x 75..125. The point (150, 125) counts as a hit, so the edges belong
    // to the item, while x = 151 is already outside.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        Vec2 at;
        bool claimed;
    } cases[] = {
        {"on the item", [] {}, {100, 100}, true},
        {"on its top-right edge", [] {}, {150, 125}, true},
        {"beside it", [] {}, {151, 100}, false},
        {"item disabled", [&] { a->setEnabled(false); }, {100, 100}, false},
        {"item hidden", [&] { a->setVisible(false); }, {100, 100}, false},
        {"menu disabled", [&] { m->setEnabled(false); }, {100, 100}, false},
        {"menu hidden", [&] { m->setVisible(false); }, {100, 100}, false},
        {"menu's parent hidden", [&] { scene->setVisible(false); }, {100, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case switches off at most one thing. Everything is switched on again first, or a
        // case would also fail to claim its touch because of the case before it.
        a->setEnabled(true);
        a->setVisible(true);
        m->setEnabled(true);
        m->setVisible(true);
        scene->setVisible(true);
        c.setUp();
        pressed.clear();
        behind = 0;
        tapAt(c.at);
        EXPECT_EQ(pressed.size(), c.claimed ? 1u : 0u);
        EXPECT_EQ(behind, c.claimed ? 0 : 1);  // a claimed touch is swallowed
    }
    // A disabled item shows its disabled image.
    a->setEnabled(false);
    EXPECT_TRUE(a->getDisabledImage()->isVisible());
    EXPECT_FALSE(a->getNormalImage()->isVisible());
}

TEST_F(Menus, TheItemDrawnOnTopGetsTheTapAndScaleCountsInTheHitArea) {
    auto low = item("low");
    auto high = item("high");
    low->setPosition(100, 100);
    high->setPosition(120, 100);
    high->setScale(2.f);  // covers 20..220 x 50..150
    menuOf({high, low});
    // `high` was listed first and would draw below `low` at equal z, so it is this z-order that
    // puts it on top.
    high->setLocalZOrder(1);
    input()->pushDown({110, 100});
    input()->pushUp({110, 100});
    // Inside `high` only because of its scale: unscaled it would cover 70..170 x 75..125. The
    // earlier tap at (110, 100) lies on both items and tests the order instead.
    input()->pushDown({210, 145});
    input()->pushUp({210, 145});
    frame();
    EXPECT_EQ(pressed, (std::vector<std::string>{"high", "high"}));
}

TEST_F(Menus, ACallbackMayRemoveTheMenu) {
    RefPtr<Menu> m;
    RefPtr<MenuItemSprite> a;
    // The lambda captures by reference because `a` is assigned only after create returns. It runs
    // while the menu is still handling the touch, and clearing `m` gives up the test's own hold on
    // that menu; `a` stays held, so the sender can be compared.
    a = MenuItemSprite::create(image(), image(), [&](Ref* sender) {
        pressed.push_back(sender == a.get() ? "sender ok" : "wrong sender");
        m->removeFromParent();
        m = nullptr;
    });
    a->setPosition(100, 100);
    m = menuOf({a});
    input()->pushDown({100, 100});
    input()->pushUp({100, 100});
    frame();
    EXPECT_EQ(pressed, std::vector<std::string>{"sender ok"});
    // With the menu gone its touch listener must be gone too, or later touches would reach a menu
    // that no longer exists.
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getListenerCount(), 0u);
}

TEST_F(Menus, ToggleAdvancesItsIndexBeforeTheCallback) {
    auto on = MenuItemSprite::create(image(80, 40), image(80, 40));
    auto off = MenuItemSprite::create(image(60, 30), image(60, 30));
    std::vector<unsigned> seen;
    RefPtr<MenuItemToggle> toggle;
    toggle = MenuItemToggle::createWithCallback(
        [&](Ref* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); },
        {on, off});
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    // The size comes from the first sub-item, 80 x 40, before any tap.
    EXPECT_EQ(toggle->getContentSize(), Size(80, 40));
    toggle->setPosition(200, 200);
    menuOf({toggle});

    // Three whole taps wait for one frame. They are handled one after another, and the index wraps
    // round over two sub-items: 0 to 1, to 0, to 1.
    for (int i = 0; i < 3; ++i) {
        input()->pushDown({200, 200});
        input()->pushUp({200, 200});
    }
    frame();
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 0, 1}));
    // Only the selected sub-item is shown, and the toggle takes its size.
    EXPECT_EQ(toggle->getSelectedItem(), off.get());
    EXPECT_EQ(off->getParent(), toggle.get());
    // The sub-item not in use is detached, not just hidden, so it has no parent until its turn
    // comes.
    EXPECT_EQ(on->getParent(), nullptr);
    EXPECT_EQ(toggle->getContentSize(), Size(60, 30));

    toggle->setSelectedIndex(0);
    // With two sub-items the valid indices are 0 and 1. A larger one leaves the current index as
    // it was instead of wrapping round.
    toggle->setSelectedIndex(7);  // refused
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(seen.size(), 3u);  // setting the index runs no callback

    // While selected, the current sub-item shows selected too.
    input()->pushDown({200, 200});
    frame();
    EXPECT_TRUE(on->isSelected());
    // A cancel ends the touch like a lift does, taking the selection away, but it activates
    // nothing: `seen` stays at three entries.
    input()->pushCancel({200, 200});
    frame();
    EXPECT_FALSE(on->isSelected());
    EXPECT_EQ(seen.size(), 3u);

    // A toggle needs at least one sub-item and a sprite item needs a normal image. Without them
    // create returns null, so callers have to check the result.
    EXPECT_EQ(MenuItemToggle::createWithCallback(nullptr, {}), nullptr);
    EXPECT_EQ(MenuItemSprite::create(nullptr, image()), nullptr);
}

TEST_F(Menus, OpacityCascadesToTheItemsAndAlignmentCentresThem) {
    auto a = item("a");
    auto b = item("b");
    b->setScale(0.5f);
    auto m = Menu::create({a, b});
    EXPECT_EQ(m->getPosition(), Vec2(480, 640));  // the centre of the visible area
    // The row runs from -70 to 70. a fills -70..30, so its centre is -20; b starts 10 earlier, at
    // 20, and being 50 wide at half scale has its centre at 45.
    m->alignItemsHorizontallyWithPadding(-10);
    // Widths 100 and 50 overlapping by 10: 140 wide, centred on the menu's origin.
    EXPECT_EQ(a->getPosition(), Vec2(-20, 0));
    EXPECT_EQ(b->getPosition(), Vec2(45, 0));
    // Heights 50 and 25 add up to 75, placed from 37.5 downwards: a is centred at 37.5 - 25 =
    // 12.5, and b at -12.5 - 12.5 = -25.
    m->alignItemsVerticallyWithPadding(0);
    EXPECT_EQ(a->getPosition(), Vec2(0, 12.5f));
    EXPECT_EQ(b->getPosition(), Vec2(0, -25));

    // A fully transparent menu still submits its quads, which is what lets the test read an alpha
    // of 0 from them.
    m->setOpacity(0);
    CountingQueue q;
    m->visit(q, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    EXPECT_EQ(q.quads, 2);  // one image of each item
    EXPECT_EQ(q.lastAlpha, 0);
    m->setOpacity(128);
    // The same queue is used again: its quad count goes on growing, but lastAlpha is overwritten
    // by this visit.
    m->visit(q, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    EXPECT_EQ(q.lastAlpha, 128);
}

}  // namespace
