// Scene 1 of the tour: the first step of the balloon toy, read from its configuration. The base
// rides in on the belt, its parts fade in around it, and a child drags them onto it. A finished toy
// rides off as a fresh one rides in.
#include <algorithm>
#include <string>
#include <vector>

#include "DemoAssets.h"
#include "Scenes.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouch.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Touch.h"
#include "engine/Transition.h"

namespace demo {

namespace {

using namespace eng;

// Builds both the configuration's path and the frame names, so another toy needs a file and frames
// that follow the same pattern.
constexpr const char* kToy = "balloon";
// The belt and the cogs both run for this long, so they stop together.
constexpr float kLap = 3.f;                    // seconds the belt takes for one width
// A belt 100 points high has its centre at 11, so its lowest 39 points lie below the background's
// edge.
constexpr float kConveyorY = 0.11f;            // the belt's centre, in its own heights above the bottom
// For a belt 200 points high this lowers each configured point by 63.
constexpr float kConfigYOffset = -0.315f;      // configured heights move by this share of the belt's
constexpr int kPartZ = 5;
// Above the loose parts, Santa at 6 and the sparkles at 15, so a dragged part is not hidden behind
// them.
constexpr int kHeldZ = 20;

// One entry serves toy after toy: readStep fills in the fixed values once, and layOutParts gives
// it a new sprite and clears `placed` for each toy. Its points are in background space.
struct Part {
    Sprite* sprite = nullptr;  // child of the background while loose
    // Picks the part's picture through frameName; two parts may share a number.
    int number = 0;
    Vec2 home;
    int area = -1;     // the area it belongs in, -1 for none
    Vec2 target;       // its landing point in that area
    bool placed = false;
};

// Where a drop counts, in background space like the parts' positions.
struct Area {
    Rect rect;
};

// Runs a cycle: startToy brings a base in, layOutParts lays the parts around it, the touch
// handlers move them, landed fixes each to the base, and toyDone calls startToy again. `_locked`
// keeps new touches out while the belt runs, while the parts fade in and after the toy is
// finished.
class WorkshopScene : public Scene {
public:
    static RefPtr<WorkshopScene> create() {
        RefPtr<WorkshopScene> s(new WorkshopScene());
        return s->init() ? s : nullptr;
    }

