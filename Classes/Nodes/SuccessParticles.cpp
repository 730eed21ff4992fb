/*
 * Prepares a spark emitter in the middle of the window and offers a burst variant of it. The burst
 * first takes all the defaults from initWithTotalParticles and then overrides some, so a change to
 * the others, such as life, gravity or blending, changes the bursts too.
 */
#include "Nodes/SuccessParticles.h"

#include "engine/Director.h"
#include "engine/TextureCache.h"

using namespace eng;

RefPtr<SuccessParticles> SuccessParticles::createWithTotalParticles(int n) {
    RefPtr<SuccessParticles> p(new SuccessParticles());
    return p->initWithTotalParticles(n) ? p : nullptr;
}

RefPtr<SuccessParticles> SuccessParticles::createBurst(int n, float size, float speed, float duration) {
    RefPtr<SuccessParticles> burst = createWithTotalParticles(n);
    if (burst) {
        // Auto-removal relies on the finite duration set below: with the endless default the
        // system would never finish.
        burst->setAutoRemoveOnFinish(true);
        burst->setStartColor(Color4F(207.f / 255.f, 206.f / 255.f, 211.f / 255.f, 1.f));
        // For a size of 100 the particles start at 66, give or take 25, and end at 100.
        burst->setStartSize(size * 0.66f);
        burst->setStartSizeVar(size * 0.25f);
        burst->setEndSize(size);
        burst->setSpeed(speed);
        burst->setDuration(duration);
    }
    return burst;
}

bool SuccessParticles::initWithTotalParticles(int n) {
    if (!ParticleSystem::initWithTotalParticles(n)) {
        return false;
    }
    Settings s = getSettings();
    s.blend = BlendMode::Additive;
    s.duration = kDurationInfinity;
    s.gravity = Vec2(0.f, 0.f);
    s.radialAccel = 0.f;
    s.radialAccelVar = 0.f;
    s.speed = 20.f;
    s.speedVar = 5.f;
    s.angle = 90.f;
    s.angleVar = 360.f;
    s.posVar = Vec2(0.f, 0.f);
    s.life = 1.f;
    s.lifeVar = 0.5f;
    s.startSize = 30.f;
    s.startSizeVar = 10.f;
    s.endSize = kStartSizeEqualToEndSize;
    // Particles live one second on average, so n a second keeps about n alive.
    s.emissionRate = static_cast<float>(n);
    s.startColor = Color4F(0.76f, 0.25f, 0.12f, 1.f);
    s.startColorVar = Color4F(0.f, 0.f, 0.f, 0.f);
    s.endColor = Color4F(0.f, 0.f, 0.f, 1.f);
    s.endColorVar = Color4F(0.f, 0.f, 0.f, 0.f);
    setSettings(s);
    const Size win = Director::getInstance()->getWinSize();
    setPosition(win.width / 2, win.height / 2);
    // A missing picture does not fail the initialisation.
    if (RefPtr<Texture2D> texture = TextureCache::getInstance()->addImage("fire.png")) {
        texture->setKeptWhenUnused(true);  // every task sparkles: decoded once, not once a screen
        setTexture(texture);
    }
    return true;
}
