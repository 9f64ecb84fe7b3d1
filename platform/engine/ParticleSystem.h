#pragma once
// Particle systems, from a property-list file or a value map in the particle format:
//   "duration" (seconds, -1 for ever), "maxParticles", "particleLifespan" (+ "Variance"),
//   "emissionRate" (when absent: maxParticles / particleLifespan), "emitterType" (0 gravity,
//   1 radius), "positionType" (0 free, 1 relative, 2 grouped; free when absent), "angle",
//   "speed", "gravityx"/"gravityy", "radialAcceleration", "tangentialAcceleration",
//   "maxRadius"/"minRadius"/"rotatePerSecond" (radius mode), "startParticleSize",
//   "finishParticleSize", "startColorRed".."finishColorAlpha", "rotationStart"/"rotationEnd",
//   "sourcePositionx"/"sourcePositiony" (the system's position), "sourcePositionVariancex/y",
//   "blendFuncSource"/"blendFuncDestination", "textureFileName" (looked up beside the property
//   list first), each with its "…Variance" where the format has one. Embedded image data
//   ("textureImageData") is not decoded: the texture comes from "textureFileName" (a missing image
//   gives the texture cache's placeholder).
//
// A file that is missing or holds no dictionary gives an empty, finished system and a log line.
//
// Emission is deterministic: each system draws its variances from its own generator (seeded with
// a fixed value, or setRandomSeed), never from the game's random numbers, and steps with the frame
// dt: a rate of r particles a second emits one particle each time 1/r seconds have added up.
// While the system is full the emission waits. After `duration` seconds the system stops
// emitting; it is finished once its last particle has died, and then removes itself from its
// parent when auto-remove is on.
//
// Positions: FREE particles stay where they were emitted in the world when the system moves,
// RELATIVE ones move with the system's parent but not with the system, GROUPED ones move with the
// system.
//
// Drawing: one Quad command (kind "Particle") per live particle, with the system's texture and
// blend, the particle's colour and opacity (times the system's displayed colour and opacity) and
// its rotated square of its size.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Value.h"

namespace engine {

class Texture2D;

class ParticleSystem : public Node {
public:
    enum class Mode { GRAVITY, RADIUS };
    enum class PositionType { FREE, RELATIVE, GROUPED };
    static constexpr float DURATION_INFINITY = -1;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1;

    struct Particle {
        Vec2 pos;           // offset from the emitter, in the system's space
        Vec2 birthOrigin;   // FREE: the system's world origin at birth; RELATIVE: its origin in the parent's space
        Color4F color;
        Color4F deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;  // degrees, clockwise
        float timeToLive = 0;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode (radians)
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };

    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithDictionary(const ValueMap& dictionary);
    static ParticleSystem* createWithTotalParticles(int numberOfParticles);

    bool init() override;
    bool initWithFile(const std::string& plistFile);
    // textureDirectory: where "textureFileName" is looked for first ("" = as it stands).
    bool initWithDictionary(const ValueMap& dictionary, const std::string& textureDirectory = "");
    bool initWithTotalParticles(int numberOfParticles);
    ~ParticleSystem() override;