    bool init() override {
        if (!Scene::init()) {
            return false;
        }
        setName("DemoWorkshop");
        Size visible = Director::getInstance()->getVisibleSize();
        auto background = frameSprite("background.png");
        _background = background.get();
        _background->setPosition(visible.width / 2, visible.height / 2);
        addChild(background, 0);
        // Must run before readStep, because configPoint needs the height offset set here; both
        // need `_background`.
        addConveyor();
        addSanta();
        // Without a usable first step init fails, so createWorkshopScene returns null.
        if (!readStep()) {
            return false;
        }

        auto back = frameButton("back1.png", "back2.png", [] {
            log("demo: back pressed");
            Director::getInstance()->replaceScene(TransitionCrossFade::create(0.3f, createHomeScene()));
        });
        back->setPosition(back->getContentSize().width * 0.75f, visible.height * 0.95f);
        auto menu = Menu::createWithItem(back);
        menu->setPosition(Vec2::ZERO);
        addChild(menu, 10);

        if (auto snow = fallingSnow(visible.width, Vec2(visible.width / 2, visible.height + 20.f))) {
            addChild(snow, 8);
        }

        auto listener = EventListenerTouchOneByOne::create();
        // A touch that picks up a part goes no further; one that touchBegan refuses passes on to
        // other listeners.
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](Touch* t, Event*) { return touchBegan(t); };
        listener->onTouchMoved = [this](Touch* t, Event*) { touchMoved(t); };
        listener->onTouchEnded = [this](Touch* t, Event*) { touchEnded(t); };
        // A cancelled touch counts as a drop, so the part does not stay enlarged and on top with
        // no finger on it.
        listener->onTouchCancelled = [this](Touch* t, Event*) { touchEnded(t); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

        // No toy stands there yet, so nothing rides off on the first lap.
        startToy(nullptr);
        return true;
    }

private:
    // The belt: a second copy of the frame one width to the right, and a third over the frame itself,
    // so moving it left by one width and jumping back shows the same picture.
    void addConveyor() {
        auto conveyor = frameSprite("conveyor_belt.png");
        _conveyor = conveyor.get();
        Size c = _conveyor->getContentSize();
        _conveyor->setPosition(_background->getContentSize().width / 2, c.height * kConveyorY);
        _background->addChild(conveyor, 1);
        auto belt = frameSprite("conveyor_belt.png");
        _belt = belt.get();
        // For a frame 1000 wide the belt's centre is at 1500, so its left edge is at 1000. The
        // copy, at -500 from that edge, is centred at 500, right over the frame.
        _belt->setPosition(1.5f * c.width, c.height / 2);
        _conveyor->addChild(belt, 0);
        auto copy = frameSprite("conveyor_belt.png");
        copy->setPosition(-0.5f * c.width, c.height / 2);
        _belt->addChild(copy);
        // For each cog: x and y as shares of the belt's size, then the starting angle.
        const float cogs[4][3] = {{0.14f, 0.225f, 0.f}, {0.39f, 0.14f, 17.5f}, {0.64f, 0.225f, 25.f}, {0.89f, 0.14f, 32.5f}};
        for (const auto& cog : cogs) {
            auto sprite = frameSprite("cog.png");
            sprite->setPosition(cog[0] * c.width, cog[1] * c.height);
            sprite->setRotation(cog[2]);
            _conveyor->addChild(sprite, 1);
            // The order counts: startToy turns cogs with even and odd places in opposite
            // directions.
            _cogs.push_back(sprite.get());
        }
        _configYOffset = c.height * kConfigYOffset;
    }

    void addSanta() {
        auto santa = frameSprite("santa_builder.png");
        _santa = santa.get();
        Size s = _santa->getContentSize();
        _santa->setScale(0.42f);
        // Beside the toy, inside the visible part of the background on narrow screens too.
        float bgWidth = _background->getContentSize().width;
        // The background is centred, so a narrow screen cuts off both sides equally: 1400 on a
        // 1000-point screen hides 200 on the left. On a wider screen the difference is negative
        // and becomes 0.
        float left = std::max(0.f, (bgWidth - Director::getInstance()->getVisibleSize().width) / 2);
        // At scale 0.42 half of Santa's width is 0.21 of the full one, so 0.24 leaves a gap of
        // 0.03 at the left edge.
        _santa->setPosition(left + 0.24f * s.width, 0.2f * s.height);
        _background->addChild(santa, 6);
        const char* arms[2] = {"santa_builder-arm1.png", "santa_builder-arm2.png"};
        // Each pivot is both the arm's anchor and its place on the body, so the arm turns about
        // that point and the point stays fixed on the body.
        const Vec2 pivots[2] = {{0.504f, 0.56f}, {0.57f, 0.501f}};
        for (int i = 0; i < 2; ++i) {
            auto arm = frameSprite(arms[i]);
            arm->setAnchorPoint(pivots[i]);
            arm->setPosition(pivots[i].x * s.width, pivots[i].y * s.height);
            _santa->addChild(arm, -1);
            float turn = i == 0 ? -8.f : 8.f;
            // The pauses of 0.5 and 0.9 s give rounds of 1.9 and 2.3 s, so the arms do not move in
            // step. Each turn is undone by its opposite, so the angle does not creep.
            arm->runAction(RepeatForever::create(Sequence::create({
                DelayTime::create(0.5f + 0.4f * static_cast<float>(i)),
                EaseElasticInOut::create(Sequence::create({RotateBy::create(0.7f, turn), RotateBy::create(0.7f, -turn)}), 1.2f),
            })));
        }
        auto eyes = frameSprite("santa_builder-eyes.png");
        eyes->setPosition(s.width / 2, s.height / 2);
        _santa->addChild(eyes);
        auto blink = Animation::create(0.2f);
        blink->addSpriteFrameWithName("santa_builder-blink.png");
        // Brings the open eyes back after the 0.2 s blink.
        blink->setRestoreOriginalFrame(true);
        eyes->runAction(RepeatForever::create(Sequence::create({DelayTime::create(2.4f), Animate::create(blink)})));
        auto hat = frameSprite("santa_builder-hat.png");
        hat->setPosition(s.width * 0.625f, s.height * 0.8974359f);
        hat->setRotation(10.f);
        _hat = hat.get();
        _santa->addChild(hat);
    }

