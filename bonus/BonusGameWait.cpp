#include "bonus/BonusGameWait.h"

#include "catalogue/CommonUtiles.h"
#include "catalogue/Tables.h"
#include "engine/Sprite.h"
#include "slot/GameControllerView.h"

BonusGameWait* BonusGameWait::initWithSpritePos(const engine::Point* points, int count, engine::Node* owner, int flag) {
    return engine::createObject<BonusGameWait>(points, count, owner, flag);
}

bool BonusGameWait::init(const engine::Point* points, int count, engine::Node* owner, int f) {
    if (!engine::Layer::init()) return false;
    if (count < 0) count = 0;
    if (count > kBonusSymbolPlaceCount) count = kBonusSymbolPlaceCount;
    if (points) places.assign(points, points + count);
    flag = f;
    if (owner) owner->addChild(this, 1100);
    return true;
}

void BonusGameWait::onEnter() {
    engine::Layer::onEnter();
    scheduleOnce([this](float) { tapped(); }, 0.0f, "tap");
}

void BonusGameWait::tapped() {
    if (_tapped) return;
    _tapped = true;
    retain();
    GameControllerView* screen = GameControllerView::getInstance();
    if (screen) {
        engine::Sprite* top = nullptr;
        engine::Sprite* bottom = nullptr;
        CommonUtiles::makeUp(top, bottom, false, screen);
        screen->animateCloseUp(top, bottom, flag);
    }
    removeFromParentAndCleanup(true);
    release();
}
