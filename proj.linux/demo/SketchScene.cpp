// The demo drawn in code, shown when the game's art was not built: a winter backdrop, shapes from a
// sheet moving with eased actions, a particle burst and a button that reacts to touches.
#include "SketchScene.h"

#include <utility>
#include <vector>

#include "DemoArt.h"
#include "engine/ActionEase.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/ParticleSystem.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"

namespace demo {

namespace {

using namespace eng;

// A rectangle of the node's content size with one colour per corner (bottom-left, bottom-right,
// top-left, top-right).
class Gradient : public Node {
public:
    // Fills the colours in the corner order that draw uses: entries 0 and 1 are the bottom edge, 2
    // and 3 the top.
    static RefPtr<Gradient> create(const Size& size, Color4B bottom, Color4B top) {
        RefPtr<Gradient> g(new Gradient());
        g->init();
        g->setContentSize(size);
        g->_colors[0] = g->_colors[1] = bottom;
        g->_colors[2] = g->_colors[3] = top;
        return g;
    }
    // Submits one quad whose corners go through `world`, so the gradient follows its node's moves
    // and scale. The node's tint and opacity are multiplied into each corner.
    void draw(RenderQueue& queue, const AffineTransform& world, uint8_t opacity, const Color3B& color) override {
        const Size& s = getContentSize();
        const Vec2 corners[4] = {{0, 0}, {s.width, 0}, {0, s.height}, {s.width, s.height}};
        Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            Vec2 p = world.apply(corners[i]);
            v[i].x = p.x;
            v[i].y = p.y;
            // The product is worked out as int and divided before the narrowing, so 255 * 255 does
            // not overflow: 200 tinted by 128 gives 25600 / 255 = 100.
            v[i].r = static_cast<uint8_t>(_colors[i].r * color.r / 255);
            v[i].g = static_cast<uint8_t>(_colors[i].g * color.g / 255);
            v[i].b = static_cast<uint8_t>(_colors[i].b * color.b / 255);
            v[i].a = static_cast<uint8_t>(_colors[i].a * opacity / 255);
        }
        queue.submitQuads(nullptr, BlendMode::Normal, v, 1);
    }

private:
    Color4B _colors[4];
};

// Frames of the demo sheet in the sprite-frame cache, named "ball", "star", "gift", "flake".
void addDemoFrames() {
    // Lasts for the whole run, so building the scene again does not add the frames twice.
    static bool added = false;
    if (added) {
        return;
    }
    added = true;
    auto* cache = SpriteFrameCache::getInstance();
    const std::pair<Cell, const char*> names[] = {
        {Cell::Ball, "ball"}, {Cell::Star, "star"}, {Cell::Gift, "gift"}, {Cell::Flake, "flake"}};
    for (const auto& [cell, name] : names) {
        // sheetTexture makes its texture once, so the four frames share it.
        cache->addSpriteFrame(SpriteFrame::create(sheetTexture(), cellRect(cell)), name);
    }
}

// init builds the whole picture and leaves it to looping actions; after that only a press of the
// button adds anything.
class DemoScene : public Scene {
public:
    static RefPtr<DemoScene> create() {
        RefPtr<DemoScene> s(new DemoScene());
        return s->init() ? s : nullptr;
    }
    bool init() override {
        if (!Scene::init()) {
            return false;
        }
        setName("DemoScene");
        Size visible = Director::getInstance()->getVisibleSize();
        // Negative orders keep both gradients behind the snow at 0 and the shapes at 2; the second
        // is a pale strip 260 points high along the bottom.
        addChild(Gradient::create(visible, {0x45, 0x7B, 0x9D, 255}, {0x1D, 0x35, 0x57, 255}), -2);
        addChild(Gradient::create(Size(visible.width, 260), {0xDD, 0xE7, 0xF0, 255}, {0xF8, 0xF9, 0xFA, 255}), -1);
        // Must come before the sprites below, which find their frames by name in the cache.
        addDemoFrames();
        auto snow = ParticleSystem::createSnow(300);
        if (snow) {
            snow->setTexture(dotTexture());
            // Placed before the warm-up, so the flakes born during it start from here.
            snow->setPosition(visible.width / 2, visible.height + 10.f);
            snow->setContentSize(Size(visible.width, 0));
            for (int i = 0; i < 600; ++i) {
                snow->update(0.1f);  // warm up: the sky is already full of flakes
            }
            addChild(snow, 0);
        }
        const char* frames[4] = {"ball", "star", "gift", "flake"};
        for (int i = 0; i < 4; ++i) {
            auto shape = Sprite::createWithSpriteFrameName(frames[i]);
            // A missing frame fails init, and create then returns null.
            if (!shape) {
                return false;
            }
            // Shares of 0.2, 0.4, 0.6 and 0.8: on a 1000-point screen the shapes stand at 200,
            // 400, 600 and 800.
            float x = visible.width * (0.2f + 0.2f * static_cast<float>(i));
            shape->setPosition(x, 760.f);
            shape->setScale(0.9f + 0.1f * static_cast<float>(i));
            addChild(shape, 2);
            // Filled in the order of `frames`; the indices below rely on it: 0 ball, 1 star, 2
            // gift, 3 flake.
            _shapes.push_back(shape.get());
        }
        // Each shape shows one family of easings.
        float pace = 0.7f;
        // Up 120 and down 120 cancel out, so the loop does not wander. One round takes twice
        // `pace` plus 0.1 s, that is 1.5, 1.8, 2.1 and 2.4 s, so the shapes fall out of step.
        for (Sprite* s : _shapes) {
            s->runAction(RepeatForever::create(Sequence::create({
                EaseSineInOut::create(MoveBy::create(pace, Vec2(0, 120))),
                EaseBounceOut::create(MoveBy::create(pace + 0.1f, Vec2(0, -120))),
            })));
            pace += 0.15f;
        }
        // A fifth of a turn each round, so five rounds bring the star back to its first angle.
        _shapes[1]->runAction(RepeatForever::create(EaseElasticOut::create(RotateBy::create(1.5f, 72.f), 0.4f)));
        // The gift starts at 0.9 + 0.2 = 1.1, the scale each round ends on, so the loop has no
        // jump.
        _shapes[2]->runAction(RepeatForever::create(Sequence::create({
            EaseInOut::create(ScaleTo::create(0.7f, 1.35f), 2.f), EaseInOut::create(ScaleTo::create(0.7f, 1.1f), 2.f)})));
        _shapes[3]->runAction(RepeatForever::create(RotateBy::create(4.f, 360.f)));
        // Ends on white, which is no tint, so each round starts from the plain ball.
        _shapes[0]->runAction(RepeatForever::create(Sequence::create({
            TintTo::create(1.f, Color3B(255, 209, 102)), TintTo::create(1.f, Color3B::WHITE)})));

        // The button: a gift that grows while pressed.
        auto normal = Sprite::createWithSpriteFrameName("gift");
        auto selected = Sprite::createWithSpriteFrameName("gift");
        selected->setScale(1.15f);
        selected->setColor(Color3B(255, 230, 160));
        auto button = MenuItemSprite::create(normal, selected, [this](Ref*) { pressed(); });
        auto menu = Menu::createWithItem(button);
        // With the menu at the origin, the button's position reads as a point of the scene.
        menu->setPosition(Vec2::ZERO);
        button->setPosition(visible.width / 2, 200.f);
        button->setScale(1.4f);
        addChild(menu, 3);
        return true;
    }

private:
    void pressed() {
        ++_presses;
        log("demo: button pressed (%d)", _presses);
        // A burst of sparks over the button, gone when its last spark has faded.
        ParticleSystem::Settings burst = ParticleSystem::fireworksSettings(150);
        burst.duration = 0.15f;
        // At this rate 150 sparks take 0.075 s, within the 0.15 s duration, so they burst out
        // nearly at once.
        burst.emissionRate = 2000.f;
        burst.life = 1.2f;
        burst.lifeVar = 0.4f;
        burst.speed = 320.f;
        burst.speedVar = 80.f;
        burst.angleVar = 60.f;
        burst.gravity = Vec2(0, -400);
        burst.startSize = 22.f;
        burst.endSize = 6.f;
        burst.startColor = Color4F(1.f, 0.82f, 0.4f, 0.8f);
        burst.startColorVar = Color4F(0.f, 0.2f, 0.3f, 0.f);
        // Alpha runs down to 0, so a spark fades instead of vanishing.
        burst.endColor = Color4F(0.9f, 0.2f, 0.3f, 0.f);
        burst.blend = BlendMode::Additive;
        // Each press adds a new system; without this the spent ones would pile up as children.
        burst.autoRemoveOnFinish = true;
        if (auto sparks = ParticleSystem::create(burst)) {
            sparks->setTexture(dotTexture());
            // 60 points above the button's centre at 200.
            sparks->setPosition(Director::getInstance()->getVisibleSize().width / 2, 260.f);
            addChild(sparks, 4);
        }
        for (Sprite* s : _shapes) {
            s->runAction(EaseElasticOut::create(ScaleBy::create(0.6f, 1.1f)));
        }
    }

    std::vector<Sprite*> _shapes;  // owned as children
    int _presses = 0;
};

}  // namespace

eng::RefPtr<eng::Scene> createSketchScene() { return DemoScene::create(); }

}  // namespace demo
