// A quad particle system in gravity mode: particles are born at the emitter at a steady rate, fly at
// a speed and angle, fall under gravity with radial and tangential acceleration, and grow, turn and
// change colour from their start to their end values over their life. Every "Var" setting is a
// variance: the value drawn is base + variance x a random number in [-1, 1] from the engine's random
// source (seed it and a run replays). Particle data lives in flat arrays, one per field.
//
// Position types: Free (the default) keeps emitted particles where they were born in the world when
// the emitter moves; Relative moves them with the emitter. The system schedules its own update while
// on the stage; update(dt) may also be called directly (to warm a system up before it is shown).
#pragma once

#include <vector>

#include "engine/Node.h"
#include "engine/RenderQueue.h"
#include "engine/Texture2D.h"

namespace eng {

class ParticleSystem : public Node {
public:
    // The duration that never ends.
    static constexpr float kDurationInfinity = -1.f;
    // An end size equal to the start size.
    static constexpr float kStartSizeEqualToEndSize = -1.f;

    enum class PositionType { Free, Relative };
    // Only gravity mode exists; the enum keeps callers explicit about it.
    enum class EmitterMode { Gravity };

    struct Settings {
        int totalParticles = 100;
        float duration = kDurationInfinity;             // seconds of emission; then the system stops emitting
        float emissionRate = 10.f;                      // particles per second
        float life = 1.f, lifeVar = 0.f;                // seconds
        float speed = 0.f, speedVar = 0.f;              // points per second
        float angle = 90.f, angleVar = 0.f;             // degrees, counter-clockwise from +x (90 = up)
        Vec2 gravity;                                   // points per second squared
        float radialAccel = 0.f, radialAccelVar = 0.f;  // away from the source
        float tangentialAccel = 0.f, tangentialAccelVar = 0.f;  // around the source
        Vec2 sourcePosition;  // where particles are born, in the node's space
        Vec2 posVar;          // half-extent of the birth area around the source
        float startSize = 10.f, startSizeVar = 0.f;
        float endSize = kStartSizeEqualToEndSize, endSizeVar = 0.f;
        Color4F startColor{1.f, 1.f, 1.f, 1.f}, startColorVar{0.f, 0.f, 0.f, 0.f};
        Color4F endColor{1.f, 1.f, 1.f, 0.f}, endColorVar{0.f, 0.f, 0.f, 0.f};
        float startSpin = 0.f, startSpinVar = 0.f;  // degrees, clockwise
        float endSpin = 0.f, endSpinVar = 0.f;
        BlendMode blend = BlendMode::Normal;
        PositionType positionType = PositionType::Free;
        bool autoRemoveOnFinish = false;  // remove the system from its parent when it has finished
    };

    // A system of `totalParticles` with the default settings (emitting 10 a second, forever).
    static RefPtr<ParticleSystem> createWithTotalParticles(int totalParticles);
    // A system with the given settings; empty (and a log line) when totalParticles is not positive.
    static RefPtr<ParticleSystem> create(const Settings& settings);
    // The fireworks look: particles bursting upward under gravity, placed at the window's centre.
    static RefPtr<ParticleSystem> createFireworks(int totalParticles = 1500);
    // The snow look: flakes drifting down across the window's width, placed just above its top.
    static RefPtr<ParticleSystem> createSnow(int totalParticles = 700);
    // The fireworks preset's settings (emission rate: all particles over one life time).
    static Settings fireworksSettings(int totalParticles = 1500);
    // The snow preset's settings (birth area as wide as the window).
    static Settings snowSettings(int totalParticles = 700);

    bool init() override;
    // Initialises with `totalParticles` and the default settings; false when it is not positive.
    virtual bool initWithTotalParticles(int totalParticles);
    ~ParticleSystem() override;

    // Every setting at once; changing totalParticles drops the live particles.
    const Settings& getSettings() const { return _s; }
    void setSettings(const Settings& settings);

    // Steps the system by dt seconds: emits, moves and ages particles, and removes the finished
    // system from its parent when auto-removal is on (callers must not touch it afterwards unless
    // they hold a reference).
    void update(float dt) override;
    // Fills an empty, endless system as if it had been emitting for `seconds`: each particle born in
    // that time that would still live, where steady motion since its birth puts it. One pass over
    // those particles, where stepping there costs a pass over all of them a step (a system that
    // steers its particles, ends, or has some already is stepped a second at a time instead).
    void prefill(float seconds);
    // Stops emitting; live particles play out.
    void stopSystem();
    // Kills every particle and starts emitting again from time 0.
    void resetSystem();
    // Whether the system is still emitting.
    bool isActive() const { return _active; }
    // Whether every particle slot is in use.
    bool isFull() const { return _count == _s.totalParticles; }
    // Number of live particles.
    int getParticleCount() const { return _count; }
    // Seconds of emission so far.
    float getElapsed() const { return _elapsed; }

    // Submits every live particle as one batch of quads.
    void draw(RenderQueue& queue, const AffineTransform& worldTransform, uint8_t opacity,
              const Color3B& color) override;

