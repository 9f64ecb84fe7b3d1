/*
 * Builds sprites from image files, textures or sprite frames, and keeps the texture, source
 * rectangle, trim offset and content size in step when any of them is swapped. A failed file or
 * frame lookup gives a placeholder and a log line instead of a failed creation. The create
 * functions run one of the init methods, which all end in the three-argument initWithTexture;
 * frames then pass through setSpriteFrame for their trimming and name. The sprite holds one
 * reference each to its current texture and frame. The trim offset must be stored before
 * setTextureRect runs, since that method reads it.
 */
#include "engine/Sprite.h"

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {
// On success the new sprite is autoreleased, so a caller that wants to keep it must retain it or
// add it to a parent. If init fails, the sprite is deleted here and the caller gets nullptr.
template <typename Init>
Sprite* makeSprite(Init&& init) {
    auto* s = new Sprite();
    if (init(s)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

// Swaps a null result for the placeholder texture, because callers read the content size without a
// null check.
Texture2D* textureForFile(const std::string& filename) {
    Texture2D* t = TextureCache::getInstance()->addImage(filename);
    if (!t) {
        log("Sprite: no image file given; using a placeholder");
        t = TextureCache::getInstance()->getPlaceholderTexture();
    }
    return t;
}

// The frame covers the whole placeholder texture but keeps the requested name, so placeholders for
// different names can be told apart when drawn.
SpriteFrame* placeholderFrame(const std::string& name) {
    Texture2D* t = TextureCache::getInstance()->getPlaceholderTexture();
    SpriteFrame* f = SpriteFrame::createWithTexture(t, Rect(Vec2::ZERO, t->getContentSize()));
    f->setName(name);
    f->setPlaceholder(true);
    return f;
}

// The placeholder is not added to the frame cache here, so a name that stays missing logs and
// builds a new frame on each call.
SpriteFrame* frameByName(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (f) return f;
    log("Sprite: no sprite frame \"%s\"; using a %dx%d placeholder", name.c_str(), Texture2D::kPlaceholderWidth,
        Texture2D::kPlaceholderHeight);
    return placeholderFrame(name);
}
}  // namespace

Sprite* Sprite::create() { return makeSprite([](Sprite* s) { return s->init(); }); }
Sprite* Sprite::create(const std::string& filename) {
    return makeSprite([&](Sprite* s) { return s->initWithFile(filename); });
}
Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return makeSprite([&](Sprite* s) { return s->initWithFile(filename, rect); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return makeSprite([&](Sprite* s) { return s->initWithTexture(texture); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return makeSprite([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return makeSprite([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return makeSprite([&](Sprite* s) { return s->initWithSpriteFrameName(frameName); });
}

bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO); }

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* t = textureForFile(filename);
    return initWithTexture(t, Rect(Vec2::ZERO, t->getContentSize()));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    return initWithTexture(textureForFile(filename), rect);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return initWithTexture(nullptr, Rect::ZERO);
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTextureInternal(texture);
    // A null texture counts as premultiplied. The later texture and frame setters here leave this
    // choice as it is.
    _blendFunc = (texture && !texture->hasPremultipliedAlpha()) ? BlendFunc::ALPHA_NON_PREMULTIPLIED
                                                                : BlendFunc::ALPHA_PREMULTIPLIED;
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Sprite: null sprite frame; using a placeholder");
        frame = placeholderFrame("");
    }
    // This sets up the node and blend function with the trimmed size; setSpriteFrame then puts in
    // the frame's original size and offset.
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) { return initWithSpriteFrame(frameByName(frameName)); }

Sprite::~Sprite() {
    if (_texture) _texture->release();
    if (_spriteFrame) _spriteFrame->release();
}

void Sprite::setTextureInternal(Texture2D* texture) {
    if (texture == _texture) return;
    // Retaining the new texture before releasing the old one keeps it alive even if the old one
    // held its last other reference.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
}

void Sprite::setSpriteFrameInternal(SpriteFrame* frame) {
    if (frame == _spriteFrame) return;
    if (frame) frame->retain();
    if (_spriteFrame) _spriteFrame->release();
    _spriteFrame = frame;
}

void Sprite::setTexture(Texture2D* texture) {
    setTextureInternal(texture);
    setSpriteFrameInternal(nullptr);
    _frameName = Name();
    _framePlaceholder = false;
    _unflippedOffset = Vec2::ZERO;
    // An existing rectangle is kept, so textures with the same layout can be swapped. Only a 0x0
    // rectangle, as left by init(), grows to the whole texture.
    if (texture && _rect.size.width == 0 && _rect.size.height == 0)
        setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
}

void Sprite::setTexture(const std::string& filename) {
    Texture2D* t = textureForFile(filename);
    setTexture(t);
    // Unlike the pointer overload, this always shows the whole image.
    setTextureRect(Rect(Vec2::ZERO, t->getContentSize()));
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Sprite: null sprite frame ignored");
        return;
    }
    // Keeps the frame alive until its last field is read, whatever the setters in between release.
    frame->retain();
    setTextureInternal(frame->getTexture());
    _unflippedOffset = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    setSpriteFrameInternal(frame);
    _frameName = frame->getNameHandle();
    _framePlaceholder = frame->isPlaceholder();
    frame->release();
}

void Sprite::setSpriteFrame(const std::string& frameName) { setSpriteFrame(frameByName(frameName)); }

SpriteFrame* Sprite::getSpriteFrame() {
    // The stored frame is reused only while it still matches; after a direct texture or rectangle
    // change a new one is built from the current state and stored for the next call.
    if (_spriteFrame && _spriteFrame->getTexture() == _texture && _spriteFrame->getRect() == _rect)
        return _spriteFrame;
    SpriteFrame* f = SpriteFrame::createWithTexture(_texture, _rect, _rectRotated, _unflippedOffset, _contentSize);
    f->setName(_frameName.str());
    f->setPlaceholder(_framePlaceholder);
    setSpriteFrameInternal(f);
    return f;
}

// Compares the texture and rectangle, not the pointer or name, so two frames over the same region
// both match.
bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    return frame && frame->getTexture() == _texture && frame->getRect() == _rect;
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rect = rect;
    _rectRotated = rotated;
    setContentSize(untrimmedSize);
    // Centres the trimmed rectangle in the untrimmed size, then adds the trim offset. For 100x80
    // untrimmed, a 60x40 rectangle and offset (5, -3), the result is (20 + 5, 20 - 3) = (25, 17).
    _offsetPosition = Vec2((untrimmedSize.width - rect.size.width) / 2 + _unflippedOffset.x,
                           (untrimmedSize.height - rect.size.height) / 2 + _unflippedOffset.y);
}

bool Sprite::isPlaceholder() const { return _framePlaceholder || (_texture && _texture->isPlaceholder()); }

void Sprite::draw(Renderer* renderer, const AffineTransform& transform, uint32_t) { recordQuad(renderer, transform); }

void Sprite::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    // 0 means not yet known, 1 exactly Sprite, 2 a subclass. The type is checked on the first
    // visit because typeid in the base constructor would report Sprite for subclasses too.
    if (_drawKind == 0) {
        _drawKind = typeid(*this) == typeid(Sprite) ? 1 : 2;
        _plainSprite = _drawKind == 1;
    }
    // Only a childless plain Sprite takes the short path; a subclass may override draw, so it goes
    // through Node::visit.
    if (_drawKind == 1 && _children.empty())
        visitLeaf(renderer, parentTransform, _parent && _parent->cascadesToChildren());
    else
        Node::visit(renderer, parentTransform, parentFlags);
}

}  // namespace engine
