/*
 * Builds the celebration's figure, eyes and balloons as children of one transparent sprite and
 * drives them with timed actions. setCharacterType belongs before run, because the path is
 * computed from the size of the chosen frame. run starts two independent sequences: a tagged one
 * for the path, which also unlocks touches, and one for the music and sparkles. A tap cancels the
 * tagged path and puts a fall in its place. Both endings go through complete, while _touchLocked
 * and _completed keep a second tap or ending from taking effect.
 */
#include "Nodes/CharacterSprite.h"

#include <algorithm>

#include "Nodes/SuccessParticles.h"
#include "Utils/AudioEngine.h"
#include "Utils/Utils.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Log.h"

using namespace eng;

const std::array<const char*, CharacterSprite::kCharacterTypeCount> CharacterSprite::kCharacterImages = {
    "elf", "reindeer", "santa"};
const std::array<Vec2, CharacterSprite::kCharacterTypeCount> CharacterSprite::kBalloonsNodeAnchors = {
    Vec2(0.697f, 0.567f), Vec2(0.715f, 0.694f), Vec2(0.378f, 0.827f)};
const std::array<Vec2, CharacterSprite::kCharacterTypeCount> CharacterSprite::kEyesPosition = {
    Vec2(0.28526148f, 0.52124643f), Vec2(0.35476464f, 0.5806142f), Vec2(0.6334552f, 0.6888194f)};

namespace {
const char* const kEndGameSound = "sounds/end_game.ogg";

// The one game clock: the engine's simulated time, which stands still in the background and
// replays exactly in headless runs.
double gameClock() {
    return Director::getInstance()->getTotalTime();
}
}  // namespace

RefPtr<CharacterSprite> CharacterSprite::create(const std::string& frameName) {
    RefPtr<CharacterSprite> character(new CharacterSprite());
    if (!character->initWithSpriteFrameName(frameName)) {
        return nullptr;
    }
    character->handleInit();
    return character;
}

// Clears the layer and the completion as well, so both have to be set after create. Touches start
// locked and stay so until the path reaches its hover.
void CharacterSprite::handleInit() {
    _endGameSoundStart = -1.0;
    _balloons = nullptr;
    _characterType = kCharacterElf;
    _layer = nullptr;
    _touchLocked = true;
    _completion = nullptr;
    _endGameSoundId = 0;
    _particleSize = 44.f;
}

// The layer is held weakly, so a layer that has been destroyed also falls back to the parent.
Node* CharacterSprite::layerOrParent() const {
    Node* layer = _layer.get();
    return layer ? layer : getParent();
}

void CharacterSprite::setCharacterType(CharacterType type) {
    // The type indexes three tables below, so it is brought into range before its first use.
    if (type < 0 || type >= kCharacterTypeCount) {
        log("CharacterSprite: unknown character type %d, the elf is shown", static_cast<int>(type));
        type = kCharacterElf;
    }
    _characterType = type;
    const size_t t = static_cast<size_t>(type);
    const std::string name = kCharacterImages[t];
    setSpriteFrame(name + "_base.png");
    // The size is read after the frame changed, so the balloons and the figure fit this character.
    const Size size = getContentSize();
    const float w = size.width;
    const float h = size.height;
    log("%f, %f", w, h);

    // A second call builds the new look in place of the old one.
    if (_balloons) {
        _balloons->removeFromParentAndCleanup(true);
        _balloons = nullptr;
    }
    // The eyes are a child of the figure and leave with it, so their pointer is cleared here too.
    if (_figure) {
        _figure->removeFromParentAndCleanup(true);
        _figure = nullptr;
        _eyes = nullptr;
    }

    const Vec2 a = kBalloonsNodeAnchors[t];
    if (RefPtr<CharacterBalloonsNode> balloons = CharacterBalloonsNode::create()) {
        balloons->setType(CharacterBalloonsNode::kVertical);
        // The callback holds the character weakly, so a tap that comes after its end does nothing.
        WeakPtr<CharacterSprite> self(this);
        balloons->setOnTouch([self] {
            if (CharacterSprite* c = self.get()) {
                c->handleTouch();
            }
        });
        balloons->setPosition(a.x * w, a.y * h);
        _balloons = balloons.get();
        addChild(balloons, -1);
    }

    setAtInitPosition();

    RefPtr<Sprite> figure = Sprite::createWithSpriteFrameName(name + "_base.png");
    // The node's own picture is hidden because the figure child shows the same frame. The node
    // still supplies the size and the path, while the swing turns just the child.
    setOpacity(0);
    if (!figure) {
        return;
    }
    // Anchor and position use the same share, so the figure covers the node's own rectangle yet
    // turns about the point where the strings meet. For an elf of 100 by 200 that point is (69.7,
    // 113.4).
    figure->setAnchorPoint(a);
    figure->setPosition(a.x * w, a.y * h);
    _figure = figure.get();
    addChild(figure, 0);
    startVerticalCharacterRotation(_figure);

    if (RefPtr<Sprite> eyes = Sprite::createWithSpriteFrameName(name + "_eyes.png")) {
        Utils::alternateSprite(eyes.get(), name + "_blink.png", name + "_eyes.png", 3.1f, 0.25f);
        const Vec2 e = kEyesPosition[t];
        eyes->setPosition(e.x * w, e.y * h);
        _eyes = eyes.get();
        _figure->addChild(eyes, 1);
    }
}