    // --- single settings (each is also a field of Settings) --------------------------------------
    void setTotalParticles(int n);
    int getTotalParticles() const { return _s.totalParticles; }
    void setDuration(float seconds) { _s.duration = seconds; }
    float getDuration() const { return _s.duration; }
    void setEmissionRate(float perSecond) { _s.emissionRate = perSecond; }
    float getEmissionRate() const { return _s.emissionRate; }
    void setEmitterMode(EmitterMode) {}
    void setLife(float s) { _s.life = s; }
    float getLife() const { return _s.life; }
    void setLifeVar(float s) { _s.lifeVar = s; }
    void setSpeed(float v) { _s.speed = v; }
    float getSpeed() const { return _s.speed; }
    void setSpeedVar(float v) { _s.speedVar = v; }
    void setAngle(float deg) { _s.angle = deg; }
    float getAngle() const { return _s.angle; }
    void setAngleVar(float deg) { _s.angleVar = deg; }
    void setGravity(const Vec2& g) { _s.gravity = g; }
    const Vec2& getGravity() const { return _s.gravity; }
    void setRadialAccel(float a) { _s.radialAccel = a; }
    void setRadialAccelVar(float a) { _s.radialAccelVar = a; }
    void setTangentialAccel(float a) { _s.tangentialAccel = a; }
    void setTangentialAccelVar(float a) { _s.tangentialAccelVar = a; }
    void setSourcePosition(const Vec2& p) { _s.sourcePosition = p; }
    void setPosVar(const Vec2& v) { _s.posVar = v; }
    const Vec2& getPosVar() const { return _s.posVar; }
    void setStartSize(float s) { _s.startSize = s; }
    float getStartSize() const { return _s.startSize; }
    void setStartSizeVar(float s) { _s.startSizeVar = s; }
    void setEndSize(float s) { _s.endSize = s; }
    float getEndSize() const { return _s.endSize; }
    void setEndSizeVar(float s) { _s.endSizeVar = s; }
    void setStartColor(const Color4F& c) { _s.startColor = c; }
    const Color4F& getStartColor() const { return _s.startColor; }
    void setStartColorVar(const Color4F& c) { _s.startColorVar = c; }
    void setEndColor(const Color4F& c) { _s.endColor = c; }
    const Color4F& getEndColor() const { return _s.endColor; }
    void setEndColorVar(const Color4F& c) { _s.endColorVar = c; }
    void setStartSpin(float deg) { _s.startSpin = deg; }
    void setStartSpinVar(float deg) { _s.startSpinVar = deg; }
    void setEndSpin(float deg) { _s.endSpin = deg; }
    void setEndSpinVar(float deg) { _s.endSpinVar = deg; }
    // Additive blending (true) or normal (false).
    void setBlendAdditive(bool additive) { _s.blend = additive ? BlendMode::Additive : BlendMode::Normal; }
    bool isBlendAdditive() const { return _s.blend == BlendMode::Additive; }
    void setPositionType(PositionType t) { _s.positionType = t; }
    PositionType getPositionType() const { return _s.positionType; }
    void setAutoRemoveOnFinish(bool on) { _s.autoRemoveOnFinish = on; }
    bool isAutoRemoveOnFinish() const { return _s.autoRemoveOnFinish; }
    // The particles' picture; null draws flat-colour squares.
    void setTexture(RefPtr<Texture2D> texture) { _texture = std::move(texture); }
    Texture2D* getTexture() const { return _texture.get(); }

protected:
    ParticleSystem() = default;

private:
    void allocate(int n);
    void emit(int n, float stepDt, const AffineTransform& world);
    void integrate(int first, int last, float dt);
    void kill(int i);
    // Kills every particle whose life is over.
    void killFinished();

    Settings _s;
    RefPtr<Texture2D> _texture;
    bool _active = true;
    float _elapsed = 0.f;
    double _emitCounter = 0.0;  // particles owed by the emission rate, fractional
    int _count = 0;
    // Which streams some live particle changes over its life (a bit per stream); the others are not
    // stepped.
    enum : unsigned {
        kSizeChanges = 1,
        kSpinChanges = 2,
        kRedChanges = 4,
        kGreenChanges = 8,
        kBlueChanges = 16,
        kAlphaChanges = 32
    };
    unsigned _changing = 0;

    // One array per field (structure of arrays), sized totalParticles.
    std::vector<float> _x, _y;    // position relative to the birth origin, node units
    std::vector<float> _ox, _oy;  // birth origin in world (Free) or zero (Relative)
    std::vector<float> _dx, _dy;  // velocity
    std::vector<float> _radial, _tangential;
    std::vector<float> _life;  // seconds left
    std::vector<float> _size, _dsize;
    std::vector<float> _rot, _drot;
    std::vector<float> _r, _g, _b, _a, _dr, _dg, _db, _da;

    std::vector<Vertex> _vertices;  // reused each frame
};

}  // namespace eng
