/*
 * Gives both art scenes their sprites, buttons, particles and sound through free functions that
 * share two sound flags. missingArt and loadArt first set the same search order, so a file is
 * checked under the rules it is later loaded with. loadArt must run before frameSprite or
 * frameButton, since these look frames up in the cache it fills. Clicks from the buttons pass
 * through playEffect here, so they obey the effects flag.
 */
#include "DemoAssets.h"

#include <cassert>
#include <utility>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/SoundPlayer.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace demo {

namespace {

using namespace eng;

// Both missingArt and loadArt walk this list, so a sheet added here is checked and loaded.
const char* const kSheets[] = {"HomeScreen0.plist", "HomeScreenBg0.plist", "Common0.plist", "Common1.plist",
                               "Selector0.plist", "balloon0.plist", "balloon1.plist"};
// Checked by missingArt but not loaded by loadArt: the two pictures are fetched when an emitter is
// made, the plist when the workshop reads its step.
const char* const kLooseFiles[] = {"fire.png", "opening_snowflex2.png", "game_config/game_balloon.plist"};
constexpr const char* kSong = "sounds/christmas_song.mp3";

// Kept outside the scenes, so a choice survives when one scene replaces the other.
bool gEffectsOn = true;
bool gMusicOn = true;

void useGameSearchOrder() {
    FileUtils::getInstance()->setSearchResolutionsOrder({"sd"});
    Image::setPVRImagesHavePremultipliedAlpha(true);
}

}  // namespace

std::vector<std::string> missingArt() {
    useGameSearchOrder();
    std::vector<std::string> missing;
    for (const char* name : kSheets) {
        if (!FileUtils::getInstance()->isFileExist(name)) {
            missing.emplace_back(name);
        }
    }
    for (const char* name : kLooseFiles) {
        if (!FileUtils::getInstance()->isFileExist(name)) {
            missing.emplace_back(name);
        }
    }
    return missing;
}

void loadArt() {
    useGameSearchOrder();
    for (const char* sheet : kSheets) {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
}

RefPtr<Sprite> frameSprite(const std::string& frame) {
    auto sprite = Sprite::createWithSpriteFrameName(frame);
    assert(sprite && "the demo's sheets lack a frame");
    return sprite;
}

RefPtr<MenuItemSprite> frameButton(const std::string& normal, const std::string& pressed,
                                   std::function<void()> onPress) {
    // The click comes before `onPress`, which may replace the scene the button stands in.
    return MenuItemSprite::create(frameSprite(normal), frameSprite(pressed), [onPress = std::move(onPress)](Ref*) {
        playEffect("sounds/click.ogg");
        onPress();
    });
}

RefPtr<ParticleSystem> sparkleBurst(float size) {
    ParticleSystem::Settings s;
    // 600 a second for 0.1 s gives these 60 sparkles, so they leave almost together.
    s.totalParticles = 60;
    s.duration = 0.1f;
    s.emissionRate = 600.f;
    s.life = 0.7f;
    s.lifeVar = 0.25f;
    s.speed = 260.f;
    s.speedVar = 90.f;
    s.angle = 90.f;
    s.angleVar = 180.f;
    s.gravity = Vec2(0, -300);
    s.startSize = size;
    // The spread and the end size follow `size`: 45 gives 45 plus or minus 15, shrinking to 11.25.
    s.startSizeVar = size / 3.f;
    s.endSize = size / 4.f;
    s.startColor = Color4F(1.f, 0.85f, 0.45f, 1.f);
    s.startColorVar = Color4F(0.f, 0.15f, 0.2f, 0.f);
    s.endColor = Color4F(1.f, 0.4f, 0.3f, 0.f);
    s.startSpinVar = 180.f;
    s.blend = BlendMode::Additive;
    s.autoRemoveOnFinish = true;
    auto burst = ParticleSystem::create(s);
    if (burst) {
        burst->setTexture(TextureCache::getInstance()->addImage("fire.png"));
    }
    return burst;
}

RefPtr<ParticleSystem> fallingSnow(float width, const Vec2& top) {
    ParticleSystem::Settings s = ParticleSystem::snowSettings(160);
    // The spread goes both ways from `top`, so half the width covers all of it.
    s.posVar = Vec2(width / 2.f, 0.f);
    s.speed = 45.f;
    s.speedVar = 15.f;
    // 5 flakes a second living 32 s come to 160, the count asked for above, so the fall stays
    // steady.
    s.life = 32.f;
    s.lifeVar = 4.f;
    s.emissionRate = 5.f;
    s.startSize = 22.f;
    s.startSizeVar = 8.f;
    s.startColor = Color4F(1.f, 1.f, 1.f, 0.9f);
    s.endColor = Color4F(1.f, 1.f, 1.f, 0.6f);
    s.startSpinVar = 90.f;
    s.endSpinVar = 180.f;
    auto snow = ParticleSystem::create(s);
    if (!snow) {
        return snow;
    }
    snow->setTexture(TextureCache::getInstance()->addImage("opening_snowflex2.png"));
    snow->setPosition(top);  // before the warm-up: flakes are born where the emitter stands
    // Warm up: the sky is already full of flakes when the scene shows.
    for (int i = 0; i < 300; ++i) {
        // 300 steps of 0.1 s play 30 s, close to one flake's mean life.
        snow->update(0.1f);
    }
    return snow;
}

void playEffect(const std::string& file) {
    if (gEffectsOn) {
        SoundPlayer::getInstance()->playEffect(file);
    }
}

bool effectsOn() { return gEffectsOn; }
void setEffectsOn(bool on) { gEffectsOn = on; }
bool musicOn() { return gMusicOn; }

void setMusicOn(bool on) {
    gMusicOn = on;
    SoundPlayer* player = SoundPlayer::getInstance();
    // Switching on while the song plays leaves it running instead of starting it over.
    if (on && !player->isBackgroundMusicPlaying()) {
        player->setBackgroundMusicVolume(0.33f);
        player->playBackgroundMusic(kSong, true);
    } else if (!on) {
        player->stopBackgroundMusic();
    }
}

}  // namespace demo