    // Turns configured shares into a background point; a missing coordinate counts as 0. On a 1000
    // x 800 background with a 200-point belt, x 0.5 and y 0.6 give 500 and 480 - 63 = 417.
    Vec2 configPoint(const Value& v) const {
        const ValueMap& m = v.asValueMap();
        const Size& bg = _background->getContentSize();
        auto num = [&m](const char* key) {
            auto it = m.find(key);
            return it == m.end() ? 0.0 : it->second.asDouble();
        };
        return Vec2(static_cast<float>(num("x") * bg.width), static_cast<float>(num("y") * bg.height + _configYOffset));
    }

    // Step one of the toy: where the base stands, where the parts lie and where they land.
    bool readStep() {
        const std::string file = std::string("game_config/game_") + kToy + ".plist";
        // The references taken below point into `root`, so it must live until the end; what the
        // scene keeps is copied into its own fields.
        ValueMap root = FileUtils::getInstance()->getValueMapFromFile(file);
        const ValueVector& steps = root["task1"].asValueVector();
        if (steps.empty()) {
            log("demo: %s has no assembly steps", file.c_str());
            return false;
        }
        const ValueMap& step = steps[0].asValueMap();
        // A missing key gives an empty list, so its loop simply does not run.
        auto list = [&step](const char* key) -> const ValueVector& {
            auto it = step.find(key);
            return it == step.end() ? Value::Null.asValueVector() : it->second.asValueVector();
        };
        const ValueVector& bases = list("base_position");
        const ValueVector& spots = list("positions");
        if (bases.empty() || spots.empty()) {
            log("demo: %s: the first step lacks a base position or part spots", file.c_str());
            return false;
        }
        _basePosition = configPoint(bases[0]);
        const Size& bg = _background->getContentSize();
        // Runs on across the areas, so spots are dealt out in file order. With areas of 2 and 1
        // targets and 4 spots, the first takes spots 0 and 1, the second spot 2, and spot 3 is
        // left over.
        size_t nextSpot = 0;
        // The number used when an area names no matching items: it counts areas, then leftover
        // spots. In the example above the parts get 1, 1, 2 and the leftover 3.
        int k = 1;
        for (const Value& areaValue : list("success_areas")) {
            const ValueMap& a = areaValue.asValueMap();
            auto field = [&a](const char* key) -> const Value& {
                auto it = a.find(key);
                return it == a.end() ? Value::Null : it->second;
            };
            const ValueMap& r = field("rect").asValueMap();
            auto num = [&r](const char* key) {
                auto it = r.find(key);
                return it == r.end() ? 0.0 : it->second.asDouble();
            };
            Area area;
            // The corner goes through configPoint and so gets the height offset; the size is only
            // scaled, as an offset would change the area's height.
            area.rect = Rect(configPoint(field("rect")),
                             Size(static_cast<float>(num("width") * bg.width), static_cast<float>(num("height") * bg.height)));
            _areas.push_back(area);
            const ValueVector& targets = field("target_positions").asValueVector();
            const ValueVector& accepted = field("accepted_items").asValueVector();
            // Stops at whichever runs out first, so a target with no spot left gets no part.
            for (size_t j = 0; j < targets.size() && nextSpot < spots.size(); ++j) {
                Part p;
                // The listed items are used only if there is one for each target; otherwise `j`
                // could run past their end.
                p.number = accepted.size() == targets.size() ? accepted[j].asInt() : k;
                p.home = configPoint(spots[nextSpot++]);
                // An index, because `_areas` still grows and a pointer into it could go stale.
                p.area = static_cast<int>(_areas.size()) - 1;
                p.target = configPoint(targets[j]);
                _parts.push_back(p);
            }
            ++k;
        }
        // Spots left over hold parts that belong nowhere: a drop of one always goes back.
        for (; nextSpot < spots.size(); ++nextSpot, ++k) {
            Part p;
            p.number = k;
            p.home = configPoint(spots[nextSpot]);
            _parts.push_back(p);
        }
        return true;
    }

