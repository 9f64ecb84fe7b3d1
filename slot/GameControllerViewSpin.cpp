#include "slot/GameControllerView.h"

void GameControllerView::spinAction(engine::Ref* sender) {}
void GameControllerView::autoSpinAction(engine::Ref* sender) {}
void GameControllerView::bet_plusAction(engine::Ref* sender) {}
void GameControllerView::bet_minusAction(engine::Ref* sender) {}
void GameControllerView::doubleAction(engine::Ref* sender) {}
void GameControllerView::newLevelTutorAction(engine::Ref* sender) {}
void GameControllerView::spinStart() {}
void GameControllerView::spinButtonPress() {}
void GameControllerView::checkNoMoney() {}
void GameControllerView::putDataAndAnimate() {}
void GameControllerView::playNomalRiskyOrFaith() {}
void GameControllerView::allReelsDidStops() {}
void GameControllerView::continueDidStop() {}
double GameControllerView::calcPaylinesResult(const engine::ValueVector& lines) const { return 0; }
void GameControllerView::addXPForLines() {}
void GameControllerView::animateWonLines() {}
void GameControllerView::animateWonLinesDo() {}
engine::ValueVector GameControllerView::getArrayForPaylinesForSymbol(const std::vector<int>& first, const std::vector<int>& second) { return {}; }
void GameControllerView::bonusGameBegin() {}
void GameControllerView::continueAfterBonusGame() {}
bool GameControllerView::bonusSpinStage() { return false; }
bool GameControllerView::checkBonusSpins() { return false; }
bool GameControllerView::makeBonusSpin() { return false; }
void GameControllerView::bonusSpinBegins() {}
void GameControllerView::continueAfterBonusSpins() {}
void GameControllerView::finalizeBonusSpins() {}
void GameControllerView::finalStage() {}
bool GameControllerView::finalizeRun(bool& wildLine) { return false; }
void GameControllerView::switchToStageZero(bool runEnded) {}
void GameControllerView::showLastWinIfNeeded() {}
void GameControllerView::hideDoubleBtn() {}
bool GameControllerView::checkStageAndShowLevelUp() { return false; }
void GameControllerView::addXP(int units) {}
void GameControllerView::gameProgressCountsUp() {}
bool GameControllerView::checkStage() { return false; }
bool GameControllerView::runPrepare() { return false; }
double GameControllerView::oneRunWithBet(int bet, int runMode) { return 0; }
void GameControllerView::calcMaxReels() {}
double GameControllerView::checkKillStreak(double win) { return 0; }
void GameControllerView::addToLuck(double amount) {}
void GameControllerView::switchToFreeSpinConfigIfNedded() {}
void GameControllerView::restoreToDefaultConfigIfNeeded() {}
void GameControllerView::initWithNewReelRule(int n) {}
