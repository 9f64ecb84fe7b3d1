/*
 * Composites the children and a mask sprite into one off-screen texture and gives the scene's
 * traversal that texture alone. init() creates or retains the pair and schedules the node; the
 * frame tick, setPosition() and the addChild() overrides then all lead to the same update(), which
 * redraws from an empty texture. Other changes, such as removing a child, show at the next tick.
 */
#include "catalogue/ZVMaskedSprite.h"

#include <algorithm>
#include <vector>

#include "engine/Log.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

namespace {

// Adds nothing of the mask's own colour and scales what is in the texture by 1 - mask alpha.
constexpr engine::BlendFunc kEraseBlend{engine::GL_ZERO, engine::GL_ONE_MINUS_SRC_ALPHA};

}  // namespace

ZVMaskedSprite* ZVMaskedSprite::initWithMaskSprite(engine::Sprite* mask) {
    return engine::createObject<ZVMaskedSprite>(mask);
}

ZVMaskedSprite::~ZVMaskedSprite() {
    if (maskSprite) maskSprite->release();
    if (renderTexture) renderTexture->release();
}

bool ZVMaskedSprite::init(engine::Sprite* mask) {
    if (!engine::Node::init()) return false;
    if (mask == nullptr) {
        engine::log("ZVMaskedSprite: no mask");
        return false;
    }
    const engine::Rect box = mask->getBoundingBox();
    // The cast drops the fraction, so a box 0.8 points wide asks for a width of 0, a case the null
    // check below handles.
    const int width = static_cast<int>(box.size.width);
    const int height = static_cast<int>(box.size.height);
    engine::RenderTexture* texture = engine::RenderTexture::create(width, height, engine::PixelFormat::RGBA8888, 0);
    if (texture == nullptr) {
        engine::log("ZVMaskedSprite: a mask of %.1f x %.1f points gives no texture", box.size.width, box.size.height);
        return false;
    }

    // Members are set only after both early returns, so a failed init leaves them null and the
    // destructor has nothing to release.
    maskSprite = mask;
    maskSprite->retain();
    maskSprite->setBlendFunc(kEraseBlend);
    maskSprite->setPosition(engine::Vec2(box.size.width * 0.5f, box.size.height * 0.5f));

    renderTexture = texture;
    renderTexture->setPosition(engine::Vec2::ZERO);
    renderTexture->retain();

    update();
    scheduleUpdate();
    return true;
}

void ZVMaskedSprite::update() {
    // init() sets maskSprite before renderTexture, so this one test covers both.
    if (renderTexture == nullptr) return;
    renderTexture->clear(0, 0, 0, 0);
    renderTexture->begin();
    // The children in the order they were added (the child list may have been sorted by z for
    // touch dispatch); the pass holds each of them, whatever a child's drawing does to the list.
    std::vector<engine::Node*> children = getChildren();
    std::stable_sort(children.begin(), children.end(), [](const engine::Node* a, const engine::Node* b) {
        return a->getOrderOfArrival() < b->getOrderOfArrival();
    });
    for (engine::Node* child : children) child->retain();
    for (engine::Node* child : children) child->visit();
    // The mask must come last because its blend scales what is already drawn: under a mask alpha
    // of 0.25 a child keeps 0.75 of its colour and alpha.
    maskSprite->visit();
    renderTexture->end();
    for (engine::Node* child : children) child->release();
}

void ZVMaskedSprite::update(float) { update(); }

void ZVMaskedSprite::setPosition(const engine::Vec2& position) {
    if (renderTexture) renderTexture->setPosition(position);
    update();
}

void ZVMaskedSprite::addChild(engine::Node* child) {
    // The child must be linked first, since update() draws from getChildren().
    engine::Node::addChild(child);
    update();
}

void ZVMaskedSprite::addChild(engine::Node* child, int localZOrder) {
    engine::Node::addChild(child, localZOrder);
    update();
}

void ZVMaskedSprite::addChild(engine::Node* child, int localZOrder, int tag) {
    engine::Node::addChild(child, localZOrder, tag);
    update();
}

void ZVMaskedSprite::visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
                           uint32_t parentFlags) {
    if (renderTexture) renderTexture->visit(renderer, parentTransform, parentFlags);
}