    // "target1" gives "balloon_1_target1.png" and "3" gives "balloon_1_3.png".
    std::string frameName(const std::string& suffix) const { return std::string(kToy) + "_1_" + suffix + ".png"; }

    // Runs the belt one lap: `leaving` (on the background) rides off to the left, a new base rides in
    // from the right and the parts fade in once it stands.
    void startToy(Node* leaving) {
        _locked = true;
        auto base = frameSprite(frameName("target1"));
        base->setPosition(_basePosition);
        const Size c = _conveyor->getContentSize();
        // Starts one belt width to the right of its stand, just what the lap takes away: with a
        // width of 1000, a base meant for 500 starts at 1500.
        putOnBelt(base.get(), _basePosition + Vec2(c.width, 0));
        // The callback below holds this reference, so the old toy stays alive until the lap ends,
        // even though `_base` soon names the new one.
        RefPtr<Node> keepLeaving(leaving);
        if (leaving) {
            putOnBelt(leaving, leaving->getPosition());
        }
        _base = base.get();
        for (size_t i = 0; i < _cogs.size(); ++i) {
            // Neighbouring cogs turn opposite ways, with the belt's easing, so they speed up and
            // slow down with it.
            float turn = i % 2 == 0 ? -800.f : 800.f;
            _cogs[i]->runAction(EaseSineInOut::create(RotateBy::create(kLap, turn)));
        }
        playEffect("sounds/cogs.ogg");
        _belt->runAction(Sequence::create({
            EaseSineInOut::create(MoveBy::create(kLap, Vec2(-c.width, 0))),
            CallFunc::create([this, keepLeaving] {
                if (keepLeaving) {
                    keepLeaving->removeFromParent();
                }
                // The base leaves the belt before the belt jumps back; otherwise it would jump one
                // width to the right along with it.
                takeOffBelt(_base);
                _belt->setPosition(1.5f * _conveyor->getContentSize().width, _conveyor->getContentSize().height / 2);
                layOutParts();
            }),
        }));
    }

    // Moves a node of the background onto the belt so that it shows at `at` (background space).
    void putOnBelt(Node* node, const Vec2& at) {
        // Removing a node drops its parent's reference, so this one keeps it alive until the belt
        // takes it over.
        RefPtr<Node> keep(node);
        if (node->getParent()) {
            // Without cleanup the node's running actions are kept through the move.
            node->removeFromParentAndCleanup(false);
        }
        // Goes through world space, the one both nodes share, so the node does not shift on
        // screen.
        node->setPosition(_belt->convertToNodeSpace(_background->convertToWorldSpace(at)));
        _belt->addChild(keep, 2);
    }

    // The reverse of putOnBelt: the base keeps its place on screen but no longer follows the belt.
    // Order 2 puts it above the belt and below the loose parts.
    void takeOffBelt(Node* node) {
        RefPtr<Node> keep(node);
        Vec2 at = _background->convertToNodeSpace(_belt->convertToWorldSpace(node->getPosition()));
        node->removeFromParentAndCleanup(false);
        node->setPosition(at);
        _background->addChild(keep, 2);
    }

