// Gravity-mode particle emitter.
#include "engine/particles/ParticleSystem.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/content/TextureCache.h"
#include "engine/render/SdlTexture.h"

namespace engine {

namespace {
// Emits, moves and draws particles from a fixed pool in which the first count_ entries are the
// live ones. Setters only store settings; emitOne turns them into one particle with its own random
// variation, so a changed setting affects later particles and not those in flight. Each update
// first emits what has fallen due, then ages and moves the live particles, and draw builds one
// quad per live particle. Stopping ends emission but lets live particles finish, while a reset
// drops them at once.
float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
uint8_t toByte(float v) {
    return static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f);
}
}  // namespace

ParticleSystem* ParticleSystem::create(int totalParticles) {
    return makeAutoreleased<ParticleSystem>(totalParticles);
}

bool ParticleSystem::init(int totalParticles) {
    setTotalParticles(totalParticles);
    setAnchorPoint({0, 0});
    scheduleUpdate();
    return true;
}

void ParticleSystem::setTotalParticles(int total) {
    total_ = std::max(0, total);
    // All particle storage is made here, so running emitters never allocate.
    particles_.resize(static_cast<size_t>(total_));
    // Shrinking the pool cuts off live particles past the new end, so count_ never exceeds the
    // storage.
    count_ = std::min(count_, total_);
}

void ParticleSystem::setTexture(Texture* texture) {
    texture_ = texture;
    missingTexture_ = false;
}

void ParticleSystem::setTextureFile(const std::string& file) {
    Texture* texture = TextureCache::instance().addImage(file);
    setTexture(texture);
    // Must follow setTexture, which clears this flag.
    missingTexture_ = texture == nullptr;
}

// Only emission ends here; update keeps ageing the particles already in flight until they die.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    count_ = 0;
    emitCounter_ = 0;
}

float ParticleSystem::randomMinus1To1() {
    // xorshift64*: cheap and the emitter's own, so it leaves the game's generator alone.
    random_ ^= random_ >> 12;
    // The state must never be zero, since the shifts and xors would then yield zero for ever;
    // setRandomSeed replaces a zero seed by 1.
    random_ ^= random_ << 25;
    random_ ^= random_ >> 27;
    const uint64_t r = random_ * 0x2545F4914F6CDD1Dull;
    // The top 24 bits fit a float exactly: 0 gives -1, 2^23 gives 0, and the largest value lands
    // just below 1.
    return static_cast<float>(r >> 40) / static_cast<float>(1 << 23) - 1.0f;
}

void ParticleSystem::emitOne() {
    // The caller must have checked count_ < total_, as update does; otherwise this indexes past
    // the pool.
    Particle& p = particles_[static_cast<size_t>(count_++)];
    p.timeToLive = std::max(0.0f, life_ + lifeVar_ * randomMinus1To1());
    p.position = {posVar_.x * randomMinus1To1(), posVar_.y * randomMinus1To1()};
    const float angle =
        (angle_ + angleVar_ * randomMinus1To1()) * static_cast<float>(std::numbers::pi) / 180.0f;
    const float speed = speed_ + speedVar_ * randomMinus1To1();
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.radialAccel = radialAccel_ + radialAccelVar_ * randomMinus1To1();
    p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * randomMinus1To1();
    const float startSize = std::max(0.0f, startSize_ + startSizeVar_ * randomMinus1To1());
    const float endSize = endSize_ == kEndSizeEqualToStartSize
                              ? startSize
                              : std::max(0.0f, endSize_ + endSizeVar_ * randomMinus1To1());
    p.size = startSize;
    // A particle born with no life still needs a divisor for its deltas; the ageing loop of the
    // same update removes it.
    const float life = p.timeToLive > 0 ? p.timeToLive : 1;
    p.sizeDelta = (endSize - startSize) / life;
    const Color4F start{clamp01(startColor_.r + startColorVar_.r * randomMinus1To1()),
                        clamp01(startColor_.g + startColorVar_.g * randomMinus1To1()),
                        clamp01(startColor_.b + startColorVar_.b * randomMinus1To1()),
                        clamp01(startColor_.a + startColorVar_.a * randomMinus1To1())};
    const Color4F end{clamp01(endColor_.r + endColorVar_.r * randomMinus1To1()),
                      clamp01(endColor_.g + endColorVar_.g * randomMinus1To1()),
                      clamp01(endColor_.b + endColorVar_.b * randomMinus1To1()),
                      clamp01(endColor_.a + endColorVar_.a * randomMinus1To1())};
    p.color = start;
    p.colorDelta = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};
}

