#pragma once
// A node that draws its sprite children from one texture in one batch. Its children are drawn
// (and recorded) as usual, each command naming the batch node; a child whose texture differs
// from the batch's is drawn all the same, with a log line.
#include <string>

#include "engine/Node.h"

namespace engine {

class Texture2D;

class SpriteBatchNode : public Node {
public:
    static constexpr size_t kDefaultCapacity = 29;

    static SpriteBatchNode* create(const std::string& imageFile, size_t capacity = kDefaultCapacity);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, size_t capacity = kDefaultCapacity);
    bool initWithFile(const std::string& imageFile, size_t capacity);
    bool initWithTexture(Texture2D* texture, size_t capacity);
    ~SpriteBatchNode() override;

    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);
    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void addChild(Node* child, int localZOrder) override { addChild(child, localZOrder, child ? child->getTag() : 0); }
    void addChild(Node* child) override { addChild(child, child ? child->getLocalZOrder() : 0); }
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

private:
    void adopt(Node* child);
    Texture2D* _texture = nullptr;  // retained
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace engine