    void layOutParts() {
        playEffect("sounds/windc_1.ogg");
        for (Part& p : _parts) {
            // Fresh sprites for each toy: the old ones went off with their base or faded out in
            // toyDone.
            auto sprite = frameSprite(frameName(std::to_string(p.number)));
            sprite->setPosition(p.home);
            sprite->setOpacity(0);
            sprite->runAction(FadeIn::create(0.3f));
            wobble(sprite.get());
            _background->addChild(sprite, kPartZ);
            p.sprite = sprite.get();
            p.placed = false;
        }
        _placed = 0;
        // Unlocks after the 0.3 s of the fade, so a part can be picked only once it is fully
        // visible.
        runAction(Sequence::create({DelayTime::create(0.3f), CallFunc::create([this] { _locked = false; })}));
    }

    static void wobble(Node* node) {
        // Fixed angles, so the sway is the same whatever angle it starts from.
        node->runAction(RepeatForever::create(Sequence::create({
            EaseSineInOut::create(RotateTo::create(0.8f, 4.f)), EaseSineInOut::create(RotateTo::create(0.8f, -4.f))})));
    }

    bool touchBegan(Touch* touch) {
        if (_locked) {
            return false;
        }
        // Parts are children of the background, so the touch is brought into the same space before
        // the test.
        Vec2 at = _background->convertToNodeSpace(touch->getLocation());
        // The part drawn on top is the one picked: the last one in the list.
        for (auto it = _parts.rbegin(); it != _parts.rend(); ++it) {
            // A placed part is skipped first, since after landing its position is in the base's
            // space and would not fit `at`.
            if (!it->placed && it->sprite->getBoundingBox().containsPoint(at)) {
                // Points into `_parts`, which is filled before the listener is added and not
                // resized later, so the pointer stays good.
                _held = &*it;
                break;
            }
        }
        if (!_held) {
            return false;
        }
        playEffect("sounds/pick.ogg");
        Sprite* s = _held->sprite;
        // Ends the sway or a slide home that is still running, which would pull against the
        // finger. The angle is reset below because the sway may stop anywhere.
        s->stopAllActions();
        s->setOpacity(255);
        s->setRotation(0.f);
        s->setLocalZOrder(kHeldZ);
        s->runAction(EaseOut::create(ScaleTo::create(0.15f, 1.12f), 2.f));
        return true;
    }

    void touchMoved(Touch* touch) {
        // The background is neither scaled nor turned, so the finger's movement can be added as it
        // is.
        if (_held) {
            _held->sprite->setPosition(_held->sprite->getPosition() + touch->getDelta());
        }
    }

    void touchEnded(Touch*) {
        if (!_held) {
            return;
        }
        Part& p = *_held;
        _held = nullptr;
        Sprite* s = p.sprite;
        // Stops the growing before the part shrinks back to 1; the slide added below runs
        // alongside that.
        s->stopAllActions();
        s->runAction(ScaleTo::create(0.15f, 1.f));
        s->setLocalZOrder(kPartZ);
        // The sprite's position decides, not the finger's. The test for -1 comes first, so a part
        // with no area never reaches the lookup.
        bool right = p.area >= 0 && _areas[static_cast<size_t>(p.area)].rect.containsPoint(s->getPosition());
        if (!right) {
            log("demo: part %d goes back", p.number);
            // A part that belongs somewhere else gets one sound, a part that belongs nowhere the
            // other.
            playEffect(p.area >= 0 ? "sounds/wrong.ogg" : "sounds/very_wrong.ogg");
            // The sway was stopped at pick-up, so it is started again once the part is home.
            s->runAction(Sequence::create({EaseSineOut::create(MoveTo::create(0.4f, p.home)),
                                           CallFuncN::create([](Node* n) { wobble(n); })}));
            return;
        }
        log("demo: part %d in place", p.number);
        // Marked at the drop and not at the landing, so the part cannot be picked again during its
        // 0.25 s slide.
        p.placed = true;
        ++_placed;
        s->runAction(Sequence::create({
            EaseOut::create(MoveTo::create(0.25f, p.target), 2.5f),
            CallFuncN::create([this](Node* n) { landed(n); }),
        }));
    }

