// The game's art as the demo uses it: loaded the way start-up will load it, plus the small pieces
// both demo scenes share (buttons, sparkles, snow, sounds).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

namespace demo {

// The files the tour needs that are not under the resource root (empty when all are there).
std::vector<std::string> missingArt();
// Sets the search order and the PVR alpha rule, and adds every sheet the tour shows.
void loadArt();

// A sprite of a cached frame; asserts it exists (loadArt checked the sheets).
eng::RefPtr<eng::Sprite> frameSprite(const std::string& frame);
// A button of two cached frames that plays the click when pressed and then runs `onPress`.
eng::RefPtr<eng::MenuItemSprite> frameButton(const std::string& normal, const std::string& pressed,
                                             std::function<void()> onPress);
// A burst of sparkles, gone by itself once the last one has faded.
eng::RefPtr<eng::ParticleSystem> sparkleBurst(float size);
// Snow across `width` falling from an emitter at `top` (screen space), already under way.
eng::RefPtr<eng::ParticleSystem> fallingSnow(float width, const eng::Vec2& top);

// Plays an effect unless the player switched effects off.
void playEffect(const std::string& file);
// Whether effects and music are on (the home screen's toggles).
bool effectsOn();
void setEffectsOn(bool on);
bool musicOn();
void setMusicOn(bool on);

}  // namespace demo
