#include "bonus/BonusGames.h"

#include "catalogue/Globals.h"
#include "catalogue/Rules.h"
#include "engine/Director.h"
#include "engine/Transition.h"
#include "slot/GameControllerView.h"

void openBonusGame(bool replace, BonusGameType type) {
    engine::Scene* scene = BonusGameScene::scene(type);
    if (!scene) return;
    scene->setName("BonusGameScene-kind-" + std::to_string(locationIdAt(locationIndex)));
    engine::Director* director = engine::Director::getInstance();
    if (replace) {
        director->replaceScene(scene);
    } else {
        director->pushScene(engine::TransitionFade::create(1.0f, scene));
    }
}

engine::Scene* BonusGameScene::scene(BonusGameType type) { return engine::createObject<BonusGameScene>(type); }

bool BonusGameScene::init(BonusGameType t) {
    if (!engine::Scene::init()) return false;
    type = t;
    return true;
}

void BonusGameScene::onEnterTransitionDidFinish() {
    engine::Scene::onEnterTransitionDidFinish();
    scheduleOnce([this](float) { finish(); }, 0.0f, "finish");
}

void BonusGameScene::finish() {
    if (_finished) return;
    _finished = true;
    engine::Director* director = engine::Director::getInstance();
    if (type == kBonusGameFromSlot) {
        director->replaceScene(GameControllerView::scene());
    } else {
        director->popScene();
    }
}
