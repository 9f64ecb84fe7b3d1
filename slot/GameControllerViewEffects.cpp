#include "slot/GameControllerView.h"

void GameControllerView::orbFlightFromFieldPos(const engine::Vec2& from, int count, float scale) {}
void GameControllerView::flightFromFieldOrbFrom(const engine::Vec2& from, float delay, float scale) {}
void GameControllerView::flightAction1(engine::Node* orb, engine::ParticleSystemQuad* trail) {}
void GameControllerView::setOpacity255(engine::Node* node) {}
void GameControllerView::startWaitingAnimation() {}
void GameControllerView::stopWaitingAnimation() {}
void GameControllerView::startSpinOfFaithAnimation() {}
void GameControllerView::stopSpinOfFaithAnimation() {}
void GameControllerView::addPS(const std::string& file, const engine::Vec2& at) {}
void GameControllerView::removeMoneyPs() {}
void GameControllerView::draw_win_line(const engine::Value& entry) {}
void GameControllerView::xfadeBackgroundToInversion() {}
void GameControllerView::xfadeBackgroundToNormal() {}
void GameControllerView::animateCloseUp(engine::Sprite* top, engine::Sprite* bottom, int openBonus) {}
void GameControllerView::animateCloseUpAction() {}
void GameControllerView::animateCloseUpNull() {}
void GameControllerView::showBonusGameResuts() {}
void GameControllerView::animateOpenUp(engine::Sprite* top, engine::Sprite* bottom) {}
void GameControllerView::showBonusGameResutsAction2() {}
void GameControllerView::startBonusGameWaitStep() {}
void GameControllerView::bonusSpinBeginsAction() {}
void GameControllerView::updateScreenFromStateAction() {}
void GameControllerView::animateWonLinesDoAction1() {}
void GameControllerView::removeSelfAction(engine::Node* node) {}
void GameControllerView::flipLighteningBanner() {}
void GameControllerView::clearWinLines() {}
