/*
 * Plays the celebration as a chain in which each step leads to the next. Creation builds the
 * scenery transparent, and nothing moves until the owner calls fadeIn. The end of the fade calls
 * addSanta, the end of the character's show calls loadSelector, and that replaces the scene. Each
 * of these three steps has its own flag, and a missing sky or character has a detour, so the chain
 * still reaches its end. The callbacks hold the layer weakly and do nothing once it is gone.
 */
#include "Scenes/TransitionLayer.h"

#include "Nodes/CharacterSprite.h"
#include "Scenes/Selector.h"
#include "Utils/AudioEngine.h"
#include "Utils/ScreenLayout.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Transition.h"

using namespace eng;

RefPtr<TransitionLayer> TransitionLayer::create() {
    RefPtr<TransitionLayer> layer(new TransitionLayer());
    return layer->init() ? layer : nullptr;
}

bool TransitionLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    addContent();
    return true;
}

void TransitionLayer::addContent() {
    const Size win = getContentSize();
    // A missing frame is logged by the frame cache; the celebration goes on without that picture.
    if (RefPtr<Sprite> background = Sprite::createWithSpriteFrameName("end_background.png")) {
        background->setPosition(win.width / 2, win.height / 2);
        // The sky goes on above the box on tall phones, and fades in with it.
        ScreenLayout::extendScenery(background.get(), "end_sky.png", "");
        // A sprite's opacity reaches its children only with cascading on; without it the added sky
        // would stand there opaque while the background is still at 0.
        background->setCascadeOpacityEnabled(true);
        background->setOpacity(0);
        _background = background.get();
        addChild(background, 0);
    }
    if (RefPtr<Sprite> village = Sprite::createWithSpriteFrameName("end_village.png")) {
        // Stands on the bottom edge: a picture 200 high has its centre at 100.
        village->setPosition(win.width / 2, village->getContentSize().height / 2);
        village->setOpacity(0);
        _village = village.get();
        addChild(village, 2);
    }
    if (RefPtr<Sprite> stars = Sprite::createWithSpriteFrameName("end_stars.png")) {
        stars->setPosition(win.width / 2, win.height - stars->getContentSize().height / 2);
        stars->setOpacity(0);
        _stars = stars.get();
        // Same z-order as the background but added after it, so the stars are drawn over the sky.
        // The sled at 1 passes in front of them and behind the village at 2.
        addChild(stars, 0);
    }
}

void TransitionLayer::fadeIn() {
    if (_fadeStarted) {
        return;
    }
    _fadeStarted = true;
    // A strong reference would form a ring (layer, child, action, callback, layer) that keeps the
    // layer alive while the action waits.
    WeakPtr<TransitionLayer> self(this);
    RefPtr<CallFunc> next = CallFunc::create([self] {
        if (TransitionLayer* layer = self.get()) {
            layer->addSanta();
        }
    });
    if (_background) {
        _background->runAction(Sequence::create(FadeIn::create(kFadeDuration), next));
    } else {
        // Without the sky the show still starts on time.
        runAction(Sequence::create(DelayTime::create(kFadeDuration), next));
    }
    for (Sprite* s : {_village, _stars}) {
        if (s) {
            s->runAction(FadeIn::create(kFadeDuration));
        }
    }
}

CharacterSprite* TransitionLayer::getCharacter() const {
    // The cast holds because addSanta alone sets _character, and to a CharacterSprite; once the
    // character is gone this gives nullptr.
    return static_cast<CharacterSprite*>(_character.get());
}

void TransitionLayer::addSanta() {
    // A flag, not the character: a tapped character is gone before the selector comes.
    if (_santaAdded) {
        return;
    }
    _santaAdded = true;
    const Size win = getContentSize();

    if (RefPtr<CharacterSprite> character = CharacterSprite::create("elf_base.png")) {
        character->setLayer(this);
        character->setCharacterType((random32() & 1) == 0 ? kCharacterElf : kCharacterReindeer);
        _character = character.get();
        addChild(character, kCharacterZ);
        WeakPtr<TransitionLayer> self(this);
        // Set before run(), so that even a show ending at once would find its way to the selector.
        character->setCompletion([self] {
            // On the layer's next action step, not inside the character's own callback.
            if (TransitionLayer* layer = self.get()) {
                layer->runAction(CallFunc::create([self] {
                    if (TransitionLayer* l = self.get()) {
                        l->loadSelector();
                    }
                }));
            }
        });
        character->run();
    } else {
        // Without its character the show could never end: go back to the selector at once.
        log("TransitionLayer: no character could be made, the selector follows at once");
        // The function goes on after this, so the sled and the sound still start while the
        // selector fades in.
        loadSelector();
    }

    if (RefPtr<Sprite> sled = Sprite::createWithSpriteFrameName("santa_on_a_sled.png")) {
        const float w = sled->getContentSize().width;
        // Starts and ends just out of sight: with a sled 200 wide in a window 640 wide, the centre
        // goes from x = -100 to 740, climbing from 26% to 90% of the height.
        sled->setPosition(-w / 2, win.height * 0.26f);
        _sled = sled.get();
        addChild(sled, 1);
        sled->runAction(MoveTo::create(kSledDuration, Vec2(win.width + w / 2, win.height * 0.9f)));
    }

    // The lowest random bit plus 1 is 1 or 2, which picks game_over1.ogg or game_over2.ogg.
    const std::string sound = formatString("sounds/game_over%u.ogg", (random32() & 1) + 1);
    AudioEngine::getInstance()->playEffect(sound.c_str(), false, 1.f, 0.f, 1.f);
}

void TransitionLayer::loadSelector() {
    if (_selectorRequested) {
        return;
    }
    // Stays set even when no selector can be made, so it tells that one was asked for, not that it
    // came.
    _selectorRequested = true;
    RefPtr<Scene> selector = Selector::createScene();
    if (!selector) {
        log("TransitionLayer: the level selector could not be made, the celebration stays");
        return;
    }
    Director::getInstance()->replaceScene(TransitionCrossFade::create(kSelectorFadeDuration, selector));
}
