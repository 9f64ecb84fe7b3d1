#pragma once
// A textured quad: an image file, a rectangle of it, a sprite frame, or a texture. Its content
// size is the (untrimmed) size of what it shows. An image or frame that is missing gives a
// placeholder (see Texture2D), never a null sprite.
#include <string>
#include <typeinfo>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);

    bool init() override;
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& frameName);
    ~Sprite() override;

    // The whole texture becomes the sprite's rectangle.
    virtual void setTexture(Texture2D* texture);
    void setTexture(const std::string& filename);
    Texture2D* getTexture() const { return _texture; }

    virtual void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    // The frame shown (one is made from the texture and rectangle when the sprite has none).
    SpriteFrame* getSpriteFrame();
    bool isFrameDisplayed(const SpriteFrame* frame) const;
    // Name of the frame shown ("" when the sprite shows a texture rectangle of its own).
    const std::string& getSpriteFrameName() const { return _frameName.str(); }
    Name getSpriteFrameHandle() const { return _frameName; }

    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }

    void setFlippedX(bool flipped) { _flippedX = flipped; }
    void setFlippedY(bool flipped) { _flippedY = flipped; }
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    // Whether a placeholder stands in for a missing image or frame.
    bool isPlaceholder() const;

    // A sprite of this very class without children (most of what a frame draws) is visited and
    // drawn in one step; any other takes the node's visit and its own draw.
    using Node::visit;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    void setTextureInternal(Texture2D* texture);
    void setSpriteFrameInternal(SpriteFrame* frame);
    // Records the sprite's quad (what draw does).
    void recordQuad(Renderer* renderer, const AffineTransform& transform);
    // What Node::visit and then draw do for a sprite without children (a parent calls it for the
    // children that are plain sprites, without the two virtual calls).
    // `parentCascades`: the parent cascades its opacity or colour.
    void visitLeaf(Renderer* renderer, const AffineTransform& parentTransform, bool parentCascades);

    // What draw reads, together.
    Texture2D* _texture = nullptr;       // retained
    Name _frameName;
    Rect _rect;
    Vec2 _offsetPosition;                // where the drawn rectangle starts in the content box
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    const Node* _batchNode = nullptr;    // the batch node this sprite is a child of
    bool _rectRotated = false;
    bool _flippedX = false, _flippedY = false;
    bool _framePlaceholder = false;
    uint8_t _drawKind = 0;               // 0 not known yet (first visit), 1 a Sprite, 2 of a derived class

    SpriteFrame* _spriteFrame = nullptr; // retained; the frame set last (nullptr after a new texture or rect)
    Vec2 _unflippedOffset;               // trim offset of the frame

    friend class Node;
    friend class SpriteBatchNode;
};

// Inline: every sprite of every frame passes here.
__attribute__((always_inline)) inline void Sprite::recordQuad(Renderer* renderer, const AffineTransform& transform) {
    if (!_texture) return;
    Renderer::Quad q;
    Vec2 origin = _offsetPosition;
    if (_flippedX) origin.x = _contentSize.width - origin.x - _rect.size.width;
    if (_flippedY) origin.y = _contentSize.height - origin.y - _rect.size.height;
    q.localRect = Rect(origin, _rect.size);
    q.texture = _texture->getPathHandle();
    q.frame = _frameName;
    q.textureRect = _rect;
    q.color = displayedColorForDraw();
    q.opacity = displayedOpacityForDraw();
    q.placeholder = _framePlaceholder || _texture->isPlaceholder();
    q.textureRotated = _rectRotated;
    q.flippedX = _flippedX;
    q.flippedY = _flippedY;
    q.blend = _blendFunc;
    q.batch = _batchNode;
    renderer->addQuad(this, "Sprite", transform, q);
}

__attribute__((always_inline)) inline void Sprite::visitLeaf(Renderer* renderer, const AffineTransform& parentTransform,
                                                             bool parentCascades) {
    if (!_visible) return;
    const AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    if (parentCascades)
        updateDisplayedForVisit();
    else
        takeOwnOpacityAndColor();
    recordQuad(renderer, world);
}

}  // namespace engine
