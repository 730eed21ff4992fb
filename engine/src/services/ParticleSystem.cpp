/*
 * Simulates and draws a particle effect held as parallel arrays, one float stream per property, in
 * which slots 0 to _count - 1 are the living particles. Each update ages the living, removes the
 * finished by moving the last particle into the gap, then emits what the rate owes; draw turns the
 * survivors into one batch of quads. The _changing bits record which properties have a non-zero
 * rate, so that integrate can skip the rest. Changing the total reallocates the arrays and drops
 * the living particles.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Random.h"

namespace eng {

namespace {

constexpr float kDegToRad = kPi / 180.f;

// The result lies within variance on either side of base: 180 with 50 gives 130 to 230. A zero
// variance draws no random number, so turning one on or off shifts the sequence a seeded run sees.
inline float vary(float base, float variance) {
    return variance == 0.f ? base : base + variance * randomMinus1To1();
}

inline float clamp01(float v) {
    return clampValue(v, 0.f, 1.f);
}

// Clamping first keeps a channel that has drifted out of 0 to 1 from wrapping round in the byte.
// The half rounds to nearest: 0.5 at scale 255 gives 128.
inline uint8_t toByte(float v, float scale) {
    return static_cast<uint8_t>(clamp01(v) * scale + 0.5f);
}

}  // namespace

RefPtr<ParticleSystem> ParticleSystem::createWithTotalParticles(int totalParticles) {
    RefPtr<ParticleSystem> p(new ParticleSystem());
    if (!p->initWithTotalParticles(totalParticles)) {
        return nullptr;
    }
    return p;
}

RefPtr<ParticleSystem> ParticleSystem::create(const Settings& settings) {
    RefPtr<ParticleSystem> p = createWithTotalParticles(settings.totalParticles);
    if (p) {
        // Comes after initialisation, which puts every setting except the total back to its
        // default.
        p->setSettings(settings);
    }
    return p;
}

ParticleSystem::Settings ParticleSystem::fireworksSettings(int totalParticles) {
    Settings s;
    s.totalParticles = totalParticles;
    s.duration = kDurationInfinity;
    s.gravity = Vec2(0.f, -90.f);
    s.angle = 90.f;
    s.angleVar = 20.f;
    s.speed = 180.f;
    s.speedVar = 50.f;
    s.life = 3.5f;
    s.lifeVar = 1.f;
    // Births balance deaths at the mean life, so the system stays nearly full: 350 particles over
    // 3.5 s make 100 a second.
    s.emissionRate = static_cast<float>(totalParticles) / s.life;
    s.startColor = Color4F(0.5f, 0.5f, 0.5f, 1.f);
    s.startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.1f);
    s.endColor = Color4F(0.1f, 0.1f, 0.1f, 0.2f);
    s.endColorVar = Color4F(0.1f, 0.1f, 0.1f, 0.2f);
    s.startSize = 8.f;
    s.startSizeVar = 2.f;
    s.endSize = kStartSizeEqualToEndSize;
    s.blend = BlendMode::Normal;
    return s;
}

ParticleSystem::Settings ParticleSystem::snowSettings(int totalParticles) {
    Size win = Director::getInstance()->getWinSize();
    Settings s;
    s.totalParticles = totalParticles;
    s.duration = kDurationInfinity;
    s.gravity = Vec2(0.f, -1.f);
    s.angle = -90.f;
    s.angleVar = 5.f;
    s.speed = 5.f;
    s.speedVar = 1.f;
    s.life = 45.f;
    s.lifeVar = 15.f;
    // With a mean life of 45 s about 450 flakes are alive at once; a smaller total caps the number
    // below that.
    s.emissionRate = 10.f;
    // The variance reaches both ways, so half the width covers the whole window when the node
    // stands at its middle.
    s.posVar = Vec2(win.width / 2.f, 0.f);
    s.startColor = Color4F(1.f, 1.f, 1.f, 1.f);
    s.endColor = Color4F(1.f, 1.f, 1.f, 0.f);
    s.startSize = 10.f;
    s.startSizeVar = 5.f;
    s.endSize = kStartSizeEqualToEndSize;
    s.blend = BlendMode::Normal;
    return s;
}

RefPtr<ParticleSystem> ParticleSystem::createFireworks(int totalParticles) {
    RefPtr<ParticleSystem> p = create(fireworksSettings(totalParticles));
    if (p) {
        Size win = Director::getInstance()->getWinSize();
        p->setPosition(win.width / 2.f, win.height / 2.f);
    }
    return p;
}

RefPtr<ParticleSystem> ParticleSystem::createSnow(int totalParticles) {
    RefPtr<ParticleSystem> p = create(snowSettings(totalParticles));
    if (p) {
        Size win = Director::getInstance()->getWinSize();
        // The largest flake is 15 across and reaches 7.5 below its centre, so from 10 above the
        // edge it starts out of view.
        p->setPosition(win.width / 2.f, win.height + 10.f);
    }
    return p;
}

ParticleSystem::~ParticleSystem() = default;

bool ParticleSystem::init() {
    return initWithTotalParticles(_s.totalParticles);
}

bool ParticleSystem::initWithTotalParticles(int totalParticles) {
    if (!Node::init()) {
        return false;
    }
    if (totalParticles <= 0) {
        log("ParticleSystem: refused a system of %d particles (needs at least 1)", totalParticles);
        return false;
    }
    _s = Settings();
    _s.totalParticles = totalParticles;
    allocate(totalParticles);
    resetSystem();  // schedules the update, paused until the system is on the stage
    return true;
}

void ParticleSystem::setSettings(const Settings& settings) {
    int oldTotal = _s.totalParticles;
    _s = settings;
    // The old total goes back first, because setTotalParticles compares it with the new one to
    // decide on reallocating. If the new total is refused, _s still agrees with the arrays.
    _s.totalParticles = oldTotal;
    setTotalParticles(settings.totalParticles);
}

void ParticleSystem::setTotalParticles(int n) {
    if (n <= 0) {
        log("ParticleSystem: refused a total of %d particles; keeping %d", n, _s.totalParticles);
        return;
    }
    // An unchanged total keeps the living particles; any other accepted one clears them below.
    if (n == _s.totalParticles && static_cast<int>(_x.size()) == n) {
        return;
    }
    _s.totalParticles = n;
    allocate(n);
    _count = 0;
    _changing = 0;
}

void ParticleSystem::allocate(int n) {
    auto size = static_cast<size_t>(n);
    for (auto* v : {&_x,   &_y,    &_ox, &_oy, &_dx, &_dy, &_radial, &_tangential, &_life, &_size, &_dsize,
                    &_rot, &_drot, &_r,  &_g,  &_b,  &_a,  &_dr,     &_dg,         &_db,   &_da}) {
        v->assign(size, 0.f);
    }
    _vertices.clear();
    // Four vertices for each possible particle, so the resize in draw stays within this capacity.
    _vertices.reserve(size * 4);
}

// Ends emission but leaves the living particles alone: update goes on moving them until the last
// one dies, and only then unschedules itself.
void ParticleSystem::stopSystem() {
    _active = false;
    _elapsed = _s.duration;
    _emitCounter = 0.0;
}

void ParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0.f;
    _emitCounter = 0.0;
    _count = 0;
    _changing = 0;
    if (!isUpdateScheduled()) {
        scheduleUpdate();  // a finished system stopped stepping; it moves again
    }
}

void ParticleSystem::prefill(float seconds) {
    const Settings& s = _s;
    if (!(seconds > 0.f)) {
        return;
    }
    const bool steer = s.radialAccel != 0.f || s.radialAccelVar != 0.f || s.tangentialAccel != 0.f ||
                       s.tangentialAccelVar != 0.f;
    // The shortcut below needs motion under gravity alone, empty arrays so that particle k lands
    // in slot k, and endless, active emission. Anything else is stepped through update, at most a
    // second at a time: 2.5 s runs as 1, 1 and 0.5.
    if (steer || _count > 0 || !_active || s.duration != kDurationInfinity || !(s.emissionRate > 0.f)) {
        for (float left = seconds; left > 0.f; left -= 1.f) {
            update(std::min(left, 1.f));
        }
        return;
    }
    // Only the births of the last life time can still live, and a full system keeps the youngest.
    const float window = std::min(
        {seconds, s.life + std::fabs(s.lifeVar), static_cast<float>(s.totalParticles) / s.emissionRate});
    // At 10 births a second, a life of 45 with variance 15 and room for 700, a prefill of 100 s
    // takes the least of 100, 60 and 70: a window of 60 s and 600 births.
    const int n = std::min(s.totalParticles, static_cast<int>(window * s.emissionRate));
    if (n > 0) {
        emit(n, window, getNodeToWorldTransform());
        // emit moved each by one step of its age a (spread over the window as it spreads births over a
        // step): x0 + (v + g a) a. Steady motion from birth is x0 + v a + g a^2 / 2.
        for (int k = 0; k < n; ++k) {
            // Must stay the same formula as the age in emit, or the correction would not match the
            // step each particle really took.
            const float a = window * (static_cast<float>(n - k) - 0.5f) / static_cast<float>(n);
            _x[static_cast<size_t>(k)] -= 0.5f * s.gravity.x * a * a;
            _y[static_cast<size_t>(k)] -= 0.5f * s.gravity.y * a * a;
        }
    }
    // Has to follow the correction: a kill moves particles between slots, and k would no longer
    // tell a particle's age.
    killFinished();
    _elapsed += seconds;
}

// Fills the slots after the living ones and stops when the system is full. The order of the random
// draws is part of the result: moving one changes what a given seed produces.
void ParticleSystem::emit(int n, float stepDt, const AffineTransform& world) {
    const Settings& s = _s;
    // A free particle remembers where the node stood at its birth, so moving the node later does
    // not drag it along. Otherwise the origin is zero and draw applies the node's full transform.
    Vec2 origin = s.positionType == PositionType::Free ? world.apply(Vec2::ZERO) : Vec2::ZERO;
    for (int k = 0; k < n && _count < s.totalParticles; ++k) {
        int i = _count++;
        // The floor keeps the divisions by life below finite, even if the variance takes the life
        // to zero or less.
        float life = std::max(vary(s.life, s.lifeVar), 1e-4f);
        _life[i] = life;
        _x[i] = s.sourcePosition.x + s.posVar.x * randomMinus1To1();
        _y[i] = s.sourcePosition.y + s.posVar.y * randomMinus1To1();
        _ox[i] = origin.x;
        _oy[i] = origin.y;

        float angle = vary(s.angle, s.angleVar) * kDegToRad;
        float speed = vary(s.speed, s.speedVar);
        _dx[i] = std::cos(angle) * speed;
        _dy[i] = std::sin(angle) * speed;
        _radial[i] = vary(s.radialAccel, s.radialAccelVar);
        _tangential[i] = vary(s.tangentialAccel, s.tangentialAccelVar);

        float startSize = std::max(vary(s.startSize, s.startSizeVar), 0.f);
        _size[i] = startSize;
        if (s.endSize == kStartSizeEqualToEndSize) {
            _dsize[i] = 0.f;
        } else {
            // Rates are per second and linear, reaching the end value just as life runs out: from
            // 8 to 2 over 3 s is -2 a second.
            _dsize[i] = (std::max(vary(s.endSize, s.endSizeVar), 0.f) - startSize) / life;
        }

        float startSpin = vary(s.startSpin, s.startSpinVar);
        _rot[i] = startSpin;
        _drot[i] = (vary(s.endSpin, s.endSpinVar) - startSpin) / life;

        // Both ends are clamped before the rate is taken, so a colour spends its whole life fading
        // between two values that can be shown.
        float r0 = clamp01(vary(s.startColor.r, s.startColorVar.r));
        float g0 = clamp01(vary(s.startColor.g, s.startColorVar.g));
        float b0 = clamp01(vary(s.startColor.b, s.startColorVar.b));
        float a0 = clamp01(vary(s.startColor.a, s.startColorVar.a));
        _r[i] = r0;
        _g[i] = g0;
        _b[i] = b0;
        _a[i] = a0;
        _dr[i] = (clamp01(vary(s.endColor.r, s.endColorVar.r)) - r0) / life;
        _dg[i] = (clamp01(vary(s.endColor.g, s.endColorVar.g)) - g0) / life;
        _db[i] = (clamp01(vary(s.endColor.b, s.endColorVar.b)) - b0) / life;
        _da[i] = (clamp01(vary(s.endColor.a, s.endColorVar.a)) - a0) / life;

        // Set before the integrate call below, which skips any stream whose bit is clear. Bits
        // gather until the system is empty, so one may outlast the particle that set it; the
        // others then just add zero.
        _changing |= (_dsize[i] != 0.f ? kSizeChanges : 0u) | (_drot[i] != 0.f ? kSpinChanges : 0u) |
                     (_dr[i] != 0.f ? kRedChanges : 0u) | (_dg[i] != 0.f ? kGreenChanges : 0u) |
                     (_db[i] != 0.f ? kBlueChanges : 0u) | (_da[i] != 0.f ? kAlphaChanges : 0u);

        // Particles owed within one step are spread over it, as if each were born at its own moment;
        // a long step (a warm-up of 1 s) then gives a trail instead of one clump.
        float age = stepDt * (static_cast<float>(n - k) - 0.5f) / static_cast<float>(n);
        // Four births in a step of 1 s get ages 0.875, 0.625, 0.375 and 0.125, the oldest in the
        // lowest slot.
        integrate(i, i + 1, age);
    }
}

namespace {

// values[i] += deltas[i] * dt: one stream a loop, so that the compiler steps several at once.
void advance(float* __restrict values, const float* __restrict deltas, int first, int last, float dt) {
    // The two arrays must not overlap: __restrict promises the compiler that they don't.
    for (int i = first; i < last; ++i) {
        values[i] += deltas[i] * dt;
    }
}

}  // namespace

// Steps the slots from first up to, but not including, last. Velocity changes before position, so
// the position uses the new velocity; the correction in prefill is worked out for this order and
// must change with it.
void ParticleSystem::integrate(int first, int last, float dt) {
    const float gx = _s.gravity.x;
    const float gy = _s.gravity.y;
    float* __restrict x = _x.data();
    float* __restrict y = _y.data();
    float* __restrict dx = _dx.data();
    float* __restrict dy = _dy.data();
    bool steer = _s.radialAccel != 0.f || _s.radialAccelVar != 0.f || _s.tangentialAccel != 0.f ||
                 _s.tangentialAccelVar != 0.f;
    if (steer) {
        for (int i = first; i < last; ++i) {
            // Positions are relative to the particle's origin, so this is the distance from it. A
            // particle exactly there has no direction and feels gravity alone.
            float len = std::sqrt(x[i] * x[i] + y[i] * y[i]);
            float nx = len > 0.f ? x[i] / len : 0.f;
            float ny = len > 0.f ? y[i] / len : 0.f;
            // Tangential is the radial direction turned a quarter to the left.
            float ax = gx + nx * _radial[i] - ny * _tangential[i];
            float ay = gy + ny * _radial[i] + nx * _tangential[i];
            dx[i] += ax * dt;
            dy[i] += ay * dt;
        }
    } else {
        for (int i = first; i < last; ++i) {
            dx[i] += gx * dt;
            dy[i] += gy * dt;
        }
    }
    advance(x, dx, first, last, dt);
    advance(y, dy, first, last, dt);
    float* __restrict life = _life.data();
    for (int i = first; i < last; ++i) {
        life[i] -= dt;
    }
    // Streams whose every live delta is zero are left as they are (snow keeps its size, spin and
    // colour and only fades).
    if (_changing & kSizeChanges) {
        float* __restrict size = _size.data();
        const float* __restrict dsize = _dsize.data();
        for (int i = first; i < last; ++i) {
            // A shrinking particle can overshoot in its last step; below zero its quad would grow
            // again, turned half round.
            size[i] = std::max(size[i] + dsize[i] * dt, 0.f);
        }
    }
    // Colours may run past 0 or 1 here, since toByte clamps them when they are drawn.
    const struct {
        unsigned bit;
        std::vector<float>& values;
        const std::vector<float>& deltas;
    } streams[] = {{kSpinChanges, _rot, _drot},
                   {kRedChanges, _r, _dr},
                   {kGreenChanges, _g, _dg},
                   {kBlueChanges, _b, _db},
                   {kAlphaChanges, _a, _da}};
    for (const auto& stream : streams) {
        if (_changing & stream.bit) {
            advance(stream.values.data(), stream.deltas.data(), first, last, dt);
        }
    }
}

void ParticleSystem::killFinished() {
    for (int i = 0; i < _count;) {
        if (_life[static_cast<size_t>(i)] <= 0.f) {
            // No step forward after a kill: slot i now holds what was the last particle, which has
            // not been tested yet.
            kill(i);
        } else {
            ++i;
        }
    }
    if (_count == 0) {
        _changing = 0;
    }
}

// Costs the same however many particles live, but does not keep their order. Every stream must be
// in the list, or a moved particle would take over a dead one's value; allocate lists the same
// streams.
void ParticleSystem::kill(int i) {
    int last = --_count;
    if (i == last) {
        return;
    }
    for (auto* v : {&_x,   &_y,    &_ox, &_oy, &_dx, &_dy, &_radial, &_tangential, &_life, &_size, &_dsize,
                    &_rot, &_drot, &_r,  &_g,  &_b,  &_a,  &_dr,     &_dg,         &_db,   &_da}) {
        (*v)[static_cast<size_t>(i)] = (*v)[static_cast<size_t>(last)];
    }
}

void ParticleSystem::update(float dt) {
    if (dt < 0.f) {
        return;
    }
    // Age the living first, so that those born in this step are not aged twice.
    integrate(0, _count, dt);
    killFinished();

    if (_active && _s.emissionRate > 0.f) {
        float emitDt = dt;
        if (_s.duration != kDurationInfinity && _elapsed + dt > _s.duration) {
            // Emission covers just the part of the step inside the duration: at 0.45 s of 0.5, a
            // step of 0.1 emits for 0.05.
            emitDt = std::max(_s.duration - _elapsed, 0.f);
        }
        if (_count < _s.totalParticles) {
            // The fraction carries over: 25 a second in steps of 0.1 s owes 2.5, so 2 are born and
            // 0.5 waits; the next step reaches 3.
            _emitCounter += static_cast<double>(emitDt) * _s.emissionRate;
        } else {
            _emitCounter = 0.0;  // a full system does not save up a burst for later
        }
        // The small allowance keeps rounding from losing the last particle of an exact count
        // (20 a second for 0.5 s in 1/60 s steps is 10, not 9).
        auto owed = static_cast<int>(_emitCounter + 1e-4);
        int n = std::min(owed, _s.totalParticles - _count);
        // Subtracts all that was owed, not just the n that fitted, so births without room are
        // dropped. The allowance can round owed up past the counter, hence the floor at zero.
        _emitCounter = std::max(_emitCounter - owed, 0.0);
        if (n > 0) {
            emit(n, emitDt, getNodeToWorldTransform());
        }
        _elapsed += dt;
        if (_s.duration != kDurationInfinity && _elapsed >= _s.duration) {
            stopSystem();
        }
    }

    if (!_active && _count == 0) {
        // Nothing left to move: a finished system takes no more frames, so a still screen stays still.
        unscheduleUpdate();
        if (_s.autoRemoveOnFinish && getParent()) {
            RefPtr<Node> keepAlive(this);  // the parent may hold the last reference
            removeFromParentAndCleanup(true);
        }
    }
}

void ParticleSystem::draw(RenderQueue& queue, const AffineTransform& world, uint8_t opacity,
                          const Color3B& color) {
    if (_count == 0) {
        return;
    }
    _vertices.resize(static_cast<size_t>(_count) * 4);
    Vertex* out = _vertices.data();
    const bool freeMode = _s.positionType == PositionType::Free;
    const auto cr = static_cast<float>(color.r), cg = static_cast<float>(color.g),
               cb = static_cast<float>(color.b);
    const auto ca = static_cast<float>(opacity);
    // Snow goes on falling long after it has left the screen: such flakes are not handed on. A
    // queue that shows the whole plane gets the loop without the test.
    const Rect area = queue.getVisibleArea();
    const float minX = area.getMinX(), maxX = area.getMaxX(), minY = area.getMinY(), maxY = area.getMaxY();
    const bool cull = area.size.width < RenderQueue::kWholePlane.size.width ||
                      area.size.height < RenderQueue::kWholePlane.size.height;
    auto fill = [&](auto culling) {
        int drawn = 0;
        for (int i = 0; i < _count; ++i) {
            Vec2 centre = freeMode ? Vec2(_ox[i], _oy[i]) + world.applyVector(Vec2(_x[i], _y[i]))
                                   : world.apply(Vec2(_x[i], _y[i]));
            float h = _size[i] * 0.5f;
            // Corner offsets, turned clockwise by the spin, then through the node's linear transform.
            Vec2 ex(h, 0.f), ey(0.f, h);
            // Unspun particles skip the sine and cosine.
            if (_rot[i] != 0.f) {
                float rad = -_rot[i] * kDegToRad;
                float c = std::cos(rad), sn = std::sin(rad);
                ex = Vec2(h * c, h * sn);
                ey = Vec2(-h * sn, h * c);
            }
            ex = world.applyVector(ex);
            ey = world.applyVector(ey);
            if constexpr (decltype(culling)::value) {
                // Half the width and height of the upright box around the turned quad. A size of
                // 10 turned by 45 degrees reaches about 7.07 each way, not 5.
                const float reachX = std::fabs(ex.x) + std::fabs(ey.x);
                const float reachY = std::fabs(ex.y) + std::fabs(ey.y);
                if (centre.x + reachX < minX || centre.x - reachX > maxX || centre.y + reachY < minY ||
                    centre.y - reachY > maxY) {
                    continue;
                }
            }
            uint8_t r = toByte(_r[i], cr), g = toByte(_g[i], cg), b = toByte(_b[i], cb),
                    a = toByte(_a[i], ca);
            // Culling packs the visible quads at the front of the buffer, so that one submit
            // covers them; without it drawn would equal i anyway.
            Vertex* q = out + (decltype(culling)::value ? drawn : i) * 4;
            ++drawn;
            // Lower left, lower right, upper left, upper right. The texture coordinates below
            // follow the same order, with v running against y.
            const Vec2 corners[4] = {centre - ex - ey, centre + ex - ey, centre - ex + ey, centre + ex + ey};
            const float us[4] = {0.f, 1.f, 0.f, 1.f};
            const float vs[4] = {1.f, 1.f, 0.f, 0.f};
            for (int c = 0; c < 4; ++c) {
                q[c].x = corners[c].x;
                q[c].y = corners[c].y;
                q[c].r = r;
                q[c].g = g;
                q[c].b = b;
                q[c].a = a;
                q[c].u = us[c];
                q[c].v = vs[c];
            }
        }
        return drawn;
    };
    // The tag type picks the loop at compile time, so the uncut version carries no test per
    // particle.
    const int drawn = cull ? fill(std::true_type{}) : fill(std::false_type{});
    if (drawn > 0) {
        queue.submitQuads(_texture.get(), _s.blend, out, drawn);
    }
}

}  // namespace eng