void CharacterSprite::startVerticalCharacterRotation(Node* node) {
    if (!node) {
        return;
    }
    // The first leg goes from the resting angle to +12 degrees in 1.2 s; after that the swing
    // covers 24 degrees per leg, 2.4 s for a full cycle.
    RefPtr<RepeatForever> swing = RepeatForever::create(
        Sequence::create(EaseSineInOut::create(RotateTo::create(kSwingDuration, kSwingAngle)),
                         EaseSineInOut::create(RotateTo::create(kSwingDuration, -kSwingAngle))));
    swing->setTag(kSwingActionTag);
    node->runAction(swing);
}

void CharacterSprite::setAtInitPosition() {
    Size l = Director::getInstance()->getVisibleSize();
    if (Node* layer = layerOrParent()) {
        l = layer->getContentSize();
    } else {
        log("CharacterSprite: no layer and no parent to stand in, the visible area is used");
    }
    // With a layer of 1000 by 600 and a character 200 high this gives (500, -840).
    setPosition(l.width / 2, -l.height - 1.2f * getContentSize().height);
}

void CharacterSprite::run() {
    // _completed is not reset anywhere, so a character that has finished its show cannot start
    // another.
    if (getActionByTag(kPathActionTag) || _completed) {
        log("CharacterSprite: the show runs already");
        return;
    }
    Node* parent = getParent();
    Node* layer = layerOrParent();
    const Size visible = Director::getInstance()->getVisibleSize();
    if (!parent) {
        log("CharacterSprite: run without a parent, the visible area is used");
    }
    const float p = parent ? parent->getContentSize().height : visible.height;
    const float l = layer ? layer->getContentSize().width : visible.width;
    const float h = getContentSize().height;

    setAtInitPosition();
    // Heights come from the parent and the width from the layer. With a parent 600 high and a
    // character 200 high, it hovers at 249 and leaves at 800.
    const Vec2 exit(l / 2, p + h);
    const float hover = p * 0.415f;

    WeakPtr<CharacterSprite> self(this);
    // The rise ends at 3.5 s, where touches open; the exit starts at 4.5 s and ends at 7.5 s, and
    // complete runs at 8 s. A tap cancels whatever is left of this sequence, including its call to
    // complete.
    RefPtr<Sequence> path = Sequence::create(
        DelayTime::create(1.f), EaseOut::create(MoveTo::create(2.5f, Vec2(exit.x, hover)), 2.f),
        CallFunc::create([self] {
            if (CharacterSprite* c = self.get(); c && !c->_completed) {
                c->_touchLocked = false;
            }
        }),
        DelayTime::create(1.f), EaseIn::create(MoveTo::create(3.f, exit), 2.f), DelayTime::create(0.5f),
        CallFunc::create([self] {
            if (CharacterSprite* c = self.get()) {
                c->complete();
            }
        }));
    path->setTag(kPathActionTag);
    runAction(path);

    // Runs beside the path without a tag, so a tap does not cancel it: the music starts at 1.5 s
    // and the sparkles at 3.6 s.
    runAction(Sequence::create(DelayTime::create(1.5f), CallFunc::create([self] {
                                   if (CharacterSprite* c = self.get()) {
                                       c->playEndGameSound();
                                   }
                               }),
                               DelayTime::create(2.1f), CallFunc::create([self] {
                                   if (CharacterSprite* c = self.get()) {
                                       c->addParticlesToCharacter(c);
                                   }
                               })));
}

void CharacterSprite::handleTouch() {
    if (_touchLocked) {
        return;
    }
    // Locked before the fall starts, so further taps cannot burst the balloons or queue a fall
    // again.
    _touchLocked = true;
    handleVerticalTouch();
}

double CharacterSprite::getEndGameSoundElapsed() const {
    // The id stays set when the music ends by itself, so the result can grow past
    // kEndGameSoundDuration; callers have to clamp it.
    return _endGameSoundId != 0 && _endGameSoundStart >= 0.0 ? gameClock() - _endGameSoundStart : -1.0;
}

