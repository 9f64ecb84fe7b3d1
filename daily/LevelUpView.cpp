#include "daily/LevelUpView.h"

#include "engine/Actions.h"
#include "slot/GameControllerView.h"

LevelUpView* LevelUpView::initWithParameters(engine::Node* owner) {
    LevelUpView* view = engine::createObject<LevelUpView>(owner);
    return view;
}

bool LevelUpView::init(engine::Node* owner) {
    if (!engine::Layer::init()) return false;
    if (owner) owner->addChild(this, 100);
    return true;
}

void LevelUpView::onEnter() {
    engine::Layer::onEnter();
    scheduleOnce([this](float) { finish(); }, 0.0f, "finish");
}

void LevelUpView::finish() {
    if (_finished) return;
    _finished = true;
    if (GameControllerView* screen = GameControllerView::getInstance()) {
        screen->spinInProgress = false;
        screen->restoreMainInterfaceLayer();
        screen->fadeMusicToMain();
        screen->updateTotalNow();
        screen->updateLevelLabel();
        screen->gameProgressCountsUp();
        screen->checkAndShowCreditsOver();
        screen->runAction(engine::Sequence::create(engine::DelayTime::create(2.6f), engine::CallFunc::create([screen] {
                                                       screen->enableAllButtons();
                                                       screen->showLeaderboardTutorial();
                                                   }),
                                                   nullptr));
    }
    removeFromParentAndCleanup(true);
}
