/*
 * Builds sprite frames as autoreleased objects that hold a counted reference to their texture. The
 * factories all end in the five-argument createWithTexture, which fills the frame through
 * initWithTexture; a caller that keeps the result must retain it.
 */
#include "engine/SpriteFrame.h"

#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    SpriteFrame* f = createWithTexture(texture, rect);
    if (f) f->setName(filename);
    return f;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    // Without trim data the untrimmed size is the rectangle's own: a 40x30 rectangle gives a 40x30
    // original size and no offset.
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    auto* f = new SpriteFrame();
    if (f->initWithTexture(texture, rect, rotated, offset, originalSize)) {
        f->autorelease();
        return f;
    }
    delete f;
    return nullptr;
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
    setTexture(texture);
    _rect = rect;
    _rotated = rotated;
    _offset = offset;
    _originalSize = originalSize;
    return true;
}

SpriteFrame::~SpriteFrame() {
    if (_texture) _texture->release();
}

void SpriteFrame::setTexture(Texture2D* texture) {
    // Retain comes first so that setting the same texture again cannot free it in between.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
}

SpriteFrame* SpriteFrame::clone() const {
    SpriteFrame* f = createWithTexture(_texture, _rect, _rotated, _offset, _originalSize);
    // The factory does not take the name or the placeholder mark, so both are copied here.
    f->_name = _name;
    f->_placeholder = _placeholder;
    return f;
}

}  // namespace engine