void CharacterSprite::handleVerticalTouch() {
    // The path has to stop first, or its moves would pull against the fall and its end would call
    // complete early.
    stopActionByTag(kPathActionTag);

    float landingWait = kDefaultLandingWait;
    const double elapsed = getEndGameSoundElapsed();
    if (elapsed >= 0.0) {
        // The rest of the music is measured at the tap. Tapped 2.5 s into it, the character waits
        // 6.2 - 2.5 = 3.7 s after landing; once the music is over the wait is 0.
        landingWait = std::max(0.f, static_cast<float>(kEndGameSoundDuration - elapsed));
    }
    const float h = getContentSize().height;
    const Vec2 fall(getPositionX(), -1.2f * h);
    // The time grows with the distance, at a steady 0.0008 s per point. From y 300 with a height
    // of 200 the target is -240, so 540 points take 0.432 s. The small hop before the fall is not
    // counted.
    const float fallTime = std::max(0.f, getPositionY() - fall.y) * kFallTimeFactor;

    if (_balloons) {
        _balloons->pop();
    }
    WeakPtr<CharacterSprite> self(this);
    // A hop of 7% of the height comes first, then the accelerating fall. complete runs before
    // RemoveSelf, so the completion is called before this sequence takes the character out of its
    // parent.
    runAction(Sequence::create(EaseSineOut::create(MoveBy::create(0.25f, Vec2(0.f, 0.07f * h))),
                               EaseIn::create(MoveTo::create(fallTime, fall), 2.5f),
                               DelayTime::create(landingWait), CallFunc::create([self] {
                                   if (CharacterSprite* c = self.get()) {
                                       c->complete();
                                   }
                               }),
                               RemoveSelf::create(true)));
}

void CharacterSprite::complete() {
    if (_completed) {
        return;
    }
    // Set before the callback runs, so a callback that leads back here finds the show already
    // finished.
    _completed = true;
    _touchLocked = true;
    // Taken out first: the callback may drop the last owner of this character.
    std::function<void()> completion = std::move(_completion);
    _completion = nullptr;
    if (completion) {
        completion();
    }
}

void CharacterSprite::addParticlesToCharacter(Node* node) {
    if (!node) {
        return;
    }
    // The first burst now: an action started inside a step only begins counting on the next one.
    makeParticlesCall(node);
    WeakPtr<CharacterSprite> self(this);
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(kParticlesInterval), CallFuncN::create([self](Node* n) {
                             if (CharacterSprite* c = self.get()) {
                                 c->makeParticlesCall(n);
                             }
                         }))));
}

// The node argument is not used: the burst is placed in this character's own space, centred and a
// quarter of the way up.
void CharacterSprite::makeParticlesCall(Node*) {
    const Size size = getContentSize();
    makeParticlesAtPosition(Vec2(size.width / 2, 0.25f * size.height));
}

void CharacterSprite::makeParticlesAtPosition(const Vec2& point) {
    RefPtr<SuccessParticles> particles = SuccessParticles::createWithTotalParticles(20);
    if (!particles) {
        return;
    }
    particles->setPosition(point);
    // A new burst starts every 0.14 s and emits for 0.5 s, so up to four emit at once; removing
    // the finished ones keeps the children from piling up.
    particles->setAutoRemoveOnFinish(true);
    particles->setStartColor(Color4F(0.8117647f, 0.80784315f, 0.827451f, 1.f));
    // Particles start at about 29 points, give or take 11, and grow to 44.
    particles->setStartSize(_particleSize * 0.66f);
    particles->setStartSizeVar(_particleSize * 0.25f);
    particles->setEndSize(_particleSize);
    particles->setSpeed(100.f);
    particles->setDuration(0.5f);
    addChild(particles, -1);
}

void CharacterSprite::playEndGameSound() {
    // An id of 0 counts as no sound: the start time is then left alone and the landing wait keeps
    // its default.
    _endGameSoundId = playEffect(kEndGameSound, 1.f);
    if (_endGameSoundId != 0) {
        _endGameSoundStart = gameClock();
    }
}

void CharacterSprite::stopEndGameSound() {
    if (_endGameSoundId != 0) {
        AudioEngine::getInstance()->stopEffect(_endGameSoundId);
        // Clearing the id makes a second stop harmless and turns the elapsed time negative again.
        _endGameSoundId = 0;
        _endGameSoundStart = -1.0;
    }
}

void CharacterSprite::onExit() {
    stopEndGameSound();
    InteractiveSprite::onExit();
}