    // A landed part sparkles, clicks in and rides on with the base from now on.
    void landed(Node* part) {
        playEffect("sounds/in_place.ogg");
        if (auto burst = sparkleBurst(44.f)) {
            // Read while the part is still a child of the background; further down its position is
            // changed to the base's space.
            burst->setPosition(part->getPosition());
            _background->addChild(burst, 15);
        }
        RefPtr<Node> keep(part);
        // In the base's space the part needs no moves of its own: when startToy puts the base on
        // the belt, the part goes along and is removed with it.
        Vec2 at = _base->convertToNodeSpace(_background->convertToWorldSpace(part->getPosition()));
        // This runs inside the part's own action, so `keep` holds the part between its two
        // parents.
        part->removeFromParentAndCleanup(false);
        part->setPosition(at);
        _base->addChild(keep, 1);
        if (_placed == countPlaceable()) {
            toyDone();
        }
    }

    // Leaves out parts with no area, which can never be placed and would keep the toy from being
    // finished.
    int countPlaceable() const {
        int n = 0;
        for (const Part& p : _parts) {
            n += p.area >= 0 ? 1 : 0;
        }
        return n;
    }

    // Santa cheers with his hat; the parts that belong nowhere fade, and the next toy rides in.
    void toyDone() {
        _locked = true;
        log("demo: toy finished");
        // Up and down by the same amount, so the hat comes back to its height.
        const float lift = _hat->getContentSize().height * 0.7f;
        _hat->runAction(Sequence::create({
            DelayTime::create(0.3f),
            CallFunc::create([] { playEffect("sounds/hoho.ogg"); }),
            Spawn::create({RotateBy::create(0.5f, 370.f),
                           Sequence::create({EaseSineOut::create(MoveBy::create(0.35f, Vec2(0, lift))),
                                             EaseSineIn::create(MoveBy::create(0.35f, Vec2(0, -lift)))})}),
        }));
        for (Part& p : _parts) {
            if (!p.placed) {
                // RemoveSelf takes the sprite away, so `p.sprite` must not be used until
                // layOutParts sets a new one; `_locked` makes touchBegan return before it looks at
                // the parts.
                p.sprite->runAction(Sequence::create({FadeOut::create(0.3f), RemoveSelf::create()}));
            }
        }
        // After 2 s the hat, done at 1.0 s, and the fade, done at 0.3 s, are both over. The
        // finished base becomes the one that leaves.
        runAction(Sequence::create({DelayTime::create(2.f), CallFunc::create([this] { startToy(_base); })}));
    }

    Sprite* _background = nullptr;
    Sprite* _conveyor = nullptr;
    // A child of `_conveyor`, back at its starting place after each lap.
    Sprite* _belt = nullptr;
    std::vector<Sprite*> _cogs;
    Sprite* _santa = nullptr;
    Sprite* _hat = nullptr;
    // A child of the belt during a lap and of the background while the toy is built.
    Sprite* _base = nullptr;
    float _configYOffset = 0.f;
    Vec2 _basePosition;
    std::vector<Area> _areas;
    std::vector<Part> _parts;
    // Null when no part is being dragged; touchMoved and touchEnded then do nothing.
    Part* _held = nullptr;
    int _placed = 0;
    // Starts locked, because there are no part sprites to touch until the first lap is over.
    bool _locked = true;
};

}  // namespace

RefPtr<Scene> createWorkshopScene() { return WorkshopScene::create(); }

}  // namespace demo
