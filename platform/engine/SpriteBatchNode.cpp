/*
 * Groups sprites under one node by pointing each child sprite's _batchNode at it;
 * Sprite::recordQuad then passes that pointer along with the quad. The addChild overloads let the
 * base class attach the child and then call adopt, which sets the pointer. It is not a counted
 * reference, so removal and destruction clear it, or a sprite kept alive elsewhere would go on
 * naming a node that is gone.
 */
#include "engine/SpriteBatchNode.h"

#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

SpriteBatchNode* SpriteBatchNode::create(const std::string& imageFile, size_t capacity) {
    auto* b = new SpriteBatchNode();
    if (b->initWithFile(imageFile, capacity)) {
        b->autorelease();
        return b;
    }
    delete b;
    return nullptr;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, size_t capacity) {
    auto* b = new SpriteBatchNode();
    if (b->initWithTexture(texture, capacity)) {
        b->autorelease();
        return b;
    }
    delete b;
    return nullptr;
}

bool SpriteBatchNode::initWithFile(const std::string& imageFile, size_t capacity) {
    Texture2D* t = TextureCache::getInstance()->addImage(imageFile);
    if (!t) t = TextureCache::getInstance()->getPlaceholderTexture();
    return initWithTexture(t, capacity);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, size_t capacity) {
    if (!Node::init()) return false;
    setTexture(texture);
    // The capacity reserves room in the child list; it sets no limit on the number of children.
    _children.reserve(capacity);
    return true;
}

SpriteBatchNode::~SpriteBatchNode() {
    for (Node* child : _children)
        if (auto* s = dynamic_cast<Sprite*>(child)) s->_batchNode = nullptr;
    if (_texture) _texture->release();
}

void SpriteBatchNode::setTexture(Texture2D* texture) {
    // Retaining before releasing keeps the texture alive when the same one is set again. The blend
    // function is chosen anew below, so a setBlendFunc call must come after this one to last.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    _blendFunc = (texture && !texture->hasPremultipliedAlpha()) ? BlendFunc::ALPHA_NON_PREMULTIPLIED
                                                                : BlendFunc::ALPHA_PREMULTIPLIED;
}

void SpriteBatchNode::adopt(Node* child) {
    auto* s = dynamic_cast<Sprite*>(child);
    if (!s) {
        log("SpriteBatchNode: child is not a sprite; it is drawn outside the batch");
        return;
    }
    if (s->getTexture() != _texture)
        log("SpriteBatchNode: sprite texture \"%s\" differs from the batch's \"%s\"",
            s->getTexture() ? s->getTexture()->getPath().c_str() : "", _texture ? _texture->getPath().c_str() : "");
    s->_batchNode = this;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    // A child that already has a parent must not reach adopt, or a sprite refused here would lose
    // the batch it belongs to.
    if (!child || child->getParent()) {
        Node::addChild(child, localZOrder, tag);  // logs and ignores
        return;
    }
    Node::addChild(child, localZOrder, tag);
    adopt(child);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child || child->getParent()) {
        Node::addChild(child, localZOrder, name);
        return;
    }
    Node::addChild(child, localZOrder, name);
    adopt(child);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    if (!child || child->getParent() != this) return;
    // Cleared first, because the child may be gone once the base call has dropped it.
    if (auto* s = dynamic_cast<Sprite*>(child)) s->_batchNode = nullptr;
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    for (Node* child : _children)
        if (auto* s = dynamic_cast<Sprite*>(child)) s->_batchNode = nullptr;
    Node::removeAllChildrenWithCleanup(cleanup);
}

}  // namespace engine
