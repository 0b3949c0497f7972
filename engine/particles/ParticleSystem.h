// A particle emitter in gravity mode: particles start around the emitter with a speed along an
// angle, fall under a constant gravity, and change size and colour over their life. Particles
// live in the emitter's own space, all drawn as quads of one texture (one draw call).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class ParticleSystem : public Node {
  public:
    struct Color4F {
        float r = 1, g = 1, b = 1, a = 1;
    };
    // Special values for the duration and the end size.
    static constexpr float kDurationInfinity = -1;
    static constexpr float kEndSizeEqualToStartSize = -1;

    static ParticleSystem* create(int totalParticles);
    bool init() override { return init(100); }
    virtual bool init(int totalParticles);

    // Emission.
    void setTotalParticles(int total);
    int getTotalParticles() const { return total_; }
    // Particles per second.
    void setEmissionRate(float rate) { emissionRate_ = rate; }
    float getEmissionRate() const { return emissionRate_; }
    // How long the emitter emits; kDurationInfinity for ever.
    void setDuration(float seconds) { duration_ = seconds; }
    float getDuration() const { return duration_; }
    void setPosVar(Vec2 v) { posVar_ = v; }
    Vec2 getPosVar() const { return posVar_; }
    void setLife(float s) { life_ = s; }
    float getLife() const { return life_; }
    void setLifeVar(float s) { lifeVar_ = s; }
    float getLifeVar() const { return lifeVar_; }

    // Motion (gravity mode). Angles in degrees, counter-clockwise from +x.
    void setGravity(Vec2 g) { gravity_ = g; }
    Vec2 getGravity() const { return gravity_; }
    void setSpeed(float s) { speed_ = s; }
    float getSpeed() const { return speed_; }
    void setSpeedVar(float s) { speedVar_ = s; }
    float getSpeedVar() const { return speedVar_; }
    void setAngle(float a) { angle_ = a; }
    float getAngle() const { return angle_; }
    void setAngleVar(float a) { angleVar_ = a; }
    float getAngleVar() const { return angleVar_; }
    void setRadialAccel(float a) { radialAccel_ = a; }
    void setRadialAccelVar(float a) { radialAccelVar_ = a; }
    void setTangentialAccel(float a) { tangentialAccel_ = a; }
    void setTangentialAccelVar(float a) { tangentialAccelVar_ = a; }

    // Look.
    void setStartSize(float s) { startSize_ = s; }
    float getStartSize() const { return startSize_; }
    void setStartSizeVar(float s) { startSizeVar_ = s; }
    void setEndSize(float s) { endSize_ = s; }
    float getEndSize() const { return endSize_; }
    void setEndSizeVar(float s) { endSizeVar_ = s; }
    void setStartColor(Color4F c) { startColor_ = c; }
    Color4F getStartColor() const { return startColor_; }
    void setStartColorVar(Color4F c) { startColorVar_ = c; }
    Color4F getStartColorVar() const { return startColorVar_; }
    void setEndColor(Color4F c) { endColor_ = c; }
    Color4F getEndColor() const { return endColor_; }
    void setEndColorVar(Color4F c) { endColorVar_ = c; }
    // nullptr draws the built-in soft dot.
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_.get(); }
    // Loads through the texture cache; a missing file is a content error and the particles show
    // as magenta squares.
    void setTextureFile(const std::string& file);

    // The emitter's own random sequence (it never touches the C library's generator).
    void setRandomSeed(uint64_t seed) { random_ = seed ? seed : 1; }
    int getParticleCount() const { return count_; }
    bool isActive() const { return active_; }
    void stopSystem();
    void resetSystem();

    void update(float dt) override;
    void draw(Renderer& renderer, const Affine& nodeToWorld, uint8_t displayedOpacity) override;

    ParticleSystem() = default;

  private:
    struct Particle {
        Vec2 position;  // relative to the emitter
        Vec2 velocity;
        float radialAccel = 0, tangentialAccel = 0;
        float size = 0, sizeDelta = 0;
        Color4F color, colorDelta;
        float timeToLive = 0;
    };
    // Uniform in [-1, 1].
    float randomMinus1To1();
    void emitOne();
    static Texture* defaultTexture();

    std::vector<Particle> particles_;
    int total_ = 0;
    int count_ = 0;
    float emissionRate_ = 10;
    float emitCounter_ = 0;
    float elapsed_ = 0;
    float duration_ = kDurationInfinity;
    bool active_ = true;
    Vec2 posVar_;
    float life_ = 1, lifeVar_ = 0;
    Vec2 gravity_;
    float speed_ = 0, speedVar_ = 0;
    float angle_ = 90, angleVar_ = 0;
    float radialAccel_ = 0, radialAccelVar_ = 0;
    float tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    float startSize_ = 10, startSizeVar_ = 0;
    float endSize_ = kEndSizeEqualToStartSize, endSizeVar_ = 0;
    Color4F startColor_, startColorVar_{0, 0, 0, 0};
    Color4F endColor_, endColorVar_{0, 0, 0, 0};
    RefPtr<Texture> texture_;
    bool missingTexture_ = false;
    uint64_t random_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace engine