    // ---- running ----
    // Stops emitting (the particles alive live on).
    void stopSystem();
    // Drops every particle and starts emitting again from the beginning.
    void resetSystem();
    bool isActive() const { return _active; }
    bool isFull() const { return static_cast<int>(_particles.size()) >= _totalParticles; }
    // Not emitting and no particle alive.
    bool isFinished() const { return !_active && _particles.empty(); }
    int getParticleCount() const { return static_cast<int>(_particles.size()); }
    const std::vector<Particle>& getParticles() const { return _particles; }
    // Seconds emitted so far in this run.
    float getElapsed() const { return _elapsed; }
    void setAutoRemoveOnFinish(bool autoRemove) { _autoRemoveOnFinish = autoRemove; }
    bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }
    void setRandomSeed(uint32_t seed) { _random.setSeed(seed); }
    // Where the property list came from ("" for a dictionary).
    const std::string& getPlistFile() const { return _plistFile; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

    // ---- properties ----
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    float getEmissionRate() const { return _emissionRate; }
    void setEmissionRate(float rate) { _emissionRate = rate < 0 ? 0 : rate; }
    int getTotalParticles() const { return _totalParticles; }
    // Shrinking below the live count drops the youngest particles.
    void setTotalParticles(int total);
    Mode getEmitterMode() const { return _mode; }
    void setEmitterMode(Mode mode) { _mode = mode; }
    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }
    float getLife() const { return _life; }
    void setLife(float life) { _life = life; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float v) { _lifeVar = v; }
    float getAngle() const { return _angle; }
    void setAngle(float degrees) { _angle = degrees; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float v) { _angleVar = v; }
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const Vec2& p) { _sourcePosition = p; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& v) { _posVar = v; }
    float getStartSize() const { return _startSize; }
    void setStartSize(float s) { _startSize = s; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float v) { _startSizeVar = v; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float s) { _endSize = s; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float v) { _endSizeVar = v; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const Color4F& c) { _startColor = c; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setStartColorVar(const Color4F& c) { _startColorVar = c; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const Color4F& c) { _endColor = c; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const Color4F& c) { _endColorVar = c; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float s) { _startSpin = s; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float v) { _startSpinVar = v; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float s) { _endSpin = s; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float v) { _endSpinVar = v; }
    // Gravity mode.
    const Vec2& getGravity() const { return _gravity; }
    void setGravity(const Vec2& g) { _gravity = g; }
    float getSpeed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    float getSpeedVar() const { return _speedVar; }
    void setSpeedVar(float v) { _speedVar = v; }
    float getRadialAccel() const { return _radialAccel; }
    void setRadialAccel(float a) { _radialAccel = a; }
    float getRadialAccelVar() const { return _radialAccelVar; }
    void setRadialAccelVar(float v) { _radialAccelVar = v; }
    float getTangentialAccel() const { return _tangentialAccel; }
    void setTangentialAccel(float a) { _tangentialAccel = a; }
    float getTangentialAccelVar() const { return _tangentialAccelVar; }
    void setTangentialAccelVar(float v) { _tangentialAccelVar = v; }
    bool getRotationIsDir() const { return _rotationIsDir; }
    void setRotationIsDir(bool b) { _rotationIsDir = b; }
    // Radius mode.
    float getStartRadius() const { return _startRadius; }
    void setStartRadius(float r) { _startRadius = r; }
    float getStartRadiusVar() const { return _startRadiusVar; }
    void setStartRadiusVar(float v) { _startRadiusVar = v; }
    float getEndRadius() const { return _endRadius; }
    void setEndRadius(float r) { _endRadius = r; }
    float getEndRadiusVar() const { return _endRadiusVar; }
    void setEndRadiusVar(float v) { _endRadiusVar = v; }
    float getRotatePerSecond() const { return _rotatePerSecond; }
    void setRotatePerSecond(float degrees) { _rotatePerSecond = degrees; }
    float getRotatePerSecondVar() const { return _rotatePerSecondVar; }
    void setRotatePerSecondVar(float v) { _rotatePerSecondVar = v; }

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }
    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

protected:
    void addParticle();
    void advance(Particle& p, float dt);
    float random11();  // uniform in [-1, 1]
    // Where a particle is drawn, in the system's space.
    Vec2 drawPosition(const Particle& p, const AffineTransform& birthToNode) const;

    std::vector<Particle> _particles;
    std::string _plistFile;
    bool _active = true;
    bool _autoRemoveOnFinish = false;
    float _elapsed = 0;
    float _emitCounter = 0;
    XorShift32 _random{0x2545F491u};

    float _duration = DURATION_INFINITY;
    float _emissionRate = 0;
    int _totalParticles = 0;
    Mode _mode = Mode::GRAVITY;
    PositionType _positionType = PositionType::FREE;
    float _life = 0, _lifeVar = 0;
    float _angle = 0, _angleVar = 0;
    Vec2 _sourcePosition, _posVar;
    float _startSize = 0, _startSizeVar = 0, _endSize = 0, _endSizeVar = 0;
    Color4F _startColor{1, 1, 1, 1}, _startColorVar{0, 0, 0, 0}, _endColor{1, 1, 1, 1}, _endColorVar{0, 0, 0, 0};
    float _startSpin = 0, _startSpinVar = 0, _endSpin = 0, _endSpinVar = 0;
    Vec2 _gravity;
    float _speed = 0, _speedVar = 0;
    float _radialAccel = 0, _radialAccelVar = 0, _tangentialAccel = 0, _tangentialAccelVar = 0;
    bool _rotationIsDir = false;
    float _startRadius = 0, _startRadiusVar = 0, _endRadius = 0, _endRadiusVar = 0;
    float _rotatePerSecond = 0, _rotatePerSecondVar = 0;

    Texture2D* _texture = nullptr;  // retained
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
};

// The quad-drawing particle system the game creates.
class ParticleSystemQuad : public ParticleSystem {
public:
    static ParticleSystemQuad* create();
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* create(const ValueMap& dictionary);
    static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);
};

}  // namespace engine
