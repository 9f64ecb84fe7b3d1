#pragma once
// A rectangle of a texture drawn by a sprite: the rectangle (in texture pixels), whether it is
// stored rotated, the trim offset and the untrimmed size, and the name it is known by.
#include <string>

#include "engine/Geometry.h"
#include "engine/Name.h"
#include "engine/Ref.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // The texture of an image file (through the texture cache) and a rectangle of it.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize);
    ~SpriteFrame() override;

    SpriteFrame* clone() const;

    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);
    const Rect& getRect() const { return _rect; }
    void setRect(const Rect& rect) { _rect = rect; }
    bool isRotated() const { return _rotated; }
    void setRotated(bool rotated) { _rotated = rotated; }
    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset) { _offset = offset; }
    const Size& getOriginalSize() const { return _originalSize; }
    void setOriginalSize(const Size& size) { _originalSize = size; }

    // The name the frame was registered or created under ("" when none).
    const std::string& getName() const { return _name.str(); }
    void setName(const std::string& name) { _name = Name(name); }
    Name getNameHandle() const { return _name; }
    // A stand-in for a frame that was asked for by name and not found.
    bool isPlaceholder() const { return _placeholder; }
    void setPlaceholder(bool placeholder) { _placeholder = placeholder; }

private:
    SpriteFrame() = default;
    Texture2D* _texture = nullptr;  // retained
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
    Name _name;
    bool _placeholder = false;
};

}  // namespace engine
