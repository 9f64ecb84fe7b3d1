#include "store/AskReviewScene.h"

#include "engine/Actions.h"

int AskReviewScene::_kind = 0;

AskReviewScene* AskReviewScene::create(int kind) {
    _kind = kind;
    return engine::createObject<AskReviewScene>();
}

bool AskReviewScene::init() { return engine::Layer::init(); }

void AskReviewScene::onEnter() {
    engine::Layer::onEnter();
    // Closes at once: removed by the action manager on the next frame, never during addChild.
    runAction(engine::CallFunc::create([this] { removeFromParentAndCleanup(true); }));
}