void ParticleSystem::update(float dt) {
    if (active_ && emissionRate_ > 0) {
        const float interval = 1.0f / emissionRate_;
        // Time is not banked while the pool is full, so freed places are not filled by a burst of
        // overdue particles.
        if (count_ < total_) emitCounter_ += dt;
        // The remainder carries over to the next frame: at 10 particles/s a dt of 0.25 emits two
        // and leaves about 0.05 s.
        while (count_ < total_ && emitCounter_ > interval) {
            emitOne();
            emitCounter_ -= interval;
        }
        // The duration clock runs only while the emitter is active with a positive rate, so a rate
        // of 0 also pauses it.
        elapsed_ += dt;
        if (duration_ != kDurationInfinity && elapsed_ > duration_) stopSystem();
    }
    for (int i = 0; i < count_;) {
        Particle& p = particles_[static_cast<size_t>(i)];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last live particle takes the dead one's place.
            p = particles_[static_cast<size_t>(--count_)];
            // Without advancing i, so that the particle just moved into this slot gets its own
            // step in this frame.
            continue;
        }
        Vec2 radial;
        const float len = p.position.length();
        // A particle exactly on the emitter has no outward direction, and dividing by its zero
        // length must be avoided.
        if (len > 0) radial = p.position * (1.0f / len);
        // The outward direction turned 90 degrees counter-clockwise: (1, 0) becomes (0, 1).
        const Vec2 tangential(-radial.y, radial.x);
        const Vec2 accel = gravity_ + radial * p.radialAccel + tangential * p.tangentialAccel;
        p.velocity += accel * dt;
        p.position += p.velocity * dt;
        p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
        p.color.r += p.colorDelta.r * dt;
        p.color.g += p.colorDelta.g * dt;
        p.color.b += p.colorDelta.b * dt;
        p.color.a += p.colorDelta.a * dt;
        ++i;
    }
}

Texture* ParticleSystem::defaultTexture() {
    // A 32 x 32 white dot with a soft edge, made once.
    static RefPtr<Texture> dot = [] {
        const int n = 32;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < n; ++y) {
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < n; ++x) {
                const float dx = (x + 0.5f - n / 2.0f) / (n / 2.0f);
                const float dy = (y + 0.5f - n / 2.0f) / (n / 2.0f);
                // Alpha falls linearly from the centre to zero at the inscribed circle. Pixel (16,
                // 16) is 0.044 from the centre and gets alpha 244; the corners lie beyond 1 and
                // clamp to 0.
                const float a = clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
                row[x] = (static_cast<uint32_t>(toByte(a)) << 24) | 0x00FFFFFFu;
            }
        }
        return RefPtr<Texture>(SdlTexture::create(s));
    }();
    return dot.get();
}

void ParticleSystem::draw(Renderer& renderer, const Affine& nodeToWorld, uint8_t displayedOpacity) {
    if (count_ == 0) return;
    Texture* texture = missingTexture_ ? nullptr : texture_ ? texture_.get() : defaultTexture();
    const float opacity = displayedOpacity / 255.0f;
    Vertex quad[4];
    // Corner order is bottom left, bottom right, top left, top right, matching corners below; v is
    // 1 at the bottom because image rows run downwards.
    static const float us[4] = {0, 1, 0, 1}, vs[4] = {1, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        quad[i].u = us[i];
        quad[i].v = vs[i];
    }
    for (int i = 0; i < count_; ++i) {
        const Particle& p = particles_[static_cast<size_t>(i)];
        const float h = p.size * 0.5f;
        // Node opacity scales alpha only: a particle alpha of 0.5 under opacity 128 gives 64.
        // toByte also clamps colours that the per-frame deltas have carried slightly out of range.
        const Color4B color = missingTexture_
                                  ? Color4B{255, 0, 255, toByte(p.color.a * opacity)}
                                  : Color4B{toByte(p.color.r), toByte(p.color.g), toByte(p.color.b),
                                            toByte(p.color.a * opacity)};
        const Vec2 corners[4] = {{p.position.x - h, p.position.y - h},
                                 {p.position.x + h, p.position.y - h},
                                 {p.position.x - h, p.position.y + h},
                                 {p.position.x + h, p.position.y + h}};
        for (int k = 0; k < 4; ++k) {
            quad[k].position = nodeToWorld.apply(corners[k]);
            quad[k].color = color;
        }
        renderer.drawQuad(texture, quad);
    }
}

}  // namespace engine
