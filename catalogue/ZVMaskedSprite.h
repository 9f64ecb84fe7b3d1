#pragma once
// A node that shows its children through a mask picture. Every frame (and at once after each
// addChild and setPosition) it draws its children, in the order they were added, into an
// off-screen render texture the size of the mask, then draws the mask over them with the blend
// (GL_ZERO, GL_ONE_MINUS_SRC_ALPHA), which erases the children wherever the mask is opaque. What
// the scene shows is that texture alone, centred on the texture's position in the parent's space:
// the node's own position, scale, rotation and visibility are not applied, and the children are
// never drawn by the scene's traversal.
//
//   ZVMaskedSprite* masked = ZVMaskedSprite::initWithMaskSprite(engine::Sprite::create("mask.png"));
//   masked->setContentSize(mask size);   // to lay children out against it
//   screen->addChild(masked);
//   masked->setPosition(centre);         // this class's setPosition: moves the shown texture
//   masked->addChild(content);           // content at (x, y) lands on texture point (x, y)
#include "engine/Node.h"

namespace engine {
class RenderTexture;
class Renderer;
class Sprite;
}  // namespace engine

class ZVMaskedSprite : public engine::Node {
public:
    // The masked sprite of a mask, autoreleased; nullptr for a null mask or one under a point wide
    // or high.
    static ZVMaskedSprite* initWithMaskSprite(engine::Sprite* mask);
    ~ZVMaskedSprite() override;

    using engine::Node::init;
    virtual bool init(engine::Sprite* mask);
    // Places the shown texture (not the node), then redraws; through a plain node pointer too.
    using engine::Node::setPosition;
    void setPosition(const engine::Vec2& position) override;
    // Redraws the texture.
    virtual void update();

    using engine::Node::addChild;
    void addChild(engine::Node* child) override;
    void addChild(engine::Node* child, int localZOrder) override;
    void addChild(engine::Node* child, int localZOrder, int tag) override;
    using engine::Node::visit;
    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform, uint32_t parentFlags) override;
    // The per-frame redraw.
    void update(float dt) override;

    engine::Sprite* getMaskSprite() const { return maskSprite; }
    engine::RenderTexture* getRenderTexture() const { return renderTexture; }

protected:
    engine::Sprite* maskSprite = nullptr;           // retained; not a child
    engine::RenderTexture* renderTexture = nullptr; // retained; not a child
};
