// The character of the end-of-level celebration: an elf or a reindeer hanging from a bunch of
// balloons. It rises from below the screen, swings, blinks, sparkles, starts the end-game music,
// hovers and floats away through the top edge. A tap while it hovers or floats away bursts the
// balloons and drops it out of the bottom; either way it then calls its completion once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "Nodes/CharacterBalloonsNode.h"
#include "Nodes/InteractiveSprite.h"

enum CharacterType : int { kCharacterElf = 0, kCharacterReindeer = 1, kCharacterSanta = 2 };

class CharacterSprite : public InteractiveSprite {
public:
    static constexpr int kCharacterTypeCount = 3;
    static constexpr int kPathActionTag = 1;
    static constexpr int kSwingActionTag = 2;
    static constexpr float kSwingAngle = 12.f;
    static constexpr float kSwingDuration = 1.2f;
    // The end-game music plays this long; a tapped character waits for it after landing.
    static constexpr float kEndGameSoundDuration = 6.2f;
    // The wait after landing when no music plays.
    static constexpr float kDefaultLandingWait = 0.5f;
    static constexpr float kFallTimeFactor = 0.0008f;  // s per point
    static constexpr float kParticlesInterval = 0.14f;

    static const std::array<const char*, kCharacterTypeCount> kCharacterImages;
    // Where the balloon strings meet the character, as shares of its size.
    static const std::array<eng::Vec2, kCharacterTypeCount> kBalloonsNodeAnchors;
    static const std::array<eng::Vec2, kCharacterTypeCount> kEyesPosition;

    // A character made on a loaded frame ("elf_base.png"); empty when the frame is missing.
    static eng::RefPtr<CharacterSprite> create(const std::string& frameName);

    void handleInit() override;
    // The tap (also from the balloons): from 3.5 s into the show the first one starts the fall; any
    // other does nothing.
    void handleTouch() override;
    // Stops the end-game music, then leaves as any node does.
    void onExit() override;

    // The node whose size places the character (the parent when none is set; not owned).
    void setLayer(eng::Node* layer) { _layer = layer; }
    // Called once when the show ends.
    void setCompletion(std::function<void()> completion) { _completion = std::move(completion); }
    // Builds the look of `type`: figure, eyes and balloons. A type out of range is logged and the
    // elf is built.
    void setCharacterType(CharacterType type);
    // Starts the show.
    void run();

    // Well below the visible area, centred on the layer.
    void setAtInitPosition();
    // Forever swings `node` between +12 and -12 degrees (tag 2).
    static void startVerticalCharacterRotation(eng::Node* node);
    // The fall after a tap.
    void handleVerticalTouch();
    // Forever a sparkle burst on `node` every 0.14 s.
    void addParticlesToCharacter(eng::Node* node);
    void makeParticlesCall(eng::Node* node);
    void makeParticlesAtPosition(const eng::Vec2& point);
    void playEndGameSound();
    void stopEndGameSound();

    // What tests read.
    CharacterType getCharacterType() const { return _characterType; }
    bool isTouchLocked() const { return _touchLocked; }
    bool hasCompleted() const { return _completed; }
    uint32_t getEndGameSoundId() const { return _endGameSoundId; }
    // Seconds the end-game music has played (game clock), or a negative value when none plays.
    double getEndGameSoundElapsed() const;
    CharacterBalloonsNode* getBalloons() const { return _balloons; }
    eng::Sprite* getFigure() const { return _figure; }
    eng::Sprite* getEyes() const { return _eyes; }

protected:
    CharacterSprite() = default;

private:
    // The node that sizes the character: the layer, else the parent (nullptr without both).
    eng::Node* layerOrParent() const;
    void complete();

    // The game clock (Director::getTotalTime) when the end-game music started; negative when not.
    double _endGameSoundStart = -1.0;
    CharacterBalloonsNode* _balloons = nullptr;  // children: the scene graph owns them
    CharacterType _characterType = kCharacterElf;
    eng::WeakPtr<eng::Node> _layer;
    bool _touchLocked = true;
    bool _completed = false;
    std::function<void()> _completion;
    uint32_t _endGameSoundId = 0;
    float _particleSize = 44.f;
    eng::Sprite* _figure = nullptr;
    eng::Sprite* _eyes = nullptr;
};
