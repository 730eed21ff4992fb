// The end-of-level celebration laid over task 4: a night sky over a village fades in, Santa's sled
// crosses the sky and an elf or a reindeer rises on balloons. When the character's show ends the
// level selector replaces the scene through a cross-fade. The layer loads no sheet: its frames come
// with the shared sheets loaded at start-up.
#pragma once

#include "engine/Layer.h"
#include "engine/Sprite.h"

class CharacterSprite;

class TransitionLayer : public eng::Layer {
public:
    static constexpr float kFadeDuration = 0.3f;
    static constexpr float kSledDuration = 2.8f;
    static constexpr float kSelectorFadeDuration = 0.3f;
    static constexpr int kCharacterZ = 6;

    // A new layer of the window's size holding the scenery, invisible; empty when it cannot be made.
    static eng::RefPtr<TransitionLayer> create();
    bool init() override;

    // Builds the sky, the stars and the village, all transparent.
    void addContent();
    // Fades the scenery in over 0.3 s, then starts the sled, the character and the sound. Only the
    // first call does anything.
    void fadeIn();
    // The sled, the character (elf or reindeer, half each) and a game-over sound (one of two). Only
    // the first call does anything.
    void addSanta();
    // Replaces the running scene with a new level selector (0.3 s cross-fade). Only the first call
    // does anything.
    void loadSelector();

    eng::Sprite* getBackground() const { return _background; }
    eng::Sprite* getVillage() const { return _village; }
    eng::Sprite* getStars() const { return _stars; }
    // The sled and the character once addSanta has run, else nullptr.
    eng::Sprite* getSled() const { return _sled.get(); }
    CharacterSprite* getCharacter() const;
    bool isSelectorRequested() const { return _selectorRequested; }

protected:
    TransitionLayer() = default;

private:
    // Children: the scene graph owns them.
    eng::Sprite* _background = nullptr;
    eng::Sprite* _village = nullptr;
    eng::Sprite* _stars = nullptr;
    eng::WeakPtr<eng::Sprite> _sled;
    eng::WeakPtr<eng::Sprite> _character;
    bool _fadeStarted = false;
    bool _santaAdded = false;
    bool _selectorRequested = false;
};
