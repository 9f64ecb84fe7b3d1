#include "slot/GameControllerView.h"

void GameControllerView::showInterfaceLayer() {}
void GameControllerView::showXPBar() {}
void GameControllerView::showFreeInterfaceLayer() {}
void GameControllerView::switchSize(int rows) {}
void GameControllerView::enableAllButtons() {}
void GameControllerView::disableAllButtons() {}
void GameControllerView::updateBetButtons() {}
void GameControllerView::setSpinButtonStatus(int status) {}
void GameControllerView::toggleAutoSpin() {}
void GameControllerView::showDoubleBtn() {}
bool GameControllerView::showDoubleBtnIfNeeded() { return false; }
void GameControllerView::updateBetIndex() {}
void GameControllerView::updateBetLabel(double bet) {}
void GameControllerView::updateLevelLabel() {}
void GameControllerView::setLineTTF(int tag, std::string text) {}
void GameControllerView::setTargetCurrentWin(double target, float seconds) {}
void GameControllerView::countCurrentWin(float dt) {}
void GameControllerView::updateTotalNow() {}
void GameControllerView::setTotalLabelTo(engine::Ref* number, bool now) {}
void GameControllerView::addTotalWithAnimations(double amount) {}
void GameControllerView::countTotalLabelAdd(double amount, float seconds) {}
void GameControllerView::countWinTotalTo(double target, double seconds) {}
void GameControllerView::setWinLabelByCurrrentValue(float dt) {}
void GameControllerView::decrementFreeSpinCounter() {}
void GameControllerView::addXPValue(double xp) {}
void GameControllerView::setMainProgressBar(double percent, float seconds) {}
void GameControllerView::setProgressTimer(float dt) {}
void GameControllerView::updateLighteningTimer(float dt) {}
void GameControllerView::hideMainInterfaceLayer() {}
void GameControllerView::restoreMainInterfaceLayer() {}
void GameControllerView::switchToFreeSpinInterface() {}
void GameControllerView::switchToFreeSpinInterfaceAction5() {}
void GameControllerView::switchToMainInterface() {}
void GameControllerView::salamanderAction(engine::Ref* sender) {}
void GameControllerView::showMenu() {}
void GameControllerView::menuMoveAction() {}
void GameControllerView::removeMenuAction() {}
void GameControllerView::achievementAction(engine::Ref* sender) {}
void GameControllerView::xFadeMusic(int id) {}
void GameControllerView::xFadeMusicAction(float dt) {}
void GameControllerView::fadeMusicToMain() {}
void GameControllerView::fadeMusicToFreeSpins() {}
void GameControllerView::fadeMusicToLuckChallenge() {}
void GameControllerView::fadeMusicToPayouts() {}
void GameControllerView::jackpotSound(engine::Node* node, const std::string& file) {}
void GameControllerView::startReelSound() {}
void GameControllerView::stopReelSound() {}
void GameControllerView::fadeOutCurrentMusic() {}
