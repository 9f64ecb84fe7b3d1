/*
 * Builds a particle emitter from a property list, a value map or a bare particle count, then
 * simulates and draws its particles. The factories funnel into one of the init methods, and those
 * that succeed end in initWithTotalParticles, which sets up the node and the run state. On each
 * frame update ages and moves the live particles, emits new ones through addParticle, ends the run
 * when its duration is up and may take the system off its parent. draw changes no particle: it
 * turns the list into quads, using the birth origin that addParticle stored to undo later movement
 * of the system.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {
// Tolerance in seconds for sums of frame times. Ten steps of 0.1 may add up to slightly less than
// 1, and without the slack a birth, a death or the end of the run would slip to the next frame.
constexpr float kTimeSlack = 1e-5f;

float number(const ValueMap& d, const char* key, float fallback = 0) {
    auto it = d.find(key);
    return it == d.end() ? fallback : it->second.asFloat();
}

// Reads four keys made from the prefix, such as "startColorRed" for "startColor". A missing
// channel is 0, alpha included, so a colour absent from the dictionary is transparent black and
// not the white of the field defaults.
Color4F colour(const ValueMap& d, const char* prefix) {
    std::string p(prefix);
    return Color4F(number(d, (p + "Red").c_str()), number(d, (p + "Green").c_str()), number(d, (p + "Blue").c_str()),
                   number(d, (p + "Alpha").c_str()));
}

// Keeps the trailing slash so that a file name can be appended directly: "fx/fire.plist" gives
// "fx/", and a path without a slash gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Shared two-step construction: a system whose init fails is deleted and the caller gets null. A
// successful one is autoreleased, so a caller that wants to keep it must retain it or add it to a
// parent.
template <typename T, typename Init>
T* build(Init&& init) {
    T* system = new T();
    if (init(system)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}
}  // namespace

// ---- creation ----

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return build<ParticleSystem>([&](ParticleSystem* s) { return s->initWithFile(plistFile); });
}

ParticleSystem* ParticleSystem::createWithDictionary(const ValueMap& dictionary) {
    return build<ParticleSystem>([&](ParticleSystem* s) { return s->initWithDictionary(dictionary); });
}

// The emission rate stays at 0 here, so nothing is emitted until setEmissionRate is called with a
// positive value.
ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles) {
    return build<ParticleSystem>([&](ParticleSystem* s) { return s->initWithTotalParticles(numberOfParticles); });
}

ParticleSystemQuad* ParticleSystemQuad::create() {
    return build<ParticleSystemQuad>([&](ParticleSystem* s) { return s->init(); });
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    return build<ParticleSystemQuad>([&](ParticleSystem* s) { return s->initWithFile(plistFile); });
}

ParticleSystemQuad* ParticleSystemQuad::create(const ValueMap& dictionary) {
    return build<ParticleSystemQuad>([&](ParticleSystem* s) { return s->initWithDictionary(dictionary); });
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles) {
    return build<ParticleSystemQuad>([&](ParticleSystem* s) { return s->initWithTotalParticles(numberOfParticles); });
}

bool ParticleSystem::init() { return initWithTotalParticles(150); }

bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
    // Calls the base class version by name, because this class's own init calls back into this
    // method and would recurse without end.
    if (!Node::init()) return false;
    _totalParticles = std::max(0, numberOfParticles);
    // Capped so that a huge maximum does not claim its memory up front; the vector still grows
    // past 10000 when that many are alive.
    _particles.reserve(static_cast<size_t>(std::min(_totalParticles, 10000)));
    _active = true;
    _elapsed = 0;
    _emitCounter = 0;
    return true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Scheduled here so that a system taken out with clean-up and put back runs again.
    scheduleUpdate();
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    _plistFile = plistFile;
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(plistFile);
    if (dict.empty()) {
        log("ParticleSystem: no particle definition in \"%s\"; the system is empty", plistFile.c_str());
        if (!initWithTotalParticles(0)) return false;
        // initWithTotalParticles has just switched the system on, so this must follow it. With no
        // particles and no emission isFinished is true at once, and auto-remove can act on the
        // first update.
        _active = false;
        return true;
    }
    return initWithDictionary(dict, directoryOf(plistFile));
}

// Overwrites the settings from the dictionary, with absent numbers mostly becoming 0. Without
// "maxParticles" the limit is 0, so the system counts as full and never emits.
bool ParticleSystem::initWithDictionary(const ValueMap& d, const std::string& textureDirectory) {
    int total = static_cast<int>(number(d, "maxParticles"));
    if (!initWithTotalParticles(total)) return false;
    if (d.empty()) {
        log("ParticleSystem: empty particle dictionary; the system is empty");
        _active = false;
        return true;
    }

    _angle = number(d, "angle");
    _angleVar = number(d, "angleVariance");
    _duration = number(d, "duration", DURATION_INFINITY);

    _startColor = colour(d, "startColor");
    _startColorVar = colour(d, "startColorVariance");
    _endColor = colour(d, "finishColor");
    _endColorVar = colour(d, "finishColorVariance");

    _startSize = number(d, "startParticleSize");
    _startSizeVar = number(d, "startParticleSizeVariance");
    _endSize = number(d, "finishParticleSize");
    _endSizeVar = number(d, "finishParticleSizeVariance");

    // The node is moved only if the dictionary gives at least one coordinate, which leaves a
    // position set beforehand intact; the other coordinate then becomes 0. _sourcePosition, the
    // offset within the system, is not touched.
    if (hasKey(d, "sourcePositionx") || hasKey(d, "sourcePositiony"))
        setPosition(number(d, "sourcePositionx"), number(d, "sourcePositiony"));
    _posVar = Vec2(number(d, "sourcePositionVariancex"), number(d, "sourcePositionVariancey"));

    _startSpin = number(d, "rotationStart");
    _startSpinVar = number(d, "rotationStartVariance");
    _endSpin = number(d, "rotationEnd");
    _endSpinVar = number(d, "rotationEndVariance");

    _mode = static_cast<int>(number(d, "emitterType")) == 1 ? Mode::RADIUS : Mode::GRAVITY;
    switch (static_cast<int>(number(d, "positionType"))) {
        case 1: _positionType = PositionType::RELATIVE; break;
        case 2: _positionType = PositionType::GROUPED; break;
        default: _positionType = PositionType::FREE; break;
    }

    _gravity = Vec2(number(d, "gravityx"), number(d, "gravityy"));
    _speed = number(d, "speed");
    _speedVar = number(d, "speedVariance");
    _radialAccel = number(d, "radialAcceleration");
    _radialAccelVar = number(d, "radialAccelVariance");
    _tangentialAccel = number(d, "tangentialAcceleration");
    _tangentialAccelVar = number(d, "tangentialAccelVariance");
    _rotationIsDir = valueForKey(d, "rotationIsDir").asBool();

    // The particle starts at "maxRadius" and ends at "minRadius", so it travels inwards when the
    // first is the larger.
    _startRadius = number(d, "maxRadius");
    _startRadiusVar = number(d, "maxRadiusVariance");
    _endRadius = number(d, "minRadius");
    _endRadiusVar = number(d, "minRadiusVariance");
    _rotatePerSecond = number(d, "rotatePerSecond");
    _rotatePerSecondVar = number(d, "rotatePerSecondVariance");

    _life = number(d, "particleLifespan");
    _lifeVar = number(d, "particleLifespanVariance");
    // The fallback rate keeps the system just about full: 100 particles living 2 seconds give 50 a
    // second. A lifespan of 0 gives no emission instead of a division by zero.
    if (hasKey(d, "emissionRate"))
        _emissionRate = std::max(0.0f, number(d, "emissionRate"));
    else
        _emissionRate = _life > 0 ? static_cast<float>(_totalParticles) / _life : 0;

    std::string textureName = valueForKey(d, "textureFileName").asString();
    if (!textureName.empty()) {
        std::string path = textureName;
        // An absolute path, or a name not found beside the property list, goes to the texture
        // cache unchanged.
        if (textureName[0] != '/' && !textureDirectory.empty() &&
            FileUtils::getInstance()->isFileExist(textureDirectory + textureName))
            path = textureDirectory + textureName;
        setTexture(TextureCache::getInstance()->addImage(path));
    }
    // Must come after setTexture, since the default blend depends on whether the texture's colours
    // are already multiplied by alpha.
    _blendFunc = (_texture && !_texture->hasPremultipliedAlpha()) ? BlendFunc::ALPHA_NON_PREMULTIPLIED
                                                                  : BlendFunc::ALPHA_PREMULTIPLIED;
    // Each half can be overridden alone; the one not given keeps the default chosen above.
    if (hasKey(d, "blendFuncSource") || hasKey(d, "blendFuncDestination")) {
        _blendFunc.src = static_cast<uint32_t>(number(d, "blendFuncSource", static_cast<float>(_blendFunc.src)));
        _blendFunc.dst = static_cast<uint32_t>(number(d, "blendFuncDestination", static_cast<float>(_blendFunc.dst)));
    }
    return true;
}

ParticleSystem::~ParticleSystem() {
    if (_texture) _texture->release();
}

void ParticleSystem::setTexture(Texture2D* texture) {
    if (texture == _texture) return;
    // The new texture is retained before the old one is released, in case the old one holds the
    // last reference to it.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
}

// The emission rate is not recomputed, even if it was derived from the earlier maximum.
void ParticleSystem::setTotalParticles(int total) {
    _totalParticles = std::max(0, total);
    if (static_cast<int>(_particles.size()) > _totalParticles) _particles.resize(static_cast<size_t>(_totalParticles));
}

// ---- running ----

void ParticleSystem::stopSystem() {
    _active = false;
    _elapsed = _duration;
    _emitCounter = 0;
}

// The random generator is not reseeded, so a second run differs from the first unless
// setRandomSeed is called again.
void ParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0;
    _emitCounter = 0;
    _particles.clear();
}

// Maps a 32-bit draw linearly: 0 gives -1 and the largest value gives 1.
float ParticleSystem::random11() { return static_cast<float>(_random.next()) / 4294967295.0f * 2.0f - 1.0f; }

// Each variance takes its own draw, so a particle's value is base plus or minus up to the
// variance. Adding, removing or reordering draws changes the later particles for the same seed.
void ParticleSystem::addParticle() {
    Particle p;
    p.timeToLive = std::max(0.0f, _life + _lifeVar * random11());
    p.pos = Vec2(_sourcePosition.x + _posVar.x * random11(), _sourcePosition.y + _posVar.y * random11());

    auto colourAt = [&](const Color4F& base, const Color4F& var) {
        return Color4F(clampf(base.r + var.r * random11(), 0, 1), clampf(base.g + var.g * random11(), 0, 1),
                       clampf(base.b + var.b * random11(), 0, 1), clampf(base.a + var.a * random11(), 0, 1));
    };
    Color4F start = colourAt(_startColor, _startColorVar);
    Color4F end = colourAt(_endColor, _endColorVar);
    p.color = start;
    // Changes are stored per second: red going from 1 to 0 over 2 seconds gives -0.5. A lifetime
    // of 0 is replaced by 1 only to avoid dividing by zero; the next update drops that particle.
    const float life = p.timeToLive > 0 ? p.timeToLive : 1;
    p.deltaColor = Color4F((end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                           (end.a - start.a) / life);

    float startSize = std::max(0.0f, _startSize + _startSizeVar * random11());
    p.size = startSize;
    // The marker is compared with the base value alone, and the end size variance is then ignored.
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        p.deltaSize = 0;
    } else {
        float endSize = std::max(0.0f, _endSize + _endSizeVar * random11());
        p.deltaSize = (endSize - startSize) / life;
    }

    float startSpin = _startSpin + _startSpinVar * random11();
    float endSpin = _endSpin + _endSpinVar * random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / life;

    // Records where the system stood at birth, for drawPosition to use later. Grouped particles
    // need no origin because they follow the system.
    if (_positionType == PositionType::FREE)
        p.birthOrigin = getNodeToWorldTransform().apply(Vec2::ZERO);
    else if (_positionType == PositionType::RELATIVE)
        p.birthOrigin = getNodeToParentTransform().apply(Vec2::ZERO);

    float a = degreesToRadians(_angle + _angleVar * random11());
    if (_mode == Mode::GRAVITY) {
        float speed = _speed + _speedVar * random11();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = _radialAccel + _radialAccelVar * random11();
        p.tangentialAccel = _tangentialAccel + _tangentialAccelVar * random11();
        if (_rotationIsDir) p.rotation = -radiansToDegrees(p.dir.getAngle());
    } else {
        float startRadius = _startRadius + _startRadiusVar * random11();
        float endRadius = _endRadius + _endRadiusVar * random11();
        p.radius = startRadius;
        p.deltaRadius = _endRadius == START_RADIUS_EQUAL_TO_END_RADIUS ? 0 : (endRadius - startRadius) / life;
        p.angle = a;
        // Holds radians per second despite the field's name, to match the angle that advance adds
        // it to.
        p.degreesPerSecond = degreesToRadians(_rotatePerSecond + _rotatePerSecondVar * random11());
    }
    _particles.push_back(p);
}

void ParticleSystem::advance(Particle& p, float dt) {
    if (_mode == Mode::GRAVITY) {
        // A particle exactly on the emitter has no outward direction, so radial and tangential
        // acceleration are zero there and only gravity acts.
        Vec2 radial = p.pos.lengthSquared() > 0 ? p.pos.getNormalized() : Vec2::ZERO;
        Vec2 tangential(-radial.y, radial.x);
        Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + _gravity;
        // Velocity changes before position, so the new velocity already counts in this step: from
        // rest, gravity of -10 and dt of 0.1 give a velocity of -1 and a move of -0.1.
        p.dir += accel * dt;
        p.pos += p.dir * dt;
        if (_rotationIsDir) p.rotation = -radiansToDegrees(p.dir.getAngle());
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        // The position is rebuilt from angle and radius, replacing the one given at birth. Angle 0
        // with radius 10 lies at (-10, 0).
        p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    if (!_rotationIsDir || _mode != Mode::GRAVITY) p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::update(float dt) {
    // The particles alive age first; those whose time is up go.
    size_t kept = 0;
    // Survivors are moved down over the dead ones in a single pass, which keeps them ordered from
    // oldest to youngest. setTotalParticles relies on that order when it cuts the tail.
    for (size_t i = 0; i < _particles.size(); ++i) {
        Particle& p = _particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive > kTimeSlack) {
            advance(p, dt);
            if (kept != i) _particles[kept] = p;
            ++kept;
        }
    }
    _particles.resize(kept);

    if (_active) {
        if (_emissionRate > 0) {
            const float interval = 1.0f / _emissionRate;
            // Unspent time carries over: at 10 a second a dt of 0.25 emits two particles and
            // leaves 0.05. New particles are added after the ageing loop, so they first move in
            // the next update.
            if (!isFull()) _emitCounter += dt;
            while (!isFull() && _emitCounter + kTimeSlack >= interval) {
                addParticle();
                _emitCounter -= interval;
            }
            // At most one interval is kept while full, so places that free up later are not filled
            // in a burst.
            if (isFull()) _emitCounter = std::min(_emitCounter, interval);
        }
        _elapsed += dt;
        // Checked after emission, so the frame that reaches the duration still emits. A negative
        // duration never ends the run.
        if (_duration >= 0 && _elapsed + kTimeSlack >= _duration) stopSystem();
    }

    if (isFinished() && _autoRemoveOnFinish) {
        unscheduleUpdate();
        // Kept last because leaving the parent may destroy this object.
        if (_parent) removeFromParentAndCleanup(true);
    }
}

// For example, a free particle born with the system at x 100 has its origin mapped to -30 once the
// system, unrotated and unscaled, is at 130, so it still appears at 100.
Vec2 ParticleSystem::drawPosition(const Particle& p, const AffineTransform& birthToNode) const {
    return _positionType == PositionType::GROUPED ? p.pos : p.pos + birthToNode.apply(p.birthOrigin);
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    if (_particles.empty()) return;
    const Color3B nodeColor = displayedColorForDraw();
    const float nodeOpacity = displayedOpacityForDraw() / 255.0f;
    const Name textureKey = _texture ? _texture->getPathHandle() : Name();
    const Rect textureRect = _texture ? Rect(Vec2::ZERO, _texture->getContentSize()) : Rect::ZERO;
    // Free particles were placed in the world, relative ones in the parent's space.
    AffineTransform birthToNode = AffineTransform::identity();
    if (_positionType == PositionType::FREE) birthToNode = getWorldToNodeTransform();
    if (_positionType == PositionType::RELATIVE) birthToNode = getParentToNodeTransform();
    for (const Particle& p : _particles) {
        DrawCommand& c = renderer->addQuad(this, "Particle");
        Vec2 centre = drawPosition(p, birthToNode);
        float half = p.size / 2;
        // Clockwise rotation, as for nodes.
        float r = -degreesToRadians(p.rotation);
        float cs = std::cos(r), sn = std::sin(r);
        const Vec2 offsets[4] = {Vec2(-half, -half), Vec2(half, -half), Vec2(half, half), Vec2(-half, half)};
        float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        for (int k = 0; k < 4; ++k) {
            Vec2 o(offsets[k].x * cs - offsets[k].y * sn, offsets[k].x * sn + offsets[k].y * cs);
            c.corners[k] = transform.apply(centre + o);
            // The first corner seeds the box; starting from zeros would stretch the bounds to the
            // origin.
            if (k == 0) {
                x0 = x1 = c.corners[0].x;
                y0 = y1 = c.corners[0].y;
            }
            x0 = std::min(x0, c.corners[k].x);
            x1 = std::max(x1, c.corners[k].x);
            y0 = std::min(y0, c.corners[k].y);
            y1 = std::max(y1, c.corners[k].y);
        }
        c.bounds = Rect(x0, y0, x1 - x0, y1 - y0);
        c.texture = textureKey;
        c.placeholder = _texture && _texture->isPlaceholder();
        c.textureRect = textureRect;
        // advance can carry a channel slightly past 0 or 1, so it is clamped before the narrowing
        // cast. Adding 0.5 rounds to nearest: 0.5 times 255 gives 128.
        c.color = Color3B(static_cast<uint8_t>(clampf(p.color.r, 0, 1) * nodeColor.r + 0.5f),
                          static_cast<uint8_t>(clampf(p.color.g, 0, 1) * nodeColor.g + 0.5f),
                          static_cast<uint8_t>(clampf(p.color.b, 0, 1) * nodeColor.b + 0.5f));
        c.opacity = static_cast<uint8_t>(clampf(p.color.a, 0, 1) * nodeOpacity * 255.0f + 0.5f);
        c.blend = _blendFunc;
    }
}

}  // namespace engine
