// The engine demo, the program's game side until the game exists: a winter backdrop, shapes from a
// sheet moving with eased actions, a particle burst and a button that reacts to touches.
#include <memory>

#include "DemoArt.h"
#include "PlatformWindow.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace demo {

namespace {

using namespace eng;

// A rectangle of the node's content size with one colour per corner (bottom-left, bottom-right,
// top-left, top-right).
class Gradient : public Node {
public:
    static RefPtr<Gradient> create(const Size& size, Color4B bottom, Color4B top) {
        RefPtr<Gradient> g(new Gradient());
        g->init();
        g->setContentSize(size);
        g->_colors[0] = g->_colors[1] = bottom;
        g->_colors[2] = g->_colors[3] = top;
        return g;
    }
    void draw(RenderQueue& queue, const AffineTransform& world, uint8_t opacity, const Color3B& color) override {
        const Size& s = getContentSize();
        const Vec2 corners[4] = {{0, 0}, {s.width, 0}, {0, s.height}, {s.width, s.height}};
        Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            Vec2 p = world.apply(corners[i]);
            v[i].x = p.x;
            v[i].y = p.y;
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

// One cell of the demo sheet, drawn with the node's whole transform.
class Shape : public Node {
public:
    static RefPtr<Shape> create(Cell cell) {
        RefPtr<Shape> s(new Shape());
        s->init();
        s->_cell = cell;
        s->setContentSize(Size(128, 128));
        s->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        return s;
    }
    void draw(RenderQueue& queue, const AffineTransform& world, uint8_t opacity, const Color3B& color) override {
        auto tex = sheetTexture();
        Rect r = cellRect(_cell);
        float u0 = r.getMinX() / 256.f, u1 = r.getMaxX() / 256.f;
        float v0 = r.getMinY() / 256.f, v1 = r.getMaxY() / 256.f;
        const Vec2 corners[4] = {{0, 0}, {128, 0}, {0, 128}, {128, 128}};
        const float uv[4][2] = {{u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}};
        Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            Vec2 p = world.apply(corners[i]);
            v[i] = {p.x, p.y, color.r, color.g, color.b, opacity, uv[i][0], uv[i][1]};
        }
        queue.submitQuads(tex.get(), BlendMode::Normal, v, 1);
    }

private:
    Cell _cell = Cell::Ball;
};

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
        addChild(Gradient::create(visible, {0x45, 0x7B, 0x9D, 255}, {0x1D, 0x35, 0x57, 255}), -2);
        addChild(Gradient::create(Size(visible.width, 260), {0xDD, 0xE7, 0xF0, 255}, {0xF8, 0xF9, 0xFA, 255}), -1);
        const Cell cells[4] = {Cell::Ball, Cell::Star, Cell::Gift, Cell::Flake};
        for (int i = 0; i < 4; ++i) {
            auto shape = Shape::create(cells[i]);
            shape->setPosition(visible.width * (0.2f + 0.2f * static_cast<float>(i)), 700.f);
            shape->setRotation(static_cast<float>(i) * 15.f);
            shape->setScale(1.f + 0.1f * static_cast<float>(i));
            addChild(shape);
        }
        return true;
    }
};

class DemoApp : public ApplicationDelegate {
public:
    bool applicationDidFinishLaunching() override {
        Director* d = Director::getInstance();
        d->setAnimationInterval(1.0 / 60.0);
        auto scene = DemoScene::create();
        if (!scene) {
            return false;
        }
        d->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
};

}  // namespace

}  // namespace demo

std::unique_ptr<eng::ApplicationDelegate> eng::createApplicationDelegate() { return std::make_unique<demo::DemoApp>(); }
